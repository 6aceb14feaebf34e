// Simulator core. Requires: an Image whose segments lie in main memory or
// the local RAMs. Executes one instruction per step with exact results;
// a jr/jump takes effect after the following instruction (its delay slot),
// with the condition evaluated when the jump itself executes. Faults,
// the step limit and the host port's exit end the run with a RunResult.
// Memory rules: accesses of the running core to its own local RAM and
// control registers are whole-long accesses (address bits 0..1 ignored,
// byte/word loads give the whole long, byte/word stores write the whole
// register); all other accesses are external and must be aligned.
#include "machine.h"

#include <cstdio>
#include <iostream>

namespace tarnsim {

namespace {

constexpr uint32_t HOST_PUTC = HOST_PORT + 0, HOST_EXIT = HOST_PORT + 4, HOST_ABORT = HOST_PORT + 8,
                   HOST_SEQUENCE = HOST_PORT + 12;
// With the null guard on, external loads and stores below this address fault. fetch16() and
// peek32() do not make this test.
constexpr uint32_t NULL_GUARD_END = 0x1000;

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06x", v);
    return buf;
}

// Signed shift through the barrel shifter: positive counts shift right,
// negative counts left; counts beyond +-31 saturate.
uint32_t shifter(uint32_t d, int64_t count, bool arithmetic, bool &carry) {
    // The carry is taken from the operand before the shift: bit 0 for right shifts, and bit 31 for
    // a count of 0 or for left shifts by 1 to 31. With d = 3 and count 1 the result is 1 and the
    // carry is set.
    bool sign = (d >> 31) != 0;
    if (count == 0) {
        carry = sign;
        return d;
    }
    if (count > 0) {
        carry = d & 1;
        // C++ does not define shifts of a 32-bit value by 32 or more, so the result is given
        // outright: copies of the sign for an arithmetic shift, otherwise 0.
        if (count >= 32)
            return arithmetic && sign ? 0xFFFFFFFFu : 0;
        return arithmetic ? uint32_t(int32_t(d) >> count) : d >> count;
    }
    if (count <= -32) {
        carry = d & 1;
        return 0;
    }
    carry = sign;
    return d << -count;
}

// Drops the upper half and sign-extends the rest: 0x0001FFFF gives -1.
int32_t low16_signed(uint32_t v) { return int16_t(uint16_t(v & 0xFFFF)); }

// Comparing in 64 bits lets signed and unsigned limits share one helper. A negative result comes
// back in two's complement, so -32768 becomes 0xFFFF8000.
uint32_t clamp(int64_t v, int64_t lo, int64_t hi) {
    return uint32_t(v < lo ? lo : v > hi ? hi : v);
}

} // namespace

const char *stop_name(Stop s) {
    switch (s) {
    case Stop::Exit: return "exit";
    case Stop::Abort: return "abort";
    case Stop::Halt: return "halt";
    case Stop::StepLimit: return "step limit";
    case Stop::MemoryFault: return "memory fault";
    case Stop::IllegalInstruction: return "illegal instruction";
    }
    return "?";
}

// All three RAMs start as zeros, and load_image() depends on that when it skips zero segments.
Machine::Machine(const Settings &settings, const Image &image, std::ostream &out)
    : set_(settings), out_(out), main_(settings.main_size, 0), gpu_ram_(GPU_RAM_SIZE, 0),
      dsp_ram_(DSP_RAM_SIZE, 0) {
    load_image(image);
}

void Machine::load_image(const Image &image) {
    for (const Segment &seg : image.segments) {
        // A segment must fit wholly into one RAM; otherwise ram_at() gives nullptr and the segment
        // is not copied.
        uint8_t *dst = ram_at(seg.base, uint32_t(seg.bytes.size()));
        if (dst && !seg.zero)
            std::copy(seg.bytes.begin(), seg.bytes.end(), dst);
    }
}

// ---- memory ----

uint8_t *Machine::ram_at(uint32_t addr, uint32_t width) {
    return const_cast<uint8_t *>(static_cast<const Machine *>(this)->ram_at(addr, width));
}

const uint8_t *Machine::ram_at(uint32_t addr, uint32_t width) const {
    // The end is computed in 64 bits so that an address near the top of the range cannot wrap:
    // 0xFFFFFFFE with width 4 ends at 0x100000002 and matches no RAM.
    uint64_t end = uint64_t(addr) + width;
    if (end <= main_.size())
        return main_.data() + addr;
    if (addr >= GPU_RAM_BASE && end <= GPU_RAM_BASE + GPU_RAM_SIZE)
        return gpu_ram_.data() + (addr - GPU_RAM_BASE);
    if (addr >= DSP_RAM_BASE && end <= DSP_RAM_BASE + DSP_RAM_SIZE)
        return dsp_ram_.data() + (addr - DSP_RAM_BASE);
    return nullptr;
}

static uint32_t get_be(const uint8_t *p, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v = v << 8 | p[i];
    return v;
}

// Fills from the last byte backwards, taking the low byte each time, so a narrow width keeps the
// low part: 0x12345678 with width 2 stores 0x56, 0x78.
static void put_be(uint8_t *p, int width, uint32_t v) {
    for (int i = width - 1; i >= 0; --i, v >>= 8)
        p[i] = uint8_t(v);
}

// Looks straight into RAM, past the register, host port, alignment and null-pointer rules of
// load(). An unmapped address reads as 0 and does not stop the run.
uint32_t Machine::peek32(uint32_t addr) const {
    const uint8_t *p = ram_at(addr, 4);
    return p ? get_be(p, 4) : 0;
}

void Machine::poke32(uint32_t addr, uint32_t value) {
    if (uint8_t *p = ram_at(addr, 4))
        put_be(p, 4, value);
}

// The window depends on the running core, so the other core's RAM counts as external and follows
// the alignment and width rules for the bus.
bool Machine::is_local(uint32_t addr) const {
    if (set_.core == Core::Gpu)
        return addr >= 0xF02000 && addr < 0xF08000;
    return (addr >= DSP_RAM_BASE && addr < DSP_RAM_BASE + DSP_RAM_SIZE) ||
           (addr >= 0xF1A100 && addr < 0xF1A200);
}

void Machine::fault(Stop kind, const std::string &message) {
    // The first stop wins. An instruction that runs into a second problem, such as the second half
    // of a phrase access, cannot overwrite the stored cause.
    if (stopped_)
        return;
    stopped_ = true;
    result_.stop = kind;
    result_.message = message;
    result_.pc = ev_.pc;
}

static const char *width_name(int width) {
    return width == 1 ? "byte" : width == 2 ? "word" : "long";
}

// The order of the tests matters: local addresses are settled before the alignment check because
// their low bits are ignored, and the sequence register is tested before the RAMs. The local flag
// is set even when the access then faults.
uint32_t Machine::load(uint32_t addr, int width, bool &local) {
    local = is_local(addr);
    if (local) {
        uint32_t regs = set_.core == Core::Gpu ? GPU_REGS : DSP_REGS;
        // The mask picks out the 32-byte register block. The DSP has one more readable register at
        // offset 0x20, which store() does not accept.
        if ((addr & ~31u) == regs || (set_.core == Core::Dsp && (addr & ~3u) == DSP_REGS + 0x20))
            return load_register(addr & ~3u);
        if (const uint8_t *p = ram_at(addr & ~3u, 4))
            return get_be(p, 4); // whole long, whatever the width
        fault(Stop::MemoryFault, std::string(width_name(width)) + " read from unsimulated local address " + hex(addr));
        return 0;
    }
    if (addr & (width - 1)) {
        fault(Stop::MemoryFault, std::string("unaligned ") + width_name(width) + " read at " + hex(addr));
        return 0;
    }
    if (addr == HOST_SEQUENCE && width == 4) {
        // The sequence register: every access folds into its value, so a
        // program can see whether each volatile access happened, in order.
        sequence_ = sequence_ * 31 + 1;
        return sequence_;
    }
    if (set_.null_guard && addr < NULL_GUARD_END) {
        fault(Stop::MemoryFault, std::string(width_name(width)) + " read at " + hex(addr) + " (null pointer)");
        return 0;
    }
    if (addr < main_.size())
        if (const uint8_t *p = ram_at(addr, width))
            return get_be(p, width);
    // RAM outside main memory answers external accesses only as whole longs, so a byte or word
    // read there goes on to the fault.
    if (width == 4)
        if (const uint8_t *p = ram_at(addr, 4))
            return get_be(p, 4); // the other core's local RAM, over the bus
    fault(Stop::MemoryFault, std::string(width_name(width)) + " read from unmapped address " + hex(addr));
    return 0;
}

void Machine::store(uint32_t addr, int width, uint32_t value, bool &local) {
    local = is_local(addr);
    if (local) {
        uint32_t regs = set_.core == Core::Gpu ? GPU_REGS : DSP_REGS;
        if ((addr & ~31u) == regs) {
            store_register(addr & ~3u, value);
            return;
        }
        if (uint8_t *p = ram_at(addr & ~3u, 4)) {
            put_be(p, 4, value); // one write enable: the whole register goes in
            return;
        }
        fault(Stop::MemoryFault, std::string(width_name(width)) + " write to unsimulated local address " + hex(addr));
        return;
    }
    if (addr & (width - 1)) {
        fault(Stop::MemoryFault, std::string("unaligned ") + width_name(width) + " write at " + hex(addr));
        return;
    }
    // The whole 16-byte port window is taken here, whatever the width; host_store() then faults on
    // addresses that are not one of its registers.
    if ((addr & ~15u) == HOST_PORT) {
        host_store(addr, value);
        return;
    }
    if (set_.null_guard && addr < NULL_GUARD_END) {
        fault(Stop::MemoryFault, std::string(width_name(width)) + " write at " + hex(addr) + " (null pointer)");
        return;
    }
    uint8_t *p = ram_at(addr, width);
    if (p && (addr < main_.size() || width == 4)) {
        put_be(p, width, value);
        return;
    }
    fault(Stop::MemoryFault, std::string(width_name(width)) + " write to unmapped address " + hex(addr));
}

void Machine::host_store(uint32_t addr, uint32_t value) {
    switch (addr) {
    case HOST_PUTC:
        out_.put(char(value & 0xFF));
        return;
    // Exit fills in the result directly instead of going through fault(), because it carries a
    // status and is not an error.
    case HOST_EXIT:
        stopped_ = true;
        result_.stop = Stop::Exit;
        result_.status = int32_t(value);
        return;
    case HOST_ABORT:
        fault(Stop::Abort, "the program called abort()");
        return;
    case HOST_SEQUENCE:
        // Multiplying before adding makes the value depend on order. Starting from 0, a read and
        // then a write of 2 give 1 and then 40; the write first gives 9 and then 280.
        sequence_ = sequence_ * 31 + value + 7;
        return;
    default:
        fault(Stop::MemoryFault, "write to unused host port address " + hex(addr));
    }
}

uint32_t Machine::flags_word() const {
    // The interrupt-clear bits (9..13, 17) read as 0.
    return uint32_t(z) | uint32_t(c) << 1 | uint32_t(n) << 2 | (flags_hi_ & ~0x23E00u);
}

void Machine::set_flags_word(uint32_t v) {
    z = v & 1;
    c = (v >> 1) & 1;
    n = (v >> 2) & 1;
    // Bit 3 survives only if it is already set and the program writes 1 to it, so a program can
    // clear it but not set it.
    uint32_t keep_imask = flags_hi_ & v & 8; // 1 has no effect, 0 clears
    // Only these bits are stored. Bits 0..2 live in z, c and n, and bit 16 is kept on the DSP
    // alone.
    uint32_t writable = 0x1F0 | 0xC000 | (set_.core == Core::Dsp ? 0x10000u : 0u);
    flags_hi_ = keep_imask | (v & writable);
}

uint32_t Machine::load_register(uint32_t addr) {
    uint32_t regs = set_.core == Core::Gpu ? GPU_REGS : DSP_REGS;
    switch (addr - regs) {
    case 0x00: return flags_word();
    case 0x04: return mtxc_;
    case 0x08: return mtxa_;
    case 0x0C: return end_;
    case 0x10: return ev_.pc;
    case 0x14: return 1; // running
    case 0x18: return hidata_;
    // This offset has two sides: reading gives the remainder of the last divide, while writing
    // sets the divide mode in store_register().
    case 0x1C: return remain_;
    // Bits 32..39 of the accumulator are sign-extended, so a top byte of 0xFF reads as 0xFFFFFFFF.
    case 0x20: return uint32_t(int32_t(int8_t(uint8_t(acc_ >> 32))));
    }
    return 0;
}

void Machine::store_register(uint32_t addr, uint32_t value) {
    uint32_t regs = set_.core == Core::Gpu ? GPU_REGS : DSP_REGS;
    switch (addr - regs) {
    case 0x00: set_flags_word(value); return;
    case 0x04: mtxc_ = value; return;
    case 0x08: mtxa_ = value; return;
    case 0x0C: end_ = value; return;
    case 0x10: return; // the PC is written by the host only
    // Clearing bit 0 halts the program. The loop in run() sees the stop after the storing
    // instruction has completed.
    case 0x14:
        if (!(value & 1)) {
            stopped_ = true;
            result_.stop = Stop::Halt;
            result_.status = 0;
        }
        return;
    case 0x18: hidata_ = value; return;
    case 0x1C: divctrl_ = value & 1; return;
    }
}

// Code may run from any simulated RAM, since only ram_at() decides here.
bool Machine::fetch16(uint32_t addr, uint16_t &word) {
    const uint8_t *p = ram_at(addr, 2);
    if (!p) {
        fault(Stop::MemoryFault, "instruction fetch from unmapped address " + hex(addr));
        return false;
    }
    word = uint16_t(get_be(p, 2));
    return true;
}

// ---- execution ----

void Machine::undefined_c(uint32_t netlist_value, bool known) {
    // Chooses the carry where the instruction leaves it undefined. In Netlist mode a caller that
    // passes known = false leaves the old carry in place, just like Keep.
    switch (set_.undefined_flags) {
    case UndefinedFlags::Netlist:
        if (known)
            c = netlist_value != 0;
        return;
    case UndefinedFlags::Keep:
        return;
    case UndefinedFlags::Scramble:
        // A xorshift generator: its state must not be 0, or it would stay 0 and the carry would no
        // longer vary.
        rng_ ^= rng_ << 13;
        rng_ ^= rng_ >> 17;
        rng_ ^= rng_ << 5;
        c = rng_ & 1;
        return;
    }
}

// With a shared accumulator, each ALU result also replaces its low 32 bits, while bits 32..39 keep
// their value. Code that multiplies and accumulates can therefore be disturbed by an ALU
// instruction in between.
void Machine::alu_result(uint32_t v) {
    if (set_.shared_accumulator)
        acc_ = (acc_ & 0xFF00000000ull) | v;
}

// Resets the program counter, the stop state and the result, but not registers, flags or memory,
// so those carry over from an earlier call.
RunResult Machine::run(uint32_t entry, ExecObserver *observer) {
    pc_ = entry & 0xFFFFFE;
    stopped_ = false;
    result_ = RunResult{};
    bool delay = false, pending_taken = false;
    uint32_t pending_target = 0;
    uint64_t steps = 0;
    while (!stopped_) {
        // Tested before the step, so exactly step_limit instructions run; 0 means no limit.
        // fault() records the last executed instruction, so the pc is then replaced by that of the
        // next one.
        if (set_.step_limit && steps >= set_.step_limit) {
            fault(Stop::StepLimit, "step limit of " + std::to_string(set_.step_limit) + " instructions reached");
            result_.pc = pc_;
            break;
        }
        bool is_branch = false, taken = false;
        uint32_t target = 0;
        ev_ = ExecEvent{};
        ev_.in_delay_slot = delay;
        is_branch = step(delay, taken, target);
        ++steps;
        if (observer)
            observer->executed(ev_);
        // A jump only stores its target; the switch happens after one more step. For a taken jump
        // at 0x4000, the instruction at 0x4002 runs first and then pc_ becomes the target.
        if (delay) {
            if (pending_taken)
                pc_ = pending_target;
            delay = false;
        } else if (is_branch) {
            delay = true;
            pending_taken = taken;
            pending_target = target;
        }
    }
    result_.steps = steps;
    return result_;
}

// Works like run() but reports to no observer, ignores the configured step limit in favour of
// max_steps, and also ends at a jump to itself.
RunResult Machine::run_until_halt(uint32_t pc, uint64_t max_steps) {
    Settings saved = set_;
    set_.step_limit = 0;
    pc_ = pc & 0xFFFFFE;
    stopped_ = false;
    result_ = RunResult{};
    bool delay = false, pending_taken = false;
    uint32_t pending_target = 0;
    uint64_t steps = 0;
    for (; !stopped_ && steps < max_steps; ++steps) {
        uint16_t w = 0;
        // 0xD7E0 decodes as opcode 53 with first field 31, meaning -1, and condition field 0: a jr
        // to its own address. It is not looked for in a delay slot, and the ram_at() test keeps
        // this peek from raising a fault that belongs to step().
        if (!delay && ram_at(pc_, 2) && fetch16(pc_, w) && w == 0xD7E0) {
            result_.stop = Stop::Halt;
            break;
        }
        bool taken = false;
        uint32_t target = 0;
        ev_ = ExecEvent{};
        bool is_branch = step(delay, taken, target);
        if (delay) {
            if (pending_taken)
                pc_ = pending_target;
            delay = false;
        } else if (is_branch) {
            delay = true;
            pending_taken = taken;
            pending_target = target;
        }
    }
    if (steps >= max_steps && !stopped_)
        fault(Stop::StepLimit, "no halt within the step budget");
    // Replaces the pc left by fault(), so here the result names the next instruction to run, or
    // the halting jump itself.
    result_.pc = pc_;
    result_.steps = steps;
    set_ = saved;
    return result_;
}

// Executes the instruction at pc_; returns whether it is a jr/jump.
bool Machine::step(bool in_delay, bool &taken, uint32_t &target) {
    uint32_t pc = pc_;
    ev_.pc = pc;
    uint16_t word = 0;
    // The fault exits return false, so the caller does not open a delay slot after an instruction
    // that did not execute.
    if (!fetch16(pc, word))
        return false;
    int op = word >> 10, f1 = (word >> 5) & 31, f2 = word & 31;
    unsigned t = op_traits(op, set_.core);
    ev_.opcode = op;
    ev_.traits = t;
    ev_.fetch_external = !is_local(pc);
    if (t & T_ILLEGAL) {
        fault(Stop::IllegalInstruction, "illegal instruction " + hex(word) + " at " + hex(pc));
        return false;
    }
    // Neither run loop can hold a second pending target, so a jump in a delay slot is refused;
    // movei is refused there too.
    if (in_delay && (t & (T_BRANCH | T_TWO_WORDS))) {
        fault(Stop::IllegalInstruction, std::string(t & T_BRANCH ? "jump" : "movei") +
                                            " in the delay slot of a jump at " + hex(pc));
        return false;
    }
    uint32_t imm = 0;
    if (t & T_TWO_WORDS) {
        uint16_t lo = 0, hi = 0;
        if (!fetch16(pc + 2, lo) || !fetch16(pc + 4, hi))
            return false;
        imm = uint32_t(hi) << 16 | lo;
    }
    if (set_.trace)
        std::cerr << hex(pc) << "  " << disassemble(word, imm, pc, set_.core) << "\n";
    // Recorded before execution, so the event names the registers in the bank that was current
    // when the instruction started.
    record_registers(op, f1, f2, t);
    // pc_ moves on before execution, so instructions that need their own address read ev_.pc
    // instead.
    pc_ = pc + ((t & T_TWO_WORDS) ? 6 : 2);
    bool branch = false;
    execute(word, imm, branch, target);
    taken = branch;
    ev_.taken = branch;
    return (t & T_BRANCH) != 0;
}

void Machine::record_registers(int op, int f1, int f2, unsigned t) {
    // Each event mask has one bit per register over both banks. With bank 1 current, cur is 32 and
    // alt is 0, so r5 is bit 37 and its namesake in the other bank is bit 5.
    uint64_t cur = uint64_t(bank()) * 32, alt = 32 - cur;
    if (t & T_READS_S)
        ev_.reads |= 1ull << (cur + f1);
    if (t & T_READS_D)
        ev_.reads |= 1ull << (cur + f2);
    if (t & T_READS_R14)
        ev_.reads |= 1ull << (cur + 14);
    if (t & T_READS_R15)
        ev_.reads |= 1ull << (cur + 15);
    if (t & T_WRITES_D)
        ev_.writes |= 1ull << (cur + f2);
    // Opcodes 36 and 37 reach into the other bank, which the traits cannot express, so their bits
    // are added by hand.
    if (op == 36)
        ev_.writes |= 1ull << (alt + f2);
    if (op == 37)
        ev_.reads |= 1ull << (alt + f1);
    // Whether jr and jump read the flags depends on the condition field of the instruction word,
    // not on the opcode alone.
    ev_.flags_read = (t & T_READS_FLAGS) || ((op == 52 || op == 53) && f2 != 0);
}

void Machine::execute(uint16_t word, uint32_t imm, bool &branch, uint32_t &target) {
    int op = word >> 10, f1 = (word >> 5) & 31, f2 = word & 31;
    // Divide and the shifts have opcodes inside the ALU range but need their own handling, so they
    // are kept out here. Opcodes not named in the switch below are loads and stores.
    if (op <= 31 && op != 21 && op != 23 && op != 24 && op != 25 && op != 26 && op != 27 &&
        op != 28 && op != 29) {
        execute_alu(op, f1, f2);
        return;
    }
    switch (op) {
    case 21: divide(R(f1), f2); return;
    case 23: case 24: case 25: case 26: case 27: case 28: case 29:
        execute_shift(op, f1, f2);
        return;
    case 32: case 33: case 42: case 48: case 62: case 63:
        execute_core_specific(op, f1, f2);
        return;
    case 34: R(f2) = R(f1); return;
    case 35: R(f2) = uint32_t(f1); return;
    case 36: regs_[1 - bank()][f2] = R(f1); return;
    case 37: R(f2) = regs_[1 - bank()][f1]; return;
    case 38: R(f2) = imm; return;
    case 51: R(f2) = ev_.pc; return;
    case 52:
        target = R(f1) & 0xFFFFFE;
        // The condition is settled now, so flags changed by the delay slot do not affect the jump.
        branch = condition_holds(f2, z, c, n);
        return;
    case 53:
        // The field is sign-extended and counted in words from the delay slot: 31 means -1, so the
        // target is pc + 2 - 2, the jr itself. The unsigned wrap handles negative offsets.
        target = ev_.pc + 2 + 2 * uint32_t((f1 & 16) ? f1 - 32 : f1);
        branch = condition_holds(f2, z, c, n);
        return;
    case 57: return;
    case 54: case 55: case 56:
        execute_special(op, f1, f2);
        return;
    default:
        execute_memory(op, f1, f2);
        return;
    }
}

void Machine::execute_alu(int op, int f1, int f2) {
    uint32_t &d = R(f2);
    // Both operands are copied first because d refers to the destination register, which may also
    // be the source. A quick field of 0 stands for 32.
    uint32_t D = d, S = R(f1), q = f1 ? uint32_t(f1) : 32u;
    uint64_t wide = 0;
    uint32_t r = 0;
    switch (op) {
    case 0: wide = uint64_t(D) + S; break;
    case 1: wide = uint64_t(D) + S + c; break;
    case 2: wide = uint64_t(D) + q; break;
    // Opcodes 3 and 7 return early so that the flags keep their values; only the register and the
    // accumulator path change.
    case 3: d = D + q; alu_result(d); return;
    case 4: r = D - S; c = S > D; set_zn(r); d = r; alu_result(r); return;
    // r is computed before c is overwritten, since the old borrow is an input. The comparison is
    // done in 64 bits because S = 0xFFFFFFFF with a borrow would wrap to 0 and lose the new
    // borrow.
    case 5: r = D - S - c; c = uint64_t(S) + c > D; set_zn(r); d = r; alu_result(r); return;
    case 6: r = D - q; c = q > D; set_zn(r); d = r; alu_result(r); return;
    case 7: d = D - q; alu_result(d); return;
    case 8: r = 0 - D; c = D != 0; set_zn(r); d = r; alu_result(r); return;
    // In Netlist mode the logical operations take the carry that adding the same operands would
    // produce.
    case 9: r = D & S; undefined_c((uint64_t(D) + S) >> 32, true); break;
    case 10: r = D | S; undefined_c((uint64_t(D) + S) >> 32, true); break;
    case 11: r = D ^ S; undefined_c((uint64_t(D) + S) >> 32, true); break;
    case 12: r = ~D; undefined_c(D != 0, true); break;
    case 13: btst(D, f1); return;
    case 14: r = D | (1u << f1); undefined_c(0, false); break;
    case 15: r = D & ~(1u << f1); undefined_c(0, false); break;
    case 16: multiply(uint32_t(D & 0xFFFF) * (S & 0xFFFF), f2, true); return;
    case 17: multiply(uint32_t(low16_signed(D) * low16_signed(S)), f2, true); return;
    case 18: multiply(uint32_t(low16_signed(D) * low16_signed(S)), f2, false); return;
    case 19: d = uint32_t(acc_); return;
    case 20: multiply_accumulate(int64_t(low16_signed(D)) * low16_signed(S)); return;
    // The carry takes the old sign. 0x80000000 has no positive counterpart and stays as it is.
    case 22: c = D >> 31; r = c ? 0 - D : D; set_zn(r); d = r; alu_result(r); return;
    // Compares set the flags but do not write the register; the difference still goes to the
    // shared accumulator.
    case 30: r = D - S; c = S > D; set_zn(r); alu_result(r); return;
    case 31: {
        uint32_t v = uint32_t((f1 & 16) ? f1 - 32 : f1);
        r = D - v;
        // The sign-extended value is compared as unsigned, so with a field of 31 the carry is set
        // for every D except 0xFFFFFFFF.
        c = v > D;
        set_zn(r);
        alu_result(r);
        return;
    }
    }
    if (op <= 2) { // the adds
        r = uint32_t(wide);
        c = (wide >> 32) != 0;
    }
    // Shared ending for the cases that leave the switch with break; the cases that return have
    // already done what they need.
    set_zn(r);
    d = r;
    alu_result(r);
}

void Machine::btst(uint32_t D, int bit) {
    bool set = (D >> bit) & 1;
    z = !set;
    switch (set_.undefined_flags) {
    case UndefinedFlags::Netlist: n = set && bit == 31; break;
    case UndefinedFlags::Keep: break;
    // Two draws are made, this one for n and the one below for c, so the two flags can differ.
    case UndefinedFlags::Scramble: undefined_c(0, false); n = c; break;
    }
    undefined_c(0, false);
    alu_result(D & (1u << bit));
}

// mult/imult (write) and imultn (accumulator only); on the DSP the
// accumulator's top byte takes the product's sign.
void Machine::multiply(uint32_t product, int f2, bool write) {
    set_zn(product);
    undefined_c(0, false);
    // A product of 0xFFFFFFFA leaves 0xFFFFFFFFFA in the DSP's accumulator but 0x00FFFFFFFA in the
    // GPU's.
    uint64_t top = (set_.core == Core::Dsp && (product >> 31)) ? 0xFF00000000ull : 0;
    if (write) {
        R(f2) = product;
        if (set_.shared_accumulator)
            acc_ = top | product;
        return;
    }
    acc_ = top | product;
}

void Machine::multiply_accumulate(int64_t product) {
    if (set_.core == Core::Gpu) {
        acc_ = uint32_t(uint32_t(acc_) + uint32_t(product));
        return;
    }
    // The product is sign-extended to 64 bits before the sum is cut to 40, so adding -2 to 1 gives
    // 0xFFFFFFFFFF, which is -1 in 40 bits.
    acc_ = (acc_ + uint64_t(product)) & 0xFFFFFFFFFFull;
}

void Machine::execute_shift(int op, int f1, int f2) {
    uint32_t &d = R(f2);
    uint32_t D = d;
    bool carry = false;
    uint32_t r = 0;
    switch (op) {
    case 23: r = shifter(D, int32_t(R(f1)), false, carry); break;
    case 26: r = shifter(D, int32_t(R(f1)), true, carry); break;
    // The field holds 32 minus the count, and the minus sign selects a left shift in shifter(): a
    // field of 31 gives a count of -1.
    case 24: r = shifter(D, -int64_t(f1 ? 32 - f1 : 32), false, carry); break;
    case 25: r = shifter(D, f1 ? f1 : 32, false, carry); break;
    case 27: r = shifter(D, f1 ? f1 : 32, true, carry); break;
    case 28: case 29: {
        int k = op == 28 ? int(R(f1) & 31) : f1;
        // A rotation by 0 is handled apart because it would need a left shift by 32, which C++
        // does not define.
        r = k ? (D >> k) | (D << (32 - k)) : D;
        carry = D >> 31;
        break;
    }
    }
    c = carry;
    set_zn(r);
    d = r;
    alu_result(r);
}

void Machine::divide(uint32_t divisor, int f2) {
    uint32_t D = R(f2);
    if (divisor == 0) {
        R(f2) = 0xFFFFFFFF;
        remain_ = D; // the divider's partial remainder never moves
        return;
    }
    // Bit 0 of the control register selects 16.16 fractions: 3 divided by 2 becomes 0x30000 / 2 =
    // 0x18000, which is 1.5.
    uint64_t dividend = (divctrl_ & 1) ? uint64_t(D) << 16 : D;
    uint32_t q = uint32_t(dividend / divisor);
    // For 7 / 2 the quotient 3 is odd and remain_ gets 1. For 9 / 2 the quotient 4 is even, so
    // remain_ gets 1 - 2 = 0xFFFFFFFF, and a program must add the divisor to get the true
    // remainder.
    uint32_t rem = uint32_t(dividend % divisor);
    // Non-restoring division leaves the true remainder when the last
    // quotient bit is 1, else the remainder minus the divisor.
    remain_ = (q & 1) ? rem : rem - divisor;
    R(f2) = q;
}

void Machine::execute_special(int op, int f1, int f2) {
    uint32_t S = R(f1);
    uint32_t r = 0;
    switch (op) {
    case 54: r = mmult(f1); break;
    case 55: {
        // Takes the mantissa of an IEEE single with its hidden bit and applies the sign, ignoring
        // the exponent: 0xBF800000 gives 0xFF800000.
        uint32_t m = 0x800000 | (S & 0x7FFFFF);
        r = (S >> 31) ? 0 - m : m;
        set_zn(r);
        break;
    }
    case 56: {
        int top = 31;
        while (top >= 0 && !((S >> top) & 1))
            --top;
        // The result is the right shift that brings the highest set bit to bit 23: 0x80000000
        // gives 8 and 1 gives -23. The signs match shifter(), so it can serve as a shift count.
        // Zero has no set bit and yields -32.
        r = S ? uint32_t(top - 23) : uint32_t(-32);
        set_zn(r);
        break;
    }
    }
    undefined_c(0, false);
    R(f2) = r;
    alu_result(r);
}

// Matrix row times vector: bank-1 registers against the low halves of
// the longs at MTXA; the flags come from the first product.
uint32_t Machine::mmult(int f1) {
    int width = int(mtxc_ & 15);
    // The elements are longs. With bit 4 set the step skips a whole row of them, so a control
    // value of 0x13 reads three elements 12 bytes apart, which is a column.
    uint32_t step = (mtxc_ & 16) ? uint32_t(4 * width) : 4;
    uint32_t base = set_.core == Core::Gpu ? GPU_RAM_BASE : DSP_RAM_BASE;
    uint32_t size = set_.core == Core::Gpu ? GPU_RAM_SIZE : DSP_RAM_SIZE;
    uint32_t addr = mtxa_ & 0xFFC;
    int64_t sum = 0;
    for (int i = 0; i < width; ++i, addr += step) {
        // Each register holds two elements, the low half first, and the register number wraps from
        // 31 to 0. Bank 1 is used even if bank 0 is current.
        uint32_t reg = regs_[1][(f1 + i / 2) & 31];
        int32_t half = (i & 1) ? int16_t(uint16_t(reg >> 16)) : low16_signed(reg);
        int32_t elem = low16_signed(peek32(base + (addr % size)));
        int64_t p = int64_t(half) * elem;
        if (i == 0)
            set_zn(uint32_t(p));
        sum += p;
    }
    // The accumulator keeps the wider sum on the DSP, while the register gets only the low 32
    // bits. A width of 0 gives a sum of 0 and leaves z and n alone.
    acc_ = uint64_t(sum) & (set_.core == Core::Dsp ? 0xFFFFFFFFFFull : 0xFFFFFFFFull);
    return uint32_t(sum);
}

// These opcodes mean different things on the two cores. Cases that return are finished by the
// method they call; those that break share the ending with flags, register and accumulator.
void Machine::execute_core_specific(int op, int f1, int f2) {
    uint32_t &d = R(f2);
    uint32_t D = d;
    bool gpu = set_.core == Core::Gpu;
    uint32_t r = 0;
    switch (op) {
    case 32:
        if (!gpu) {
            modulo_quick(f1, f2, false);
            return;
        }
        r = clamp(int32_t(D), 0, 255);
        undefined_c(0, true);
        break;
    case 33:
        r = gpu ? clamp(int32_t(D), 0, 65535) : clamp(int32_t(D), -32768, 32767);
        undefined_c(0, true);
        break;
    case 42:
        if (gpu) {
            execute_memory(op, f1, f2);
            return;
        }
        r = sat32s(D);
        undefined_c(0, true);
        break;
    case 48:
        if (gpu) {
            execute_memory(op, f1, f2);
            return;
        }
        // Reverses the bit order: bit 0 moves to bit 31, so 1 becomes 0x80000000.
        for (int i = 0; i < 32; ++i)
            r |= ((D >> i) & 1) << (31 - i);
        undefined_c(0, false);
        break;
    case 62:
        r = clamp(int32_t(D), 0, 0xFFFFFF);
        undefined_c(0, true);
        break;
    case 63:
        if (!gpu) {
            modulo_quick(f1, f2, true);
            return;
        }
        pack(D, f1 & 1, f2);
        return;
    }
    set_zn(r);
    d = r;
    alu_result(r);
}

uint32_t Machine::sat32s(uint32_t D) {
    // Joins the accumulator's top byte to D as a signed 40-bit number. With a top byte of 0, D =
    // 0x80000000 is too large and gives 0x7FFFFFFF; with 0xFF it is exactly the minimum and passes
    // unchanged.
    int64_t top = int8_t(uint8_t(acc_ >> 32));
    int64_t v = int64_t(uint64_t(top) << 32 | D);
    if (v > INT32_MAX)
        return 0x7FFFFFFF;
    if (v < INT32_MIN)
        return 0x80000000;
    return D;
}

void Machine::pack(uint32_t D, bool unpack, int f2) {
    // The low byte stays put, and the two upper nibbles move to bits 13..16 and 22..25 or back.
    // Unpacking 0xABCD gives 0x28160CD, and packing that gives 0xABCD again.
    uint32_t r = unpack ? (D & 0xFF) | ((D & 0xF00) << 5) | ((D & 0xF000) << 10)
                        : (D & 0xFF) | ((D >> 5) & 0xF00) | ((D >> 10) & 0xF000);
    switch (set_.undefined_flags) {
    case UndefinedFlags::Netlist: set_zn(r); break;
    case UndefinedFlags::Keep: break;
    case UndefinedFlags::Scramble: undefined_c(0, false); z = c; undefined_c(0, false); n = c; break;
    }
    undefined_c(0, false);
    R(f2) = r;
    alu_result(r);
}

// DSP addqmod/subqmod: the bits set in D_MOD keep their old values.
void Machine::modulo_quick(int f1, int f2, bool add) {
    uint32_t D = R(f2), q = f1 ? uint32_t(f1) : 32u, mod = hidata_;
    uint32_t raw = add ? D + q : D - q;
    // The carry comes from the full 32-bit sum or difference, before the masked bits are restored.
    c = add ? raw < D : q > D;
    // This makes a pointer wrap inside an aligned buffer: with mod = 0xFFFFFF00 and D = 0x10FC,
    // adding 4 gives 0x1100, of which only the low byte is used, so the result is 0x1000.
    uint32_t r = (raw & ~mod) | (D & mod);
    set_zn(r);
    R(f2) = r;
    alu_result(r);
}

// Computes the address first and then loads or stores R(f2). Only indexed forms pass their address
// through alu_result(), so with a shared accumulator they change it and plain (Rn) forms do not.
void Machine::execute_memory(int op, int f1, int f2) {
    static const int widths[64] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 4, 4, 4, 1, 2, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 0, 0};
    uint32_t addr = 0;
    switch (op) {
    case 43: case 49: addr = R(14) + 4 * (f1 ? f1 : 32); alu_result(addr); break;
    case 44: case 50: addr = R(15) + 4 * (f1 ? f1 : 32); alu_result(addr); break;
    case 58: case 60: addr = R(14) + R(f1); alu_result(addr); break;
    case 59: case 61: addr = R(15) + R(f1); alu_result(addr); break;
    default: addr = R(f1); break;
    }
    bool local = false;
    if (op == 42 || op == 48) {
        // phrase() records the local flag itself, so the assignment at the end is skipped.
        phrase(op == 42, addr, f2);
        return;
    }
    if ((op >= 45 && op <= 50) || op == 60 || op == 61)
        store(addr, widths[op], R(f2), local);
    else
        R(f2) = load(addr, widths[op], local);
    ev_.local_access = local;
}

// GPU loadp/storep: a 64-bit phrase with its high long in G_HIDATA;
// in local RAM a plain long access.
void Machine::phrase(bool is_load, uint32_t addr, int f2) {
    bool local = is_local(addr);
    ev_.local_access = local;
    // Halves of a phrase would pass load() and store() at any multiple of 4, so the stricter
    // 8-byte rule must be tested here.
    if (!local && (addr & 7)) {
        fault(Stop::MemoryFault, std::string("unaligned phrase ") + (is_load ? "read" : "write") + " at " + hex(addr));
        return;
    }
    if (local) {
        if (is_load)
            R(f2) = load(addr, 4, local);
        else
            store(addr, 4, R(f2), local);
        return;
    }
    if (is_load) {
        // The high long sits at the lower address and goes to hidata_, the low long follows 4
        // bytes on; the store below mirrors this, so hidata_ must be set before a phrase is
        // stored.
        hidata_ = load(addr, 4, local);
        R(f2) = load(addr + 4, 4, local);
        return;
    }
    store(addr, 4, hidata_, local);
    store(addr + 4, 4, R(f2), local);
}

} // namespace tarnsim
