// Switch dispatch through a table of code addresses. The IC list states a
// switch as a chain of equality tests of one register against constants,
// each followed by a branch to its case; in main memory every test costs a
// compare and an aligned jump with its nops. A chain of at least four dense
// cases becomes one range check and a jump through a table: the value
// minus the smallest case indexes a table of case addresses (with the
// jump-target correction of code in main memory, as every jump has), and
// values outside the range or without a case go to the code after the
// chain, where the chain would have fallen through.
//
// Reads: the IC list (at the scan, before registers are held for loops).
// Changes: GenContext's switch tables; gen_ic emits the dispatch at the
// chain's first test and skips the chain's tests and branches.
#include <algorithm>
#include <map>

#include "machines/jrisc/gen_context.h"

namespace {

bool mark_ic(const IC *ic) { return ic->code == ALLOCREG || ic->code == FREEREG || ic->code == NOP; }

IC *next_real(IC *ic) {
  for (IC *p = ic ? ic->next : nullptr; p; p = p->next)
    if (!mark_ic(p)) return p;
  return nullptr;
}

// A test of register `reg` against a constant (or a register holding one):
// its value, or false.
bool case_test(const GenContext &g, const IC *ic, int reg, int64_t *value) {
  if (ic->code != TEST && ic->code != COMPARE) return false;
  int t = ic->optype;
  if (op_size(t) != 4 || is_wide(t) || is_float_code(t)) return false;
  if (!is_reg(ic->q1) || is_pair(ic->q1.reg) || (reg && ic->q1.reg != reg)) return false;
  if (ic->code == TEST) {
    *value = 0;
    return true;
  }
  if (is_reg(ic->q2) && !(ic->q2.flags & VAROBJ) && g.reg_const_known[ic->q2.reg]) {
    uint32_t c = g.reg_const[ic->q2.reg];
    *value = (t & UNSIGNED) ? int64_t{c} : int64_t{static_cast<int32_t>(c)};
    return true;
  }
  if (!is_const(ic->q2)) return false;
  *value = const_value(ic->q2, t);
  return true;
}

}  // namespace

void find_switch_chains(GenContext &g) {
  if (!(opt_bits & 1)) return;
  find_value_classes(g);  // the registers holding constants
  for (IC *ic = g.first; ic; ic = ic->next) {
    int64_t v;
    if (!case_test(g, ic, 0, &v)) continue;
    int reg = ic->q1.reg;
    std::map<int64_t, int> cases;  // value -> label; the first test of a value wins
    std::vector<const IC *> members;
    IC *p = ic;
    while (p && case_test(g, p, reg, &v)) {
      IC *b = next_real(p);
      if (!b || b->code != BEQ) break;
      cases.emplace(v, b->optype);
      members.push_back(p);
      members.push_back(b);
      p = next_real(b);
    }
    if (members.empty()) continue;
    // The flags of the last test must not be read after the chain.
    const IC *after = next_real(const_cast<IC *>(members.back()));
    int n = static_cast<int>(cases.size());
    int64_t lo = cases.begin()->first, hi = cases.rbegin()->first;
    if (n < 4 || hi - lo + 1 > 3 * static_cast<int64_t>(n) || hi - lo >= 512 ||
        (after && is_cond_branch(after->code))) {
      ic = const_cast<IC *>(members.back());
      continue;
    }
    GenContext::SwitchChain c;
    c.reg = reg;
    c.lo = lo;
    c.labels.assign(hi - lo + 1, 0);
    for (auto [value, label] : cases) c.labels[value - lo] = label;
    c.after = new_label(g);
    c.table = new_label(g);
    c.jump_label = new_label(g);
    if (g.wa & WA_ALIGN_LABELS) g.pad_label[c.after] = new_label(g);
    c.last = members.back();
    for (const IC *m : members) g.switch_skip.insert(m);
    g.switch_at[ic] = std::move(c);
    ic = const_cast<IC *>(members.back());
  }
}

void gen_switch(GenContext &g, const IC *first, const GenContext::SwitchChain &c) {
  const char *x = rname(R29);
  emit(g, "\tmove\t%s,%s\n", rname(c.reg), x);
  emit_addsub(g, "sub", c.lo, R29, R28);
  int64_t top = static_cast<int64_t>(c.labels.size()) - 1;
  if (top <= 15) {
    emit(g, "\tcmpq\t%ld,%s\n", static_cast<long>(top), x);
  } else {
    load_constant(g, R28, static_cast<uint64_t>(top));
    emit(g, "\tcmp\t%s,%s\n", rname(R28), x);
  }
  emit_branch(g, first, "hi", c.after);
  emit(g, "\tshlq\t2,%s\n\tmovei\tl%d,%s\n\tadd\t%s,%s\n\tload\t(%s),%s\n", x, c.table, rname(R28),
       rname(R28), x, x, rname(R30));
  if (g.wa & WA_ALIGN_JUMPS) emit(g, "\t.p2alignw 2,0xe400\n");
  if (g.wa & WA_ALIGN_LABELS) emit(g, "l%d:\n", c.jump_label);
  emit(g, "\tjump\tt,(%s)\n", rname(R30));
  emit_delay_slot(g);
  emit(g, "\t.p2alignw 2,0xe400\n");  // the table's words on long-word addresses
  emit(g, "l%d:\n", c.table);
  for (int label : c.labels)
    emit(g, "\t.long\t%s\n", branch_target(g, label ? label : c.after, c.jump_label).c_str());
  g.cmp_ic = nullptr;
  gen_label(g, c.after);
}
