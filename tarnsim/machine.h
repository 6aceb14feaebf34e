// The simulated JRISC core and its memory: main DRAM, both local RAMs, the
// running core's control registers and the host port. Executes instruction
// words exactly (flags, delay slots, both banks, shifts, division and its
// remainder register, multiplies, big-endian memory, alignment faults and
// the local RAM's whole-long accesses) and reports each executed
// instruction to an observer (the cycle model).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "program.h"

namespace tarnsim {

// How C is set where the netlist and the emulators disagree or the
// reference calls the value undefined (and/or/xor/not/bset/bclr/btst,
// multiplies, saturations, normi, mtoi, mirror).
enum class UndefinedFlags {
    Netlist,  // the values the design netlist loads where known, else C kept
    Keep,     // C (and N after btst) unchanged, as the emulators do
    Scramble, // a pseudo-random C (and N after btst) to catch code relying on it
};

struct Settings {
    Core core = Core::Gpu;
    uint32_t main_size = 0x200000;
    uint64_t step_limit = 200000000; // 0 = no limit
    bool null_guard = true;          // fault on accesses below 0x1000
    UndefinedFlags undefined_flags = UndefinedFlags::Netlist;
    bool shared_accumulator = true;  // the MAC accumulator is the ALU result register
    bool trace = false;
};

enum class Stop { Exit, Abort, Halt, StepLimit, MemoryFault, IllegalInstruction };

struct RunResult {
    Stop stop = Stop::Exit;
    int status = 0;          // the program's exit status for Stop::Exit
    std::string message;     // what went wrong, for the other stops
    uint32_t pc = 0;
    uint64_t steps = 0;
};

// What one executed instruction did, for the cycle model.
struct ExecEvent {
    uint32_t pc = 0;
    int opcode = 0;
    unsigned traits = 0;
    uint64_t reads = 0;   // bit per register (bank * 32 + number)
    uint64_t writes = 0;
    bool flags_read = false;
    bool local_access = false; // the load/store went to the core's local RAM or registers
    bool taken = false;        // jr/jump whose condition held
    bool fetch_external = false;
    bool in_delay_slot = false;
};

class ExecObserver {
public:
    virtual ~ExecObserver() = default;
    virtual void executed(const ExecEvent &e) = 0;
};

class Machine {
public:
    Machine(const Settings &settings, const Image &image, std::ostream &out);

    RunResult run(uint32_t entry, ExecObserver *observer);

    // State access for tests.
    uint32_t &reg(int bank, int r) { return regs_[bank][r]; }
    bool z = false, c = false, n = false;
    uint32_t remainder() const { return remain_; }
    uint32_t peek32(uint32_t addr) const;
    void poke32(uint32_t addr, uint32_t value);
    uint32_t accumulator() const { return uint32_t(acc_); }
    // Runs from pc until a "jr t,*" self-loop, a fault, or the step limit;
    // for instruction tests.
    RunResult run_until_halt(uint32_t pc, uint64_t max_steps = 10000);

private:
    Settings set_;
    std::ostream &out_;
    uint32_t sequence_ = 0; // the host port's sequence register
    std::vector<uint8_t> main_, gpu_ram_, dsp_ram_;
    uint32_t regs_[2][32] = {};
    uint32_t flags_hi_ = 0;   // flags register bits above the three flags
    uint64_t acc_ = 0;        // 32 bits on the GPU, 40 on the DSP
    uint32_t remain_ = 0, divctrl_ = 0, hidata_ = 0, mtxc_ = 0, mtxa_ = 0, end_ = 0;
    uint32_t pc_ = 0;
    uint32_t rng_ = 0x2545F491;
    bool stopped_ = false;
    RunResult result_;
    ExecEvent ev_;

    int bank() const { return (flags_hi_ >> 14) & 1; }
    uint32_t &R(int r) { return regs_[bank()][r]; }

    bool step(bool in_delay, bool &branch, uint32_t &target);
    void execute(uint16_t word, uint32_t imm, bool &branch, uint32_t &target);
    void execute_alu(int op, int f1, int f2);
    void execute_shift(int op, int f1, int f2);
    void execute_memory(int op, int f1, int f2);
    void execute_special(int op, int f1, int f2);
    void execute_core_specific(int op, int f1, int f2);
    void divide(uint32_t divisor, int f2);
    void btst(uint32_t D, int bit);
    void multiply(uint32_t product, int f2, bool write);
    void multiply_accumulate(int64_t product);
    uint32_t mmult(int f1);
    uint32_t sat32s(uint32_t D);
    void pack(uint32_t D, bool unpack, int f2);
    void modulo_quick(int f1, int f2, bool add);
    void phrase(bool is_load, uint32_t addr, int f2);
    void record_registers(int op, int f1, int f2, unsigned traits);
    void set_zn(uint32_t v) { z = v == 0; n = (v >> 31) != 0; }
    void undefined_c(uint32_t netlist_value, bool known);
    void alu_result(uint32_t v);

    // Memory.
    bool is_local(uint32_t addr) const;
    uint32_t load(uint32_t addr, int width, bool &local);
    void store(uint32_t addr, int width, uint32_t value, bool &local);
    uint32_t load_register(uint32_t addr);
    void store_register(uint32_t addr, uint32_t value);
    void host_store(uint32_t addr, uint32_t value);
    uint8_t *ram_at(uint32_t addr, uint32_t width);
    const uint8_t *ram_at(uint32_t addr, uint32_t width) const;
    bool fetch16(uint32_t addr, uint16_t &word);
    void fault(Stop kind, const std::string &message);
    void load_image(const Image &image);
    uint32_t flags_word() const;
    void set_flags_word(uint32_t v);
};

// A name for the stop reason in messages.
const char *stop_name(Stop s);

} // namespace tarnsim
