// Constant-copy replacement, tried by the driver when a pass changed
// nothing: a block copy whose source is a const object with an initializer
// (an automatic aggregate's initial value, a struct assigned from a const
// table) becomes stores of the constants themselves, when every byte it
// reads is a known constant and the number of stores is within the
// -clist-copy-stack (automatic destination), -clist-copy-static (static
// destination) and -clist-copy-pointer (through a pointer) limits.
//
// Store forms, the first the limits allow: words stored straight into the
// destination variable, words through a pointer stepped over it, then the
// same with bytes. Words need a destination aligned for them: a variable
// whose alignment and offset allow it, or an object reached through a
// pointer whose type the copy says is word-aligned. Bytes left over at the
// end are stored one by one. The values are the initializer's bytes in the
// target's big-endian order.
//
// Left alone: volatile sources or destinations (their accesses are the
// program's), absolute destinations.
//
// Reads: the graph and its ICs, the const objects' initializers.
// Changes: the IC list through the graph (insert_block_ic/delete_block_ic);
// adds pointer temporaries. Returns whether anything was replaced.
#include <cstdio>

#include "declaration_data.h"
#include "ic_internal.h"
#include "main.h"
#include "opt/opt.h"

namespace {


bool local_var(const Var *v) { return v->storage_class == AUTO || v->storage_class == REGISTER; }

// A constant object whose whole image the initializer gives.
bool constant_source(const IC *ic) {
  if (ic->code != ASSIGN || (ic->q1.flags & (VAROBJ | VARADR | DREFOBJ | REGOBJ)) != VAROBJ) return false;
  const Var *v = ic->q1.var;
  if (!v || !v->clist || !v->type || !is_const_type(v->type) || type_is_volatile(v->type)) return false;
  if (local_var(v)) return false;
  int c = ic->optype & NQ;
  return c == ARRAY || c == STRUCT || c == UNION || (c == CHAR && ic->q2.value.vmax != 1);
}

bool every_byte_known(const IC *ic, int64_t n) {
  const Var *v = ic->q1.var;
  int64_t from = ic->q1.value.vmax;
  if (from < 0 || from + n > type_size(v->type)) return false;
  for (int64_t i = 0; i < n; i++)
    if (clist_byte(v->type, v->clist, from + i) < 0) return false;
  return true;
}

enum class Dest { variable, pointer, other };

Dest destination(const Operand &z) {
  if ((z.flags & (VAROBJ | DREFOBJ | VARADR | REGOBJ)) == VAROBJ && z.var && !z.var->reg) return Dest::variable;
  if ((z.flags & (VAROBJ | DREFOBJ | CONSTOBJ | VARADR)) == (VAROBJ | DREFOBJ) && z.var) return Dest::pointer;
  return Dest::other;
}

// Whether word stores may go to z.
bool word_aligned(const IC *ic) {
  int64_t w = type_size_of(INT);
  const Operand &z = ic->z;
  if (destination(z) == Dest::pointer) return ic->optype2 % w == 0 && z.value.vmax % w == 0;
  const Var *v = z.var;
  if (local_var(v)) return v->offset >= 0 && type_align(v->type) % w == 0 && z.value.vmax % w == 0;
  return type_align(v->type) % w == 0 && z.value.vmax % w == 0;
}

// The limit on stores of form `direct` to z.
long limit(const IC *ic, bool direct) {
  Dest d = destination(ic->z);
  if (d == Dest::pointer) return direct ? -1 : clist_copy_pointer;
  if (!direct) return clist_copy_pointer;
  return local_var(ic->z.var) ? clist_copy_stack : clist_copy_static;
}

struct Form {
  int type;  // INT or CHAR
  bool direct;
};

bool choose(const IC *ic, int64_t n, Form &f) {
  if (destination(ic->z) == Dest::other) return false;
  bool words = word_aligned(ic);
  const Form order[] = {{INT, true}, {INT, false}, {CHAR, true}, {CHAR, false}};
  for (const Form &o : order) {
    if (o.type == INT && !words) continue;
    int64_t size = type_size_of(o.type);
    int64_t stores = n / size + (o.type == INT ? n % size : 0);
    if (stores <= limit(ic, o.direct)) {
      f = o;
      return true;
    }
  }
  return false;
}

IC *new_ic_like(const IC *like, int code) {
  IC *n = new_ic();
  n->code = code;
  n->line = like->line;
  n->file = like->file;
  return n;
}

// Replaces ic (in b) by its stores; returns the last IC inserted.
IC *replace(BasicBlock *b, IC *ic, int64_t n, Form f) {
  const Var *src = ic->q1.var;
  int64_t from = ic->q1.value.vmax;
  IC *pos = ic->prev;
  Operand ptr{};
  int pointer_type = 0;
  if (!f.direct) {
    // t = the destination's address.
    Type *pt = new_type(POINTER, new_type(f.type));
    pointer_type = POINTER;
    ptr.flags = VAROBJ | TEMPOBJ;
    ptr.var = add_tmp_var(pt);
    IC *a = new_ic_like(ic, ASSIGN);
    a->optype = POINTER;
    a->q2.value.vmax = type_size_of(POINTER);
    a->z = ptr;
    if (destination(ic->z) == Dest::pointer) {
      a->q1 = ic->z;
      a->q1.flags &= ~DREFOBJ;
      a->q1.dtype = 0;
      a->q1.value.vmax = 0;
      insert_block_ic(b, pos, a);
      pos = a;
      if (ic->z.value.vmax) {
        IC *s = new_ic_like(ic, ADDI2P);
        s->optype = INT;
        s->optype2 = POINTER;
        s->q1 = ptr;
        s->q2.flags = CONSTOBJ;
        int_to_const(&s->q2.value, INT, ic->z.value.vmax);
        s->z = ptr;
        insert_block_ic(b, pos, s);
        pos = s;
      }
    } else {
      a->q1 = ic->z;
      a->q1.flags = VAROBJ | VARADR;
      if (local_var(ic->z.var)) ic->z.var->flags |= VAR_ADDRESS_TAKEN;
      insert_block_ic(b, pos, a);
      pos = a;
    }
  }
  int type = f.type;
  for (int64_t sum = 0; sum < n;) {
    if (n - sum < type_size_of(type)) type = CHAR;
    int64_t size = type_size_of(type);
    IC *s = new_ic_like(ic, ASSIGN);
    s->optype = type | UNSIGNED;
    s->q2.value.vmax = size;
    s->q1.flags = CONSTOBJ;
    uint64_t bits = 0;
    if (!clist_integer(src->type, src->clist, from + sum, static_cast<int>(size), &bits)) ierror("opt");
    int_to_const(&s->q1.value, type | UNSIGNED, static_cast<int64_t>(bits));
    if (f.direct) {
      s->z = ic->z;
      s->z.value.vmax += sum;
    } else {
      s->z = ptr;
      s->z.flags |= DREFOBJ;
      s->z.dtype = pointer_type;
    }
    insert_block_ic(b, pos, s);
    pos = s;
    sum += size;
    if (!f.direct && sum < n) {
      IC *step = new_ic_like(ic, ADDI2P);
      step->optype = INT;
      step->optype2 = POINTER;
      step->q1 = ptr;
      step->q2.flags = CONSTOBJ;
      int_to_const(&step->q2.value, INT, size);
      step->z = ptr;
      insert_block_ic(b, pos, step);
      pos = step;
    }
  }
  delete_block_ic(b, ic);
  return pos;
}

bool volatile_copy(const IC *ic) {
  if ((ic->optype | ic->optype2) & VOLATILE) return true;
  if (operand_is_volatile(ic->z) || operand_is_volatile(ic->q1)) return true;
  return ic->z.var && destination(ic->z) == Dest::variable && type_is_volatile(ic->z.var->type);
}

}  // namespace

bool replace_const_memcpy(BasicBlock *first) {
  bool replaced = false;
  for (BasicBlock *b = first; b; b = b->next_block) {
    for (IC *ic = b->first; ic;) {
      IC *next = ic == b->last ? nullptr : ic->next;
      if (constant_source(ic) && !volatile_copy(ic)) {
        int64_t n = ic->q2.value.vmax;
        Form f{};
        if (n > 0 && choose(ic, n, f) && every_byte_known(ic, n)) {
          if (debug_flags & DEBUG_OPT) {
            printf("can replace const memcpy:\n");
            print_ic(stdout, ic);
            printf("will do it (typ=%d noptr=%d)\n", f.type, f.direct ? 1 : 0);
          }
          IC *last = replace(b, ic, n, f);
          next = last == b->last ? nullptr : last->next;
          replaced = true;
        }
      }
      ic = next;
    }
  }
  return replaced;
}
