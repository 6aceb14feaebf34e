// Instruction-set tables: mnemonics, opcode traits per core, condition
// names, and a one-line disassembler for traces.
#include "isa.h"

#include <cstdio>
#include <cstring>

namespace tarnsim {

namespace {

using Q = QuickKind;

// find_mnemonic takes the first row whose name matches, so names must stay unique, while opcodes
// may repeat: 32 is sat8 on the GPU and subqmod on the DSP. The last column is -1 except for pack
// and unpack, which share GPU opcode 63 and are told apart by the low bit of the first register
// field, as disassemble does. Opcodes such as 43 and 58 have no row, because their forms are
// written with the plain names load, store or move.
const Mnemonic mnemonics[] = {
    {"add", 0, Form::RegReg, Q::None, ON_BOTH, -1},
    {"addc", 1, Form::RegReg, Q::None, ON_BOTH, -1},
    {"addq", 2, Form::Quick, Q::OneTo32, ON_BOTH, -1},
    {"addqt", 3, Form::Quick, Q::OneTo32, ON_BOTH, -1},
    {"sub", 4, Form::RegReg, Q::None, ON_BOTH, -1},
    {"subc", 5, Form::RegReg, Q::None, ON_BOTH, -1},
    {"subq", 6, Form::Quick, Q::OneTo32, ON_BOTH, -1},
    {"subqt", 7, Form::Quick, Q::OneTo32, ON_BOTH, -1},
    {"neg", 8, Form::Reg, Q::None, ON_BOTH, -1},
    {"and", 9, Form::RegReg, Q::None, ON_BOTH, -1},
    {"or", 10, Form::RegReg, Q::None, ON_BOTH, -1},
    {"xor", 11, Form::RegReg, Q::None, ON_BOTH, -1},
    {"not", 12, Form::Reg, Q::None, ON_BOTH, -1},
    {"btst", 13, Form::Quick, Q::Bit, ON_BOTH, -1},
    {"bset", 14, Form::Quick, Q::Bit, ON_BOTH, -1},
    {"bclr", 15, Form::Quick, Q::Bit, ON_BOTH, -1},
    {"mult", 16, Form::RegReg, Q::None, ON_BOTH, -1},
    {"imult", 17, Form::RegReg, Q::None, ON_BOTH, -1},
    {"imultn", 18, Form::RegReg, Q::None, ON_BOTH, -1},
    {"resmac", 19, Form::Reg, Q::None, ON_BOTH, -1},
    {"imacn", 20, Form::RegReg, Q::None, ON_BOTH, -1},
    {"div", 21, Form::RegReg, Q::None, ON_BOTH, -1},
    {"abs", 22, Form::Reg, Q::None, ON_BOTH, -1},
    {"sh", 23, Form::RegReg, Q::None, ON_BOTH, -1},
    {"shlq", 24, Form::Quick, Q::Shlq, ON_BOTH, -1},
    {"shrq", 25, Form::Quick, Q::OneTo32, ON_BOTH, -1},
    {"sha", 26, Form::RegReg, Q::None, ON_BOTH, -1},
    {"sharq", 27, Form::Quick, Q::OneTo32, ON_BOTH, -1},
    {"ror", 28, Form::RegReg, Q::None, ON_BOTH, -1},
    {"rorq", 29, Form::Quick, Q::Rorq, ON_BOTH, -1},
    {"cmp", 30, Form::RegReg, Q::None, ON_BOTH, -1},
    {"cmpq", 31, Form::Quick, Q::Cmpq, ON_BOTH, -1},
    {"sat8", 32, Form::Reg, Q::None, ON_GPU, -1},
    {"subqmod", 32, Form::Quick, Q::OneTo32, ON_DSP, -1},
    {"sat16", 33, Form::Reg, Q::None, ON_GPU, -1},
    {"sat16s", 33, Form::Reg, Q::None, ON_DSP, -1},
    {"move", 34, Form::Move, Q::None, ON_BOTH, -1},
    {"moveq", 35, Form::Quick, Q::MoveQ, ON_BOTH, -1},
    {"moveta", 36, Form::RegReg, Q::None, ON_BOTH, -1},
    {"movefa", 37, Form::RegReg, Q::None, ON_BOTH, -1},
    {"movei", 38, Form::MoveI, Q::None, ON_BOTH, -1},
    {"loadb", 39, Form::Load, Q::None, ON_BOTH, -1},
    {"loadw", 40, Form::Load, Q::None, ON_BOTH, -1},
    {"load", 41, Form::Load, Q::None, ON_BOTH, -1},
    {"loadp", 42, Form::Load, Q::None, ON_GPU, -1},
    {"sat32s", 42, Form::Reg, Q::None, ON_DSP, -1},
    {"storeb", 45, Form::Store, Q::None, ON_BOTH, -1},
    {"storew", 46, Form::Store, Q::None, ON_BOTH, -1},
    {"store", 47, Form::Store, Q::None, ON_BOTH, -1},
    {"storep", 48, Form::Store, Q::None, ON_GPU, -1},
    {"mirror", 48, Form::Reg, Q::None, ON_DSP, -1},
    {"jump", 52, Form::Jump, Q::None, ON_BOTH, -1},
    {"jr", 53, Form::Jr, Q::None, ON_BOTH, -1},
    {"mmult", 54, Form::RegReg, Q::None, ON_BOTH, -1},
    {"mtoi", 55, Form::RegReg, Q::None, ON_BOTH, -1},
    {"normi", 56, Form::RegReg, Q::None, ON_BOTH, -1},
    {"nop", 57, Form::None, Q::None, ON_BOTH, -1},
    {"sat24", 62, Form::Reg, Q::None, ON_GPU, -1},
    {"pack", 63, Form::Reg, Q::None, ON_GPU, 0},
    {"unpack", 63, Form::Reg, Q::None, ON_GPU, 1},
    {"addqmod", 63, Form::Quick, Q::OneTo32, ON_DSP, -1},
};

// D says the second register is read and W that it is written, and the two are independent: cmp
// has D without W, moveq has W without D. F is separate from A too, which is how addqt differs
// from addq.
constexpr unsigned S = T_READS_S, D = T_READS_D, W = T_WRITES_D, A = T_ALU,
                   F = T_SETS_FLAGS;

// Traits of the opcodes both cores share; the six core-specific opcodes
// are patched in op_traits.
const unsigned common_traits[64] = {
    S | D | W | A | F, S | D | W | A | F | T_READS_FLAGS, D | W | A | F, D | W | A,     // 0-3
    S | D | W | A | F, S | D | W | A | F | T_READS_FLAGS, D | W | A | F, D | W | A,     // 4-7
    D | W | A | F, S | D | W | A | F, S | D | W | A | F, S | D | W | A | F,             // 8-11
    D | W | A | F, D | A | F, D | W | A | F, D | W | A | F,                             // 12-15
    S | D | W | A | F, S | D | W | A | F, S | D | A | F, W | A,                         // 16-19
    S | D, S | D | W | T_DIV, D | W | A | F, S | D | W | A | F,                         // 20-23
    D | W | A | F, D | W | A | F, S | D | W | A | F, D | W | A | F,                     // 24-27
    S | D | W | A | F, D | W | A | F, S | D | A | F, D | A | F,                         // 28-31
    0, 0, S | W, W,                                                                     // 32-35
    S, W, W | T_TWO_WORDS, S | W | T_LOAD,                                              // 36-39
    S | W | T_LOAD, S | W | T_LOAD, 0, W | T_LOAD | T_INDEXED | T_READS_R14,            // 40-43
    W | T_LOAD | T_INDEXED | T_READS_R15, S | D | T_STORE, S | D | T_STORE, S | D | T_STORE, // 44-47
    0, D | T_STORE | T_INDEXED | T_READS_R14, D | T_STORE | T_INDEXED | T_READS_R15, W,  // 48-51
    S | T_BRANCH, T_BRANCH, S | W | A | F, S | W | A | F,                               // 52-55
    S | W | A | F, 0, S | W | T_LOAD | T_INDEXED | T_READS_R14,                         // 56-58
    S | W | T_LOAD | T_INDEXED | T_READS_R15,                                           // 59
    S | D | T_STORE | T_INDEXED | T_READS_R14, S | D | T_STORE | T_INDEXED | T_READS_R15, // 60-61
    0, 0,                                                                               // 62-63
};

// Indexed by opcode. The null entries are 32, 33, 42, 48, 62 and 63, the ones op_name answers by
// core before it looks here; a new null elsewhere would reach disassemble as a null name.
const char *const common_names[64] = {
    "add", "addc", "addq", "addqt", "sub", "subc", "subq", "subqt",
    "neg", "and", "or", "xor", "not", "btst", "bset", "bclr",
    "mult", "imult", "imultn", "resmac", "imacn", "div", "abs", "sh",
    "shlq", "shrq", "sha", "sharq", "ror", "rorq", "cmp", "cmpq",
    nullptr, nullptr, "move", "moveq", "moveta", "movefa", "movei", "loadb",
    "loadw", "load", nullptr, "load", "load", "storeb", "storew", "store",
    nullptr, "store", "store", "move", "jump", "jr", "mmult", "mtoi",
    "normi", "nop", "load", "load", "store", "store", nullptr, nullptr,
};

// Several names may share one code, so the table maps names to codes but not back to a single
// name.
struct CondName {
    const char *name;
    int code;
};

// Names must be stored as normalize_condition leaves them, in lower case with single blanks, or
// they can never match. Codes are sums of the bits condition_holds tests: "hi" is 4 + 1, carry
// clear and zero clear; "mi" is 16 + 8, negative set. Run together, "nnz" means "nn z" (22) and
// "nz" is code 1, so "n nz" and "n z" have underscore spellings instead.
const CondName conditions[] = {
    {"t", 0},      {"a", 0},      {"nz", 1},     {"ne", 1},     {"z", 2},
    {"eq", 2},     {"nc", 4},     {"cc", 4},     {"hs", 4},     {"nc nz", 5},
    {"ncnz", 5},   {"hi", 5},     {"nc z", 6},   {"ncz", 6},    {"c", 8},
    {"cs", 8},     {"lo", 8},     {"c nz", 9},   {"cnz", 9},    {"c z", 10},
    {"cz", 10},    {"nn", 20},    {"pl", 20},    {"nn nz", 21}, {"nnnz", 21},
    {"nn z", 22},  {"nnz", 22},   {"n", 24},     {"mi", 24},    {"n nz", 25},
    {"n_nz", 25},  {"n z", 26},   {"n_z", 26},   {"f", 31},     {"never", 31},
};

// Lower case with runs of blanks squeezed to one and the ends trimmed.
std::string normalize_condition(const std::string &text) {
    std::string out;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t') {
            // Leading blanks are dropped because out is still empty, and later runs add one blank:
            // "  NC   NZ " becomes "nc nz". A tab counts as a blank.
            if (!out.empty() && out.back() != ' ')
                out += ' ';
            continue;
        }
        out += (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch;
    }
    // Runs are already squeezed, so at most one blank can be left at the end.
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The assembly value of a quick-immediate field, for the disassembler.
int quick_value(int op, int field) {
    // The field is the raw five bits, 0 to 31, and its meaning depends on the opcode.
    switch (op) {
    // shlq holds 32 minus the shift count: field 28 prints as 4, and field 0 as 32.
    case 24: return 32 - field;
    // cmpq holds a signed value from -16 to 15: field 31 gives -1, field 16 gives -16.
    case 31: return (field & 16) ? field - 32 : field;
    // Bit numbers, the rorq count and the moveq value print as stored, so 0 stays 0.
    case 13: case 14: case 15: case 29: case 35: return field;
    // The remaining quick forms cover 1 to 32, with 0 standing for 32 because five bits cannot
    // hold it.
    default: return field ? field : 32;
    }
}

} // namespace

// The match is case-sensitive and ignores the core, so a GPU-only name is found during a DSP run
// too; the caller has to check the row's core column. Returns null for an unknown name, otherwise
// a pointer into the static table, which must not be freed.
const Mnemonic *find_mnemonic(const std::string &name) {
    for (const Mnemonic &m : mnemonics)
        if (name == m.name)
            return &m;
    return nullptr;
}

// Six opcodes mean different things on each core and are settled here; the rest come from the
// shared table. Pass 0 to 63: only the default case masks the value, so 96 would miss case 32 and
// read that slot's empty table entry.
unsigned op_traits(int opcode, Core core) {
    bool gpu = core == Core::Gpu;
    switch (opcode) {
    case 32: // sat8 / subqmod
        return gpu ? D | W | A | F : D | W | A | F;
    case 33: // sat16 / sat16s
        return D | W | A | F;
    case 42: // loadp / sat32s
        // The core changes the kind of instruction here, not just its name: loadp reads an address
        // from the first register and loads, while sat32s works on the second register alone.
        // Opcode 48 splits in the same way.
        return gpu ? S | W | T_LOAD : D | W | A | F;
    case 48: // storep / mirror
        return gpu ? S | D | T_STORE : D | W | A | F;
    case 62: // sat24 / nothing
        // This is the one opcode marked illegal, and only on the DSP.
        return gpu ? D | W | A | F : T_ILLEGAL;
    case 63: // pack, unpack / addqmod
        return D | W | A | F;
    default:
        return common_traits[opcode & 63];
    }
}

// Returns a non-null name for 0 to 63 on either core. GPU opcode 63 is always "pack" here, since
// telling it from unpack needs the register field, which only disassemble has.
const char *op_name(int opcode, Core core) {
    bool gpu = core == Core::Gpu;
    switch (opcode) {
    case 32: return gpu ? "sat8" : "subqmod";
    case 33: return gpu ? "sat16" : "sat16s";
    case 42: return gpu ? "loadp" : "sat32s";
    case 48: return gpu ? "storep" : "mirror";
    case 62: return gpu ? "sat24" : "(illegal)";
    case 63: return gpu ? "pack" : "addqmod";
    default: return common_names[opcode & 63];
    }
}

// Returns the code for condition_holds, or -1 when nothing matches, which includes empty text.
// Case and extra blanks do not matter: "NC  NZ" gives 5.
int find_condition(const std::string &text) {
    std::string name = normalize_condition(text);
    for (const CondName &c : conditions)
        if (name == c.name)
            return c.code;
    return -1;
}

// Each of the low four bits can veto the condition, and it holds if none does. Code 0 has no
// vetoes and is always true; 31 wants zero both clear and set, so it is never true. Code 21 is 16
// + 4 + 1, which needs negative clear and zero clear.
bool condition_holds(int cond, bool z, bool c, bool n) {
    // Bit 16 makes bits 4 and 8 test the negative flag instead of carry; one condition cannot test
    // both.
    bool other = (cond & 0x10) ? n : c;
    if ((cond & 1) && z)
        return false;
    if ((cond & 2) && !z)
        return false;
    if ((cond & 4) && other)
        return false;
    if ((cond & 8) && !other)
        return false;
    return true;
}

// The word splits into a six-bit opcode and two five-bit fields: 0x0803 is opcode 2 with fields 0
// and 3, printed as "addq #32,r3". immediate is used only for movei, and pc only to work out a jr
// target.
std::string disassemble(uint16_t word, uint32_t immediate, uint32_t pc, Core core) {
    int op = word >> 10, f1 = (word >> 5) & 31, f2 = word & 31;
    const char *name = op_name(op, core);
    if (op == 63 && core == Core::Gpu && (f1 & 1))
        name = "unpack";
    char buf[96];
    unsigned t = op_traits(op, core);
    // Order matters in this chain. Opcodes whose first field is an offset or index come before the
    // trait tests, which would print it as a plain address register. Loads and stores come before
    // the T_READS_S test, since they can carry that trait too. A jr field is signed and counts
    // words from the next instruction: field 29 is -3, so at pc 0x100 the target is 0x100 + 2 - 6
    // = 0xfc. Stores print the second field first, because it names the data register.
    if (op == 57)
        std::snprintf(buf, sizeof buf, "nop");
    else if (op == 38)
        std::snprintf(buf, sizeof buf, "movei #0x%x,r%d", immediate, f2);
    else if (op == 51)
        std::snprintf(buf, sizeof buf, "move pc,r%d", f2);
    else if (op == 52)
        std::snprintf(buf, sizeof buf, "jump %d,(r%d)", f2, f1);
    else if (op == 53)
        std::snprintf(buf, sizeof buf, "jr %d,0x%x", f2,
                      pc + 2 + 2 * ((f1 & 16) ? f1 - 32 : f1));
    else if (op == 43 || op == 44)
        std::snprintf(buf, sizeof buf, "load (r%d+%d),r%d", op == 43 ? 14 : 15,
                      f1 ? f1 : 32, f2);
    else if (op == 49 || op == 50)
        std::snprintf(buf, sizeof buf, "store r%d,(r%d+%d)", f2, op == 49 ? 14 : 15,
                      f1 ? f1 : 32);
    else if (op == 58 || op == 59)
        std::snprintf(buf, sizeof buf, "load (r%d+r%d),r%d", op == 58 ? 14 : 15, f1, f2);
    else if (op == 60 || op == 61)
        std::snprintf(buf, sizeof buf, "store r%d,(r%d+r%d)", f2, op == 60 ? 14 : 15, f1);
    else if (t & T_LOAD)
        std::snprintf(buf, sizeof buf, "%s (r%d),r%d", name, f1, f2);
    else if (t & T_STORE)
        std::snprintf(buf, sizeof buf, "%s r%d,(r%d)", name, f2, f1);
    else if (t & T_READS_S)
        std::snprintf(buf, sizeof buf, "%s r%d,r%d", name, f1, f2);
    else if (op == 2 || op == 3 || op == 6 || op == 7 || op == 13 || op == 14 || op == 15 ||
             (op >= 24 && op <= 27) || op == 29 || op == 31 || op == 35 ||
             (core == Core::Dsp && (op == 32 || op == 63)))
        std::snprintf(buf, sizeof buf, "%s #%d,r%d", name, quick_value(op, f1), f2);
    else
        std::snprintf(buf, sizeof buf, "%s r%d", name, f2);
    return buf;
}

} // namespace tarnsim
