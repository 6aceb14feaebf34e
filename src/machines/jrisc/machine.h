// The JRISC target as the machine-independent compiler sees it: type layout
// and limits, the register file and its roles, memory spaces and keywords,
// the target options, the start-up and end hooks the driver calls, the
// queries the front end, IC generator and optimizer ask, and the routines
// that write static data and section directives.
#pragma once

#include <cstdint>
#include <cstdio>

#include "main.h"
#include "tarn.h"

// ===========================================================================
// Type layout and limits
// ===========================================================================

// Sizes and alignments in bytes, indexed by type code 0..MAX_TYPE. Filled
// with the JRISC values; the driver raises zero alignments to 1.
extern int64_t type_sizes[MAX_TYPE + 1];
extern int64_t type_aligns[MAX_TYPE + 1];

extern int char_bit;          // bits in a char
extern int64_t max_align;     // largest alignment of any type
extern int64_t stack_align;   // alignment of stack argument slots; 0 = max_align
extern int64_t param_offset_base;  // stack parameters lie at -(position + this)
extern bool multiple_ccs;     // several condition-code registers (not on JRISC)

// Value ranges of the integer types, indexed by type code (CHAR..LLONG;
// other entries 0): signed minimum and maximum, unsigned maximum.
extern int64_t t_min[MAX_TYPE + 1];
extern int64_t t_max[MAX_TYPE + 1];
extern uint64_t tu_max[MAX_TYPE + 1];

// ===========================================================================
// Registers
// ===========================================================================

// Register numbers: 0 none, 1..32 r0..r31, 33..64 R0..R31 (the other bank),
// 65..80 the pairs r0/r1..r30/r31, 81..96 the pairs R0/R1..R30/R31.
constexpr int FIRST_GPR = 1, LAST_GPR = 32;
constexpr int FIRST_BANK1 = 33, LAST_BANK1 = 64;
constexpr int FIRST_PAIR = 65, LAST_GPR_PAIR = 80, LAST_PAIR = 96;

constexpr int gpr(int n) { return FIRST_GPR + n; }  // register number of rN

// Register names, indexed by register number 0..MAXR ("noreg" for 0),
// followed by "sp" and "fp".
extern const char *reg_names[MAXR + 3];

// Per-register tables, indexed by register number 0..MAXR.
extern int reg_size[MAXR + 1];      // bytes: 4 singles, 8 pairs
extern int reg_type[MAXR + 1];      // type code a register holds: LONG or LLONG
extern int reg_prio[MAXR + 1];      // allocation priority (higher is taken first)
extern int reg_scratch[MAXR + 1];   // 1: not preserved over calls
// The register-availability table: 0 free for allocation, 1 reserved (never
// allocated, never scratch). -reserve-reg writes 1 before the start-up,
// which keeps it; the driver saves the table for the non-optimizing mode.
extern int reg_availability[MAXR + 1];

// Fixed roles of the code generator.
constexpr int RET_REG = gpr(0);          // scalar results up to 4 bytes
constexpr int RET_PAIR = FIRST_PAIR;     // r0/r1: floating results
constexpr int RETURN_ADDR_REG = gpr(27); // r27
constexpr int SCRATCH_REG = gpr(30);     // r30: general scratch and call target
constexpr int ADDR_SCRATCH_REG = gpr(28);  // r28: address scratch
constexpr int PAIR_SCRATCH1 = FIRST_PAIR + 13;  // r26/r27
constexpr int PAIR_SCRATCH2 = FIRST_PAIR + 14;  // r28/r29
constexpr int FIRST_ARG_REG = gpr(2);    // r2: first register argument

// The halves of a pair 65..96.
struct RegPair {
  int first, second;
};
bool reg_pair(int reg, RegPair *halves);  // false for single registers

// Register number of a name among 1..MAXR; with `aliases` also "sp" and
// "fp" (standing for the current stack and frame registers). 0 = unknown.
int reg_by_name(const char *name, bool aliases);

// ===========================================================================
// Memory spaces and declaration keywords
// ===========================================================================

// Spaces of code and data. 8 and 32 are the processors' local memories.
constexpr int SPACE_NONE = 0;
constexpr int SPACE_GPU_MAIN = 4;
constexpr int SPACE_GPU_LOCAL = 8;
constexpr int SPACE_DSP_MAIN = 16;
constexpr int SPACE_DSP_LOCAL = 32;

inline bool is_local_space(int space) {
  return space == SPACE_GPU_LOCAL || space == SPACE_DSP_LOCAL;
}

// Target attribute keywords; entry i sets bit 1 << i of Var::attr_bits.
constexpr int ATTR_KEYWORD_COUNT = 7;
extern const char *const attr_keywords[ATTR_KEYWORD_COUNT];
constexpr uint64_t ATTR_INTERRUPT = 0x1;
constexpr uint64_t ATTR_68K = 0x2;
constexpr uint64_t ATTR_GPUMAIN = 0x4;
constexpr uint64_t ATTR_GPULOCAL = 0x8;
constexpr uint64_t ATTR_DSPMAIN = 0x10;
constexpr uint64_t ATTR_DSPLOCAL = 0x20;
constexpr uint64_t ATTR_BLOCAL = 0x40;

// The function being compiled, for the space-dependent answers (support
// function names, "__blocal"). Set by the front end while a body is parsed
// and by the code generator while it writes one; none outside functions.
extern const Var *target_function;

// Space of the code of function `fn` (its keyword, else the default).
int function_space(const Var *fn);
// Space of the code being compiled: target_function's, else the default.
int current_code_space();
// Space of a variable (functions: function_space).
int var_space(const Var *v);

// ===========================================================================
// Target options and settings
// ===========================================================================

// Settings derived from the target options by init_cg (run-wide).
struct TargetSettings {
  int sp_reg = gpr(26);          // stack pointer: saved registers, spills
  int fp_reg = gpr(25);          // frame register: locals, stack arguments
  int volatile_gprs = 15;        // registers 1..n are scratch
  int gpr_args = 8;              // arguments passed in registers at most
  int code_space = SPACE_NONE;   // default space of functions
  int data_space = SPACE_NONE;   // default space of int, long, float, pointer data
  bool no_peephole = false;      // assembly peephole off
  bool no_delayed_popping = false;  // pop argument space after every call
  uint64_t workaround = ~uint64_t{0};  // workaround bits for code in main memory
  bool hwmodu = false;           // unsigned remainder in hardware
};
extern TargetSettings target_opts;    // run-wide, filled by init_cg

// Workaround bits of the "workaround" option.
constexpr uint64_t WA_ALIGN_RETURN = 1;  // ".p2alignw" before jumps
constexpr uint64_t WA_EXTRA_NOP = 2;     // a second nop after jumps
constexpr uint64_t WA_ALIGN8 = 4;        // functions aligned to 8, extra labels

// The code generator's option slots, in table order.
enum CgOption : int {
  CG_SP,
  CG_FP,
  CG_VOLATILE_GPRS,
  CG_NO_PEEPHOLE,
  CG_GPUMAIN,
  CG_GPULOCAL,
  CG_DSPMAIN,
  CG_DSPLOCAL,
  CG_GPR_ARGS,
  CG_GPUVARS,
  CG_DSPVARS,
  CG_NO_DELAYED_POPPING,
  CG_WORKAROUND,
  CG_HWMODU,
  CG_N_FLAG_COMPARES,
  CG_OPTION_COUNT,
};

// ===========================================================================
// Start-up, banner, predefined macros, hooks
// ===========================================================================

// The code generator's option table, searched by the driver after its own.
extern Option cg_options[CG_OPTION_SLOTS];

// Fills the tables, applies the options, declares the support functions.
// Returns false when the options cannot be used (the driver then exits 1).
bool cg_init();
extern const char *const cg_banner;              // the code generator's banner line
extern const char *const cg_predefined_macros[]; // "name=value" texts, ended by ""
void cg_debug_start(FILE *f);  // debug-information start (-g): writes nothing
void cg_debug_end(FILE *f);    // debug-information end: forgets the current section
void cg_end_file(FILE *f);     // end of the unit: writes nothing, forgets the section
// Pragmas the driver does not know; true when handled (none for JRISC).
bool target_pragma(const char *text);

// ===========================================================================
// Target queries
// ===========================================================================

bool reg_fits_type(int reg, int type);
int return_reg(const Type *t);  // 0: memory (hidden pointer) or none

// Running state of the argument-register choice of one call or prototype.
struct ArgRegState {
  int gprs_used = 0;
};
// Register of the next argument of type t, or 0 for the stack.
int arg_reg(ArgRegState *state, const Type *t, bool variadic, const Type *function);

bool conversion_needs_code(int from, int to);
bool narrow_operation(int code, int type);
// Name of the support function doing `code` on `type`, or none.
const char *support_function(int code, int type, int type2);
// The code generator makes a word-sized multiplication inline from the 16x16
// multiplier: the optimizer keeps MULT instead of calling the routine.
bool multiply_inline(int type);
// Likewise a division or remainder of word-sized integers by a constant
// other than 0 (the divider and the multiplier, no routine).
bool divide_inline(int code, int type, const Operand *divisor);
// A constant factor the code generator multiplies by with shifts and adds,
// or with one 16-bit product pair: better left a constant than held in a
// register.
bool cheap_multiplier(uint32_t c);
bool may_trap(const IC *ic);
// Estimated cycles saved by keeping operand o of ic in register reg.
int reg_savings(const IC *ic, int reg, const Operand *o);
// Cycles of loading variable v into a register (the allocator's entry costs).
int reg_load_cost(const Var *v);
// Must a function that uses reg save it? r27 also whenever it makes calls.
bool callee_saved(int reg, bool used, bool makes_calls);

// ===========================================================================
// Data and sections
// ===========================================================================

enum Section : int {
  SEC_UNKNOWN = -1,
  SEC_DATA = 0,
  SEC_BSS = 1,
  SEC_TEXT = 2,
  SEC_RODATA = 3,
  SEC_NAMED = 4,
};
extern Section current_section;  // of the unit being written

// Writes the directive of section s when it differs from the current one.
void switch_section(FILE *f, Section s);
// Writes a directive for a named section or a local-memory space of v;
// true when it did.
bool select_section(FILE *f, const Var *v);
int bank_of(const char *attr);   // "bank(n)" in the text; -1 none
void gen_var_head(FILE *f, const Var *v);
void gen_ds(FILE *f, int64_t size, const Type *t);
void gen_align(FILE *f, int64_t align);
// One initializer value of type `type`: a constant, or the address of a
// static or external object plus its offset (a VAROBJ|VARADR operand; a
// CONSTOBJ operand is an absolute address).
void gen_dc_value(FILE *f, int type, const ConstValue *value);
void gen_dc_address(FILE *f, int type, const Operand *address);
// The reference spelling of a static or external object: "l%ld" or "_%s".
void emit_symbol(FILE *f, const Var *v);
