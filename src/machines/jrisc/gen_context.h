// The code generator's private records: the per-function context that every
// gen_*.cpp file works on, the target facts it reads once per function, and
// the helpers the files share.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "main.h"
#include "machines/jrisc/gen.h"
#include "machines/jrisc/machine.h"
#include "tarn.h"

// Register numbers (r<n> is n + 1).
constexpr int reg_r(int n) { return gpr(n); }
constexpr int R0 = reg_r(0);
constexpr int R14 = reg_r(14);
constexpr int R15 = reg_r(15);
constexpr int R27 = RETURN_ADDR_REG;
constexpr int R28 = ADDR_SCRATCH_REG;
constexpr int R29 = reg_r(29);  // second half of the scratch pair r28/r29
constexpr int R30 = SCRATCH_REG;
inline bool is_pair(int r) { return r >= FIRST_PAIR && r <= LAST_PAIR; }
inline int pair_lo(int p) { return 2 * p - 129; }  // first half: low word
inline int pair_hi(int p) { return 2 * p - 128; }  // second half: high word

// Workaround bits for code in main memory.
constexpr unsigned WA_ALIGN_JUMPS = WA_ALIGN_RETURN;  // jumps on long-word boundaries
constexpr unsigned WA_ALIGN_LABELS = WA_ALIGN8;       // 8-byte functions, aligned labels

// What the code generator reads from the target's options and tables.
struct TargetFacts {
  int sp = 27, fp = 26;          // stack and frame registers
  int gpr_args = 8;              // arguments in registers
  unsigned workaround = 7;       // mask for code in main memory
  bool hwmodu = false;           // unsigned remainder in hardware
  bool no_delayed_popping = false;
  bool n_flag_compares = false;  // signed order from the N flag alone
  bool opt_size = false;         // -size
  bool scratch[MAXR + 1] = {};   // not preserved over calls
  bool reserved[MAXR + 1] = {};  // never allocated
};
void read_target_facts(TargetFacts *t);
bool gen_option_no_peephole();
// Writes the section directive for a function's code (when it changes).
void emit_function_section(FILE *f, Var *func);

// How the flags were left by the last TEST or COMPARE.
enum class CondMode {
  sign,   // Z and N of a value or of an exact difference
  zero,   // an unsigned value: only Z matters
  carry,  // an unsigned difference: Z, C
  only,   // made for one branch (cmp_branch, cmp_cond) and no other
};

// Per-function state; lives for one gen_code run (both passes).
struct GenContext {
  FILE *f = nullptr;
  Var *func = nullptr;
  IC *first = nullptr;
  int64_t frame_size = 0;
  TargetFacts t;
  int space = 0;
  bool local = false;            // code in GPU or DSP local memory
  unsigned wa = 0;               // workaround mask; 0 in local memory
  std::string ret_seq;           // text of every return
  int frame_reg = 0, frame_base = 0;
  int chosen_base = 0;           // frame base after the prologue
  int64_t pushed = 0;            // argument bytes on the frame register
  int64_t pending = 0;           // released later (delayed popping)
  int64_t call_bytes = 0;        // pushed for the call being prepared
  int64_t deepest = 0;           // deepest push
  int64_t max_call_args = 0;     // largest stack-argument size of a call
  std::vector<int> saved;        // callee-saved registers, increasing
  bool busy[MAXR + 1] = {};
  uint64_t changed[2] = {};
  bool used[MAXR + 1] = {};      // registers the ICs name
  int cmp_type = 0;              // optype of the last TEST/COMPARE
  CondMode cmp_mode = CondMode::sign;
  int cmp_branch = 0;            // branch code the compare was made for
  const char *cmp_cond = nullptr;  // its condition, when the tables do not give it
  IC *cmp_ic = nullptr;          // that TEST or COMPARE while only branches follow it
  bool cmp_rejected = false;     // that compare was floating point: its branches are dropped
  int start_label = 0;
  bool has_calls = false;        // calls or inline bodies (scratch registers die)
  bool needs_r27 = false;        // real calls, support routines included
  bool calls_allocvla = false;
  int64_t frame_weight = 0;
  int label_base = 0;            // label_counter at the start
  // Size estimate: the first pass measures, the second writes.
  bool measuring = false;
  int64_t pos = 0;
  std::unordered_map<int, int64_t> label_pos;
  std::unordered_map<const IC *, int64_t> branch_pos;
  std::unordered_map<int, int> pad_label;  // label -> label before its padding
  std::vector<int> spilled;      // registers pushed on sp for this IC
  bool spill_was_busy[MAXR + 1] = {};  // a spilled register held a value
  // Branch targets held in registers across loops (gen_targets.cpp).
  struct HeldTarget {
    int reg = 0;
    int label = 0;       // the branch's target
    int jump_label = 0;  // numbered at the start of each pass
  };
  std::unordered_map<const IC *, HeldTarget> held_target;                 // branch -> register
  std::vector<const IC *> held_order;                                     // those branches in list order
  std::unordered_map<const IC *, std::vector<const IC *>> target_loads;   // loop's first label -> branches
  std::unordered_map<const IC *, std::vector<int>> held_until;            // loop's last IC -> registers
  std::unordered_map<const IC *, std::vector<std::pair<int, int>>> sign_loads;  // loop's first label -> (value, sign word)
  int sign_of[MAXR + 1] = {};                                             // register holding a value's sign word, while held
  std::unordered_map<const Var *, uint8_t> value_class;                   // VC_ bits (gen_ranges.cpp)
  uint8_t reg_class[MAXR + 1] = {};
  bool reg_const_known[MAXR + 1] = {};  // registers read without a variable: every write is reg_const
  uint32_t reg_const[MAXR + 1] = {};
  // Switch chains dispatched through a table (gen_switch.cpp).
  struct SwitchChain {
    int reg = 0;               // the tested register
    int64_t lo = 0;            // smallest case
    std::vector<int> labels;   // per value from lo: case label, 0 for none
    int after = 0, table = 0, jump_label = 0;
    const IC *last = nullptr;  // the chain's last branch
  };
  std::unordered_map<const IC *, SwitchChain> switch_at;  // first test of a chain
  std::unordered_set<const IC *> switch_skip;             // its tests and branches
  std::unordered_set<const IC *> zero_extended;           // narrow loads only compared for equality
  std::unordered_set<const IC *> post_dec_copy;           // t = x of x-- > 0: not made
  std::unordered_map<const IC *, const char *> post_dec_test;  // its test: the condition
  std::unordered_set<const IC *> post_inc_copy, post_inc_skip;  // t = p and p = p + c of *p++: not made there
  std::unordered_map<const IC *, IC *> post_inc_add;           // the access through p -> the addition after it
};

// gen_target.cpp: the user error for floating-point arithmetic the back end
// cannot do (written once, by the pass that writes the function).
void float_not_supported(const GenContext &g, const IC *ic, const char *operation);

// gen.cpp
void emit(GenContext &g, const char *format, ...) __attribute__((format(printf, 2, 3)));
int new_label(GenContext &g);
void mark_changed(GenContext &g, int reg);
const char *rname(int reg);
[[noreturn]] void gen_fault(const IC *ic);

// gen_operand.cpp
bool is_reg(const Operand &o);       // a register itself (no indirection)
bool is_const(const Operand &o);
bool is_memory(const Operand &o);
int64_t const_value(const Operand &o, int type);   // integers, pointers, float bits
uint64_t const_value64(const Operand &o, int type);
int op_size(int type);                             // scalar size by type code
void load_constant(GenContext &g, int reg, uint64_t value);
void emit_addsub(GenContext &g, const char *op, int64_t n, int reg, int scratch);
void load_address(GenContext &g, int reg, const Operand &o);
bool local_address(const GenContext &g, const Operand &o, int64_t *offset);
std::string mem_ref(GenContext &g, const Operand &o, int64_t extra, int size, int scratch);
void load_value(GenContext &g, int reg, const Operand &o, int size);
void store_value(GenContext &g, int reg, const Operand &z, int size);
int store_scratch(int data_reg);
int64_t frame_offset(const GenContext &g, const Var *v, int64_t extra);
std::string symbol_of(const GenContext &g, const Var *v, int64_t offset);
int temp_register(GenContext &g, const IC *ic, std::initializer_list<int> avoid);
void release_temps(GenContext &g);
bool operand_mentions(const Operand &o, int reg);  // as a value, a pointer or an address base
bool ic_mentions(const IC *ic, int reg);
bool regs_overlap(int a, int b);

// gen_ranges.cpp: what a local int always holds, for the signed compares.
constexpr uint8_t VC_NONNEG = 1;  // 0 .. 2^31-1
constexpr uint8_t VC_HALF = 2;    // -2^30 .. 2^30-1
void find_value_classes(GenContext &g);
uint8_t operand_class(const GenContext &g, const Operand &o, int type);
void find_narrow_equalities(GenContext &g);

// gen_switch.cpp
void find_switch_chains(GenContext &g);
void gen_switch(GenContext &g, const IC *first, const GenContext::SwitchChain &c);

// gen_targets.cpp
void hold_loop_targets(GenContext &g);

// gen_addr.cpp
void addressing_prepass(GenContext &g);
void find_post_increments(GenContext &g);
bool reg_free_after(const IC *ic, int reg);

// gen_frame.cpp
void scan_function(GenContext &g);
bool ic_needs_routine(const IC *ic);  // a 64-bit operation done by a support routine
void gen_prologue(GenContext &g);
void gen_epilogue(GenContext &g);

// gen_arith.cpp
void gen_assign(GenContext &g, IC *ic);
void gen_unary(GenContext &g, IC *ic);
void gen_binary(GenContext &g, IC *ic);
void gen_convert(GenContext &g, IC *ic);
void gen_address(GenContext &g, IC *ic);
void gen_getreturn(GenContext &g, IC *ic);
void gen_setreturn(GenContext &g, IC *ic);
int choose_zreg(const IC *ic);

// gen_int64.cpp
bool is_wide(int type);  // 8-byte integer or floating value
void gen_wide_assign(GenContext &g, const Operand &src, const Operand &dst, int type);
void gen_wide_binary(GenContext &g, IC *ic);
void gen_wide_unary(GenContext &g, IC *ic);
void gen_wide_convert(GenContext &g, IC *ic);
void gen_wide_test(GenContext &g, IC *ic, int branch);
void gen_wide_compare(GenContext &g, IC *ic, int branch);
void load_wide(GenContext &g, int lo, int hi, const Operand &o, int type);
void store_wide(GenContext &g, int lo, int hi, const Operand &z);

// gen_branch.cpp
void gen_test(GenContext &g, IC *ic);
void gen_compare(GenContext &g, IC *ic);
void gen_branch(GenContext &g, IC *ic);
void gen_label(GenContext &g, int label);
void load_held_targets(GenContext &g, const IC *label_ic);
void find_post_decrements(GenContext &g);
void gen_post_decrement_test(GenContext &g, const IC *c, const char *cond);
void emit_branch(GenContext &g, const IC *ic, const char *cond, int label);  // ic: whose held target
void emit_delay_slot(GenContext &g);
std::string branch_target(const GenContext &g, int label, int jump_label);  // with the correction
int next_cond_branch(const IC *ic);

// gen_call.cpp
void gen_call(GenContext &g, IC *ic);
void gen_push(GenContext &g, IC *ic);
void release_pending(GenContext &g);
void call_routine(GenContext &g, const char *name);
bool is_va_start(const IC *ic);
bool is_inline_asm_call(const IC *ic);

// gen_copy.cpp
bool is_block_copy(const IC *ic);
void gen_block_copy(GenContext &g, IC *ic, int dest_ptr);
