// Instruction-set tables of the two JRISC cores, shared by the assembler,
// the simulator, the cycle model and the disassembler of the trace.
// Facts live here once: opcode numbers, operand forms, which core has which
// opcode, which register fields an opcode reads and writes, and the
// condition-code names of jr/jump.
#pragma once

#include <cstdint>
#include <string>

namespace tarnsim {

enum class Core { Gpu, Dsp };

// Operand shapes of the assembly syntax; the mnemonic's form decides how
// the operand text is read and how the two 5-bit fields are filled.
enum class Form {
    None,     // nop
    RegReg,   // Rs,Rd
    Reg,      // Rd
    Quick,    // n,Rd with a quick-immediate kind
    MoveI,    // #imm,Rd (two extra words)
    Move,     // Rs,Rd or pc,Rd
    Load,     // (Rs),Rd and, for "load", the indexed forms
    Store,    // Rd,(Rs) and, for "store", the indexed forms
    Jump,     // [cc,](Rs)
    Jr,       // [cc,]target
};

// How a quick immediate sits in the first field.
enum class QuickKind { None, OneTo32, Shlq, Rorq, Cmpq, MoveQ, Bit };

// Which cores know a mnemonic.
enum CoreMask : unsigned { ON_GPU = 1, ON_DSP = 2, ON_BOTH = 3 };

struct Mnemonic {
    const char *name;
    int opcode;       // base opcode; loads, stores and move pick variants
    Form form;
    QuickKind quick;
    unsigned cores;
    int reg1;         // fixed first field for pack/unpack, else -1
};

// Looks a mnemonic up (lower case); nullptr when unknown.
const Mnemonic *find_mnemonic(const std::string &name);

// What an opcode does to registers and flags on a given core; used by the
// simulator's bookkeeping and by the cycle model.
enum OpTrait : unsigned {
    T_READS_S = 1u << 0,     // reads the register in the first field
    T_READS_D = 1u << 1,     // reads the register in the second field
    T_WRITES_D = 1u << 2,    // writes the register in the second field
    T_ALU = 1u << 3,         // result comes out of the ALU (one-tick interlock)
    T_SETS_FLAGS = 1u << 4,
    T_READS_FLAGS = 1u << 5, // addc/subc; jr/jump only with a condition
    T_LOAD = 1u << 6,
    T_STORE = 1u << 7,
    T_INDEXED = 1u << 8,     // address computed from r14/r15 in the ALU
    T_BRANCH = 1u << 9,
    T_DIV = 1u << 10,
    T_TWO_WORDS = 1u << 11,  // movei
    T_READS_R14 = 1u << 12,
    T_READS_R15 = 1u << 13,
    T_ILLEGAL = 1u << 14,
};

unsigned op_traits(int opcode, Core core);

// Mnemonic of an opcode on a core, for traces and messages.
const char *op_name(int opcode, Core core);

// Condition field of jr/jump from its name ("nz", "nc nz", ...); -1 when
// the name is unknown. Blanks inside the name are tolerated.
int find_condition(const std::string &text);

// Does the condition hold for these flags?
bool condition_holds(int cond, bool z, bool c, bool n);

// One line of disassembly for the trace.
std::string disassemble(uint16_t word, uint32_t immediate, uint32_t pc, Core core);

} // namespace tarnsim
