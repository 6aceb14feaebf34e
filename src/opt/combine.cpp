// Constant-store combining, once per function after register allocation
// and stack-slot sharing (the frame offsets are final): two stores of
// constants into adjacent CHAR (or SHORT) parts of one variable, the lower
// address first, become one store of the type twice as wide, when that
// wider store is aligned. The target is big-endian: the constant of the
// lower address is the high part. The scan goes on from the IC before a
// combined pair, so four byte stores become one word store.
//
// Never combined: volatile stores (their number and width are the
// program's), stores through pointers (their alignment is unknown),
// variables in registers, stack parameters.
//
// Reads: the final IC list, frame offsets, type sizes and alignments.
// Changes: the IC list.
#include <cstdio>

#include "ic_internal.h"
#include "main.h"
#include "opt/opt.h"

namespace {


// The type a store of `code` combines into (0 none).
int wider_code(int code) {
  int64_t s = type_size_of(code);
  if (code == CHAR && type_size_of(SHORT) == 2 * s) return SHORT;
  if (code == SHORT && type_size_of(INT) == 2 * s) return INT;
  if (code == SHORT && type_size_of(LONG) == 2 * s) return LONG;
  return 0;
}

// A store of a constant into a part of a variable in memory.
bool constant_store(const IC *ic) {
  if (ic->code != ASSIGN || (ic->q1.flags & (CONSTOBJ | VAROBJ | DREFOBJ)) != CONSTOBJ) return false;
  if ((ic->z.flags & (VAROBJ | DREFOBJ | REGOBJ | VARADR)) != VAROBJ || !ic->z.var || ic->z.var->reg) return false;
  int c = ic->optype & NQ;
  if ((c != CHAR && c != SHORT) || ic->q2.value.vmax != type_size_of(c)) return false;
  return !(ic->optype & VOLATILE) && !operand_is_volatile(ic->z) && !type_is_volatile(ic->z.var->type);
}

// Whether a store of `size` bytes at z's place is aligned.
bool aligned(const Operand &z, int64_t size) {
  const Var *v = z.var;
  if (v->storage_class == AUTO || v->storage_class == REGISTER) {
    if (v->offset < 0) return false;  // a stack parameter: placed by the caller
    return (v->offset + z.value.vmax) % size == 0;
  }
  if (v->storage_class != STATIC && v->storage_class != EXTERN) return false;
  // An object defined elsewhere is aligned by its type there.
  int64_t a = v->storage_class == EXTERN ? type_align(v->type) : var_align(v);
  return a % size == 0 && z.value.vmax % size == 0;
}

bool combines(const IC *a, const IC *b) {
  if (!b || !constant_store(a) || !constant_store(b)) return false;
  if ((a->optype & NQ) != (b->optype & NQ) || a->z.var != b->z.var) return false;
  int64_t s = a->q2.value.vmax;
  if (b->z.value.vmax != a->z.value.vmax + s || !wider_code(a->optype & NQ)) return false;
  return aligned(a->z, 2 * s);
}

}  // namespace

void combine_constant_stores() {
  if (debug_flags & DEBUG_OPT) {
    for (int c : {CHAR, SHORT})
      if (int w = wider_code(c)) printf("possible combine type %s=>%s\n", type_name(c), type_name(w));
  }
  for (IC *ic = first_ic; ic;) {
    IC *n = ic->next;
    if (!combines(ic, n)) {
      ic = n;
      continue;
    }
    if (debug_flags & DEBUG_OPT) {
      printf("combine const assignment:\n");
      print_ic(stdout, ic);
      print_ic(stdout, n);
    }
    int code = ic->optype & NQ, wide = wider_code(code);
    int64_t s = ic->q2.value.vmax;
    uint64_t mask = (uint64_t{1} << (8 * s)) - 1;
    uint64_t hi = static_cast<uint64_t>(const_int_bits(&ic->q1.value, ic->optype & NU)) & mask;
    uint64_t lo = static_cast<uint64_t>(const_int_bits(&n->q1.value, n->optype & NU)) & mask;
    int type = wide | UNSIGNED;
    int_to_const(&ic->q1.value, type, static_cast<int64_t>((hi << (8 * s)) | lo));
    ic->optype = type;
    ic->optype2 = 0;
    ic->q2.value.vmax = 2 * s;
    remove_ic(n);
    if (debug_flags & DEBUG_OPT) {
      printf("to:\n");
      print_ic(stdout, ic);
    }
    if (ic->prev) ic = ic->prev;
  }
}
