// Tests, compares, branches and labels. A compare leaves the flags in one of
// the CondMode forms and, where no table form exists, the exact condition
// for the branch it was made for. Signed order is exact: a test against 0
// reads N and Z; other signed compares carry the borrow of the compare into
// the sign words (the target option for N-flag compares restores the short
// form, exact only while no difference overflows).
// Branches use "jr" only where the first pass proved it reaches.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "machines/jrisc/gen_context.h"

int next_cond_branch(const IC *ic) {
  for (const IC *p = ic->next; p; p = p->next) {
    if (p->code == ALLOCREG || p->code == FREEREG || p->code == NOP) continue;
    return is_cond_branch(p->code) ? p->code : 0;
  }
  return 0;
}

static bool is_unsigned_compare(int type) {
  return (type & UNSIGNED) || (type & NQ) == POINTER || (type & NQ) == BOOL;
}

static void set_flags_mode(GenContext &g, int type, CondMode mode, int branch, const char *cond) {
  g.cmp_type = type;
  g.cmp_mode = mode;
  g.cmp_branch = branch;
  g.cmp_cond = cond;
}

// q1 into a register for a test or compare: its own register when it holds
// the whole value, else a copy in `scratch` (narrow values extended).
static int compare_operand(GenContext &g, const Operand &o, int type, int scratch) {
  int size = op_size(type);
  bool is_unsigned = is_unsigned_compare(type);
  if (is_reg(o) && !is_pair(o.reg) && size == 4) return o.reg;
  load_value(g, scratch, o, type);
  if (size < 4 && (is_reg(o) || !is_unsigned)) {
    int bits = 32 - 8 * size;
    emit(g, "\tshlq\t%d,%s\n\t%s\t%d,%s\n", bits, rname(scratch), is_unsigned ? "shrq" : "sharq",
         bits, rname(scratch));
  }
  return scratch;
}

// x <= 0 as N: x | (x - 1) is negative exactly then.
static void test_less_equal(GenContext &g, int x) {
  int t = x == R30 ? R29 : R30;
  emit(g, "\tmove\t%s,%s\n\tsubq\t1,%s\n\tor\t%s,%s\n", rname(x), rname(t), rname(t), rname(x), rname(t));
}

static void test_operand(GenContext &g, IC *ic, const Operand &o, int type, int branch) {
  if (is_wide(type)) {
    gen_wide_test(g, ic, branch);
    return;
  }
  int x = compare_operand(g, o, type, R30);
  if (is_unsigned_compare(type)) {
    emit(g, "\tcmpq\t0,%s ;tst\n", rname(x));
    set_flags_mode(g, type, CondMode::zero, branch, nullptr);
    return;
  }
  if (branch == BLE) {
    test_less_equal(g, x);
    set_flags_mode(g, type, CondMode::only, BLE, "mi");
    return;
  }
  emit(g, "\tcmpq\t0,%s ;tst\n", rname(x));
  set_flags_mode(g, type, CondMode::sign, branch, nullptr);
}

void gen_test(GenContext &g, IC *ic) {
  g.cmp_rejected = is_float_code(ic->optype);
  if (g.cmp_rejected) return float_not_supported(g, ic, "comparison");
  g.cmp_ic = ic;
  test_operand(g, ic, ic->q1, ic->optype, next_cond_branch(ic));
}

static bool is_zero_const(const Operand &o, int type) { return is_const(o) && const_value(o, type) == 0; }

static bool fits_cmpq(int64_t c) { return c >= -16 && c <= 15; }

// Signed a < b exactly, as N: the borrow of a - b is carried into the
// difference of the sign words (a >> 31) - (b >> 31), which cannot overflow.
static void signed_less(GenContext &g, const IC *ic, const Operand &a, const Operand &b, int type) {
  int ra = compare_operand(g, a, type, R28);
  bool quick = is_const(b) && fits_cmpq(const_value(b, type));
  int rb = is_reg(b) && !is_pair(b.reg) ? b.reg : 0;
  if (!quick && !rb) {
    rb = temp_register(g, ic, {R28, R29, R30, ra});
    load_value(g, rb, b, type);
  }
  const char *x = rname(R30), *y = rname(R29);
  if (g.sign_of[ra])
    emit(g, "\tmove\t%s,%s\n", rname(g.sign_of[ra]), x);
  else
    emit(g, "\tmove\t%s,%s\n\tsharq\t31,%s\n", rname(ra), x, x);
  if (rb && !quick && g.sign_of[rb]) {
    y = rname(g.sign_of[rb]);
  } else if (is_const(b)) {
    emit(g, "\tmoveq\t0,%s\n", y);
    if (const_value(b, type) < 0) emit(g, "\tnot\t%s\n", y);
  } else {
    emit(g, "\tmove\t%s,%s\n\tsharq\t31,%s\n", rname(rb), y, y);
  }
  if (quick)
    emit(g, "\tcmpq\t%ld,%s\n", static_cast<long>(const_value(b, type)), rname(ra));
  else
    emit(g, "\tcmp\t%s,%s\n", rname(rb), rname(ra));
  emit(g, "\tsubc\t%s,%s\n", y, x);
}

// The short forms: cmp/cmpq of q1 (or q2, exchanged for BLE) in a register.
static void plain_compare(GenContext &g, IC *ic, int branch, int type) {
  bool is_unsigned = is_unsigned_compare(type);
  CondMode mode = is_unsigned ? CondMode::carry : CondMode::sign;
  Operand bumped = ic->q2;
  const Operand *a = &ic->q1, *b = &ic->q2;
  const char *cond = nullptr;
  if (branch == BLE) {
    int64_t c = is_const(*b) ? const_value(*b, type) : 0;
    bool bump = is_const(*b) && (is_unsigned ? c >= 0 && c <= 14 : c >= -17 && c <= 14);
    if (bump) {
      bumped.value.vmax = 0;
      bumped.value.vint = static_cast<int32_t>(c + 1);
      if ((type & NQ) == POINTER) bumped.value.vpointer = static_cast<uint32_t>(c + 1);
      b = &bumped;
      cond = is_unsigned ? "lo" : "mi";
    } else {
      std::swap(a, b);
      cond = is_unsigned ? "hs" : "pl";
    }
  }
  int x = compare_operand(g, *a, type, R30);
  if (is_const(*b) && fits_cmpq(const_value(*b, type))) {
    emit(g, "\tcmpq\t%ld,%s\n", static_cast<long>(const_value(*b, type)), rname(x));
  } else {
    int y = compare_operand(g, *b, type, R28);
    emit(g, "\tcmp\t%s,%s\n", rname(y), rname(x));
  }
  set_flags_mode(g, type, cond ? CondMode::only : mode, branch, cond);
}

// The flags of the compare made for `branch`.
static void compare_for(GenContext &g, IC *ic, int branch) {
  int type = ic->optype;
  if (is_wide(type)) {
    gen_wide_compare(g, ic, branch);
    return;
  }
  if (is_zero_const(ic->q2, type) && !is_const(ic->q1)) {
    test_operand(g, ic, ic->q1, type, branch);
    return;
  }
  bool exact_short = is_unsigned_compare(type) || op_size(type) < 4 || g.t.n_flag_compares;
  if (exact_short) {
    plain_compare(g, ic, branch, type);
    return;
  }
  // Values whose difference cannot overflow compare in the short form.
  uint8_t both = operand_class(g, ic->q1, type) & operand_class(g, ic->q2, type);
  if (both && branch != BEQ && branch != BNE) {
    plain_compare(g, ic, branch, type);
    return;
  }
  // a > c and a <= c become a >= c+1 and a < c+1, keeping the constant quick.
  Operand bumped = ic->q2;
  bool bump = is_const(ic->q2) && const_value(ic->q2, type) < INT32_MAX && (branch == BGT || branch == BLE);
  if (bump) {
    bumped.value.vmax = 0;
    bumped.value.vint = static_cast<int32_t>(const_value(ic->q2, type) + 1);
  }
  switch (branch) {
    case BLT: case BGE: signed_less(g, ic, ic->q1, ic->q2, type); break;
    case BGT: case BLE:
      if (bump)
        signed_less(g, ic, ic->q1, bumped, type);
      else
        signed_less(g, ic, ic->q2, ic->q1, type);
      break;
    default:  // equality needs no order
      plain_compare(g, ic, branch, type);
      return;
  }
  bool less = branch == BLT || (branch == BGT && !bump) || (branch == BLE && bump);
  set_flags_mode(g, type, CondMode::only, branch, less ? "mi" : "pl");
}

void gen_compare(GenContext &g, IC *ic) {
  g.cmp_rejected = is_float_code(ic->optype);
  if (g.cmp_rejected) return float_not_supported(g, ic, "comparison");
  g.cmp_ic = ic;
  compare_for(g, ic, next_cond_branch(ic));
}

// The condition for a branch after the last test or compare; "f" = never,
// none when the flags were made for another branch.
static const char *condition(const GenContext &g, const IC *ic) {
  int code = ic->code;
  if (code == BRA) return "t";
  if (g.cmp_cond && code == g.cmp_branch) return g.cmp_cond;
  switch (g.cmp_mode) {
    case CondMode::only: break;
    case CondMode::sign:
      switch (code) {
        case BEQ: return "z";
        case BNE: return "nz";
        case BLT: return "mi";
        case BGE: return "pl";
        case BGT: return "nnnz";
        default: break;
      }
      break;
    case CondMode::zero:
      switch (code) {
        case BEQ: case BLE: return "z";
        case BNE: case BGT: return "nz";
        case BLT: return "f";
        case BGE: return "t";
        default: break;
      }
      break;
    case CondMode::carry:
      switch (code) {
        case BEQ: return "z";
        case BNE: return "nz";
        case BLT: return "lo";
        case BGE: return "hs";
        case BGT: return "hi";
        default: break;
      }
      break;
  }
  return nullptr;
}

static void delay_slot(GenContext &g) {
  if (g.wa & WA_EXTRA_NOP) emit(g, "\tnop\n");
  emit(g, "\tnop%s\n", g.wa == 0 ? " ;bds" : "");
}

// The jr reaches address_of_jr - 30 .. + 32; forward distances keep two
// bytes for a delay-slot instruction moved behind the jr.
static bool short_reaches(const GenContext &g, const IC *ic, int label) {
  if (g.measuring) return false;
  auto b = g.branch_pos.find(ic);
  auto l = g.label_pos.find(label);
  if (b == g.branch_pos.end() || l == g.label_pos.end()) return false;
  int64_t d = l->second - b->second;
  return d >= -30 && d <= 30;
}

// Target of a workaround branch made elsewhere than at the jump (a held
// target, a table entry): the label, or the padding before it when the
// jump and its target share a 256-byte block.
static std::string corrected_target(const GenContext &g, int label, int jump_label) {
  char buf[160];
  auto pad = g.pad_label.find(label);
  if (!(g.wa & WA_ALIGN_LABELS) || pad == g.pad_label.end()) {
    snprintf(buf, sizeof buf, "l%d", label);
  } else {
    int s = g.start_label, p = pad->second, n = jump_label;
    snprintf(buf, sizeof buf, "l%d-((((l%d-l%d)&0xffffff00)==((l%d-l%d)&0xffffff00))*(l%d-l%d))", label, n, s,
             label, s, label, p);
  }
  return buf;
}

// The movei of a workaround branch's target: the label, or the padding
// before it when the jump and its target share a 256-byte block.
static void workaround_jump(GenContext &g, const char *cond, int label) {
  int n = new_label(g);
  auto pad = g.pad_label.find(label);
  if (!(g.wa & WA_ALIGN_LABELS) || pad == g.pad_label.end()) {
    emit(g, "\tmovei\tl%d,%s\n", label, rname(R30));
  } else {
    int s = g.start_label, p = pad->second;
    emit(g, "\tmovei\tl%d-((((l%d-l%d)&0xffffff00)==((l%d-l%d)&0xffffff00))*(l%d-l%d)),%s\n", label, n, s,
         label, s, label, p, rname(R30));
  }
  emit(g, "\t.p2alignw 2,0xe400\n");
  if (g.wa & WA_ALIGN_LABELS) emit(g, "l%d:\n", n);
  emit(g, "\tjump\t%s,(%s)\n", cond, rname(R30));
}

static void emit_jump(GenContext &g, const IC *ic, const char *cond, int label) {
  if (g.measuring && ic) g.branch_pos[ic] = g.pos;
  auto held = ic ? g.held_target.find(ic) : g.held_target.end();
  if (held != g.held_target.end()) {
    emit(g, "\t.p2alignw 2,0xe400\n");
    if (g.wa & WA_ALIGN_LABELS) emit(g, "l%d:\n", held->second.jump_label);
    emit(g, "\tjump\t%s,(%s)\n", cond, rname(held->second.reg));
  } else if (g.wa & WA_ALIGN_JUMPS) {
    workaround_jump(g, cond, label);
  } else if (ic && short_reaches(g, ic, label)) {
    emit(g, "\tjr\t%s,l%d\n", cond, label);
  } else {
    emit(g, "\tmovei\tl%d,%s\n", label, rname(R30));
    emit(g, "\tjump\t%s,(%s)\n", cond, rname(R30));
  }
  delay_slot(g);
}

// A second conditional branch after one compare that was made for another
// branch gets the compare again (only branches lie between them).
void gen_branch(GenContext &g, IC *ic) {
  const char *cond = condition(g, ic);
  if (!cond && g.cmp_ic) {
    if (g.cmp_ic->code == TEST)
      test_operand(g, g.cmp_ic, g.cmp_ic->q1, g.cmp_ic->optype, ic->code);
    else
      compare_for(g, g.cmp_ic, ic->code);
    cond = condition(g, ic);
  }
  // The error for a floating-point compare is given; its branch has no flags.
  if (!cond && g.cmp_rejected) return;
  if (!cond) gen_fault(ic);
  if (strcmp(cond, "f") == 0) {
    // Never taken: no jump, but a target load before the loop names its label.
    auto held = g.held_target.find(ic);
    if (held != g.held_target.end() && (g.wa & WA_ALIGN_LABELS)) emit(g, "l%d:\n", held->second.jump_label);
    return;
  }
  emit_jump(g, ic, cond, ic->optype);
}

// The targets of the loop's held branches, loaded once before its first label.
void load_held_targets(GenContext &g, const IC *label_ic) {
  auto signs = g.sign_loads.find(label_ic);
  if (signs != g.sign_loads.end())
    for (auto [r, s] : signs->second) {
      emit(g, "\tmove\t%s,%s\n\tsharq\t31,%s\n", rname(r), rname(s), rname(s));
      mark_changed(g, s);
      g.busy[s] = true;
      g.sign_of[r] = s;
    }
  auto loads = g.target_loads.find(label_ic);
  if (loads == g.target_loads.end()) return;
  for (const IC *b : loads->second) {
    const GenContext::HeldTarget &h = g.held_target[b];
    emit(g, "\tmovei\t%s,%s\n", corrected_target(g, h.label, h.jump_label).c_str(), rname(h.reg));
    mark_changed(g, h.reg);
    g.busy[h.reg] = true;
  }
}

// A branch made by the code generator itself (no IC of its own): the long
// form, or the target held for `ic`.
void emit_branch(GenContext &g, const IC *ic, const char *cond, int label) {
  if (!g.held_target.count(ic)) ic = nullptr;
  emit_jump(g, ic, cond, label);
}

void emit_delay_slot(GenContext &g) { delay_slot(g); }

std::string branch_target(const GenContext &g, int label, int jump_label) {
  return corrected_target(g, label, jump_label);
}

void gen_label(GenContext &g, int label) {
  if (g.wa & WA_ALIGN_LABELS) {
    auto pad = g.pad_label.find(label);
    if (pad != g.pad_label.end()) emit(g, "l%d:\n", pad->second);
    emit(g, "\t.p2alignw 2,0xe400\n");
  }
  if (g.measuring) g.label_pos[label] = g.pos;
  emit(g, "l%d:\n", label);
  if (g.wa & WA_ALIGN_LABELS) emit(g, "\tnop\n");
}

// x-- > 0 and its kind: the copy t = x, x = x - 1, a test of t and one
// branch. The subtraction's flags already tell: old x > 0 (signed) is new
// x >= 0 (x - 1 does not overflow where x-- is defined), old x == 0 is a
// borrow. The copy goes; the test only names the condition.
namespace {

const IC *next_real(const IC *ic) {
  for (const IC *p = ic->next; p; p = p->next)
    if (p->code != ALLOCREG && p->code != FREEREG && p->code != NOP) return p;
  return nullptr;
}

bool word_reg(const Operand &o) { return is_reg(o) && !is_pair(o.reg); }

}  // namespace

void find_post_decrements(GenContext &g) {
  for (const IC *a = g.first; a; a = a->next) {
    if (a->code != ASSIGN || op_size(a->optype) != 4 || !word_reg(a->z) || !word_reg(a->q1) ||
        a->z.reg == a->q1.reg || is_block_copy(a))
      continue;
    int t = a->z.reg, x = a->q1.reg;
    const IC *b = next_real(a);
    if (!b || (b->code != SUB && b->code != ADD) || op_size(b->optype) != 4 || !word_reg(b->z) ||
        !word_reg(b->q1) || b->z.reg != x || b->q1.reg != x || !is_const(b->q2))
      continue;
    int64_t step = const_value(b->q2, b->optype);
    if (!(b->code == SUB ? step == 1 : step == -1)) continue;
    const IC *c = next_real(b);
    if (!c || op_size(c->optype) != 4 || !word_reg(c->q1) || c->q1.reg != t) continue;
    if (!(c->code == TEST || (c->code == COMPARE && is_const(c->q2) && const_value(c->q2, c->optype) == 0)))
      continue;
    // Nothing else reads t, and exactly one conditional branch reads the flags.
    bool clean = true;
    for (const IC *p = a->next; p != c; p = p->next)
      if ((p->code == ALLOCREG || p->code == FREEREG) && regs_overlap(p->q1.reg, t)) clean = false;
    if (!clean || !reg_free_after(c, t)) continue;
    int branch = next_cond_branch(c), branches = 0;
    for (const IC *p = c->next; p && (is_branch(p->code) || p->code == ALLOCREG || p->code == FREEREG || p->code == NOP); p = p->next)
      branches += is_cond_branch(p->code);
    if (branches != 1) continue;
    bool is_signed = !is_unsigned_compare(c->optype);
    const char *cond = nullptr;
    switch (branch) {
      case BGT: cond = is_signed ? "pl" : "hs"; break;
      case BLE: cond = is_signed ? "mi" : "lo"; break;
      case BEQ: cond = "lo"; break;
      case BNE: cond = "hs"; break;
      default: break;
    }
    if (!cond) continue;
    g.post_dec_copy.insert(a);
    g.post_dec_test[c] = cond;
  }
}

void gen_post_decrement_test(GenContext &g, const IC *c, const char *cond) {
  g.cmp_rejected = false;
  g.cmp_ic = nullptr;
  set_flags_mode(g, c->optype, CondMode::only, next_cond_branch(c), cond);
}
