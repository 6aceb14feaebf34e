// Range-check conversion: a run of "compare x,c; beq L" pairs on one
// integer operand whose constants form a contiguous range and whose
// branches all go to one label (switch cases sharing a body) becomes
//   t = x - lowest; compare unsigned t, highest - lowest; ble L
// with t a new temporary of x's type made unsigned. x in [lo, hi] exactly
// when (x - lo) taken unsigned in x's width is at most hi - lo, at every
// limit of the type: the subtraction wraps the values below lo past hi.
//
// Labels that directly follow each other count as one label, so cases of
// one body that jump optimization has not merged yet are seen together.
//
// Reads: the IC list; multiple_ccs (an internal error when set: a branch
// there reads a condition variable this conversion does not make).
// Changes: the IC list; adds temporaries to the function's variables.
// Leaves valid: nothing of the variable numbering (run it before num_vars).
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "main.h"
#include "opt/opt.h"

namespace {


bool plain_const(const Operand &o) { return (o.flags & (CONSTOBJ | DREFOBJ | VAROBJ)) == CONSTOBJ; }

// A "compare x,c; beq L" pair the conversion may take: an integer x read
// without side effects, a condition only its branch reads.
bool case_pair(const IC *c) {
  if (c->code != COMPARE || c->z.flags || !plain_const(c->q2) || plain_const(c->q1)) return false;
  int t = c->optype & NQ;
  if (t < CHAR || t > LLONG || (c->optype & VOLATILE) || operand_is_volatile(c->q1)) return false;
  const IC *b = c->next;
  if (!b || b->code != BEQ) return false;
  return !b->next || !is_cond_branch(b->next->code);
}

}  // namespace

void range_check_conversion() {
  if (multiple_ccs) ierror("opt");
  // Each label to the first of the labels directly before it.
  std::unordered_map<int, int> same_label;
  for (IC *ic = first_ic; ic; ic = ic->next)
    if (ic->code == LABEL && ic->prev && ic->prev->code == LABEL)
      same_label[ic->optype] = same_label.count(ic->prev->optype) ? same_label[ic->prev->optype] : ic->prev->optype;
  auto label_of = [&](int l) {
    auto it = same_label.find(l);
    return it == same_label.end() ? l : it->second;
  };
  for (IC *ic = first_ic; ic; ic = ic->next) {
    if (!case_pair(ic)) continue;
    int type = ic->optype & NU, label = label_of(ic->next->optype);
    bool uns = type & UNSIGNED;
    std::vector<IC *> run;
    std::vector<uint64_t> keys;  // order-preserving in the type's signedness
    for (IC *c = ic; c && case_pair(c) && (c->optype & NU) == type && label_of(c->next->optype) == label &&
                     compare_operands(&c->q1, &ic->q1, type) == 0;
         c = c->next->next) {
      run.push_back(c);
      uint64_t v = static_cast<uint64_t>(const_int_bits(&c->q2.value, type));
      keys.push_back(uns ? v : v ^ (uint64_t{1} << 63));
    }
    if (run.size() < 2) continue;
    std::vector<uint64_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    bool contiguous = true;
    for (size_t i = 1; i < sorted.size(); i++) contiguous &= sorted[i] == sorted[i - 1] + 1;
    if (!contiguous) continue;
    size_t low = static_cast<size_t>(std::min_element(keys.begin(), keys.end()) - keys.begin());
    if (debug_flags & DEBUG_OPT) printf("converting cases to range-check\n");
    int utype = type | UNSIGNED;
    Operand t{};
    t.flags = VAROBJ | TEMPOBJ;
    t.var = add_tmp_var(new_type(utype));
    // ic: t = x - lo; then compare t, hi - lo; ble L.
    Operand lo{};
    lo.flags = CONSTOBJ;
    int_to_const(&lo.value, utype, const_int_bits(&run[low]->q2.value, type));
    IC *br = ic->next;
    IC *cmp = new_ic();
    cmp->code = COMPARE;
    cmp->optype = utype;
    cmp->q1 = t;
    cmp->q2.flags = CONSTOBJ;
    int_to_const(&cmp->q2.value, utype, static_cast<int64_t>(sorted.back() - sorted.front()));
    cmp->line = ic->line;
    cmp->file = ic->file;
    ic->code = SUB;
    ic->optype = utype;
    ic->q2 = lo;
    ic->z = t;
    insert_ic(ic, cmp);
    br->code = BLE;
    br->optype = label;
    for (size_t i = 1; i < run.size(); i++) {
      remove_ic(run[i]->next);
      remove_ic(run[i]);
    }
    ic = br;
  }
}
