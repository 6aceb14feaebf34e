// Types: chains of small records, their copies, comparison, layout and
// printing. Basic sizes and alignments come from the target's tables;
// everything here derives the sizes of arrays, structures, unions and
// vectors from them. A chain is owned by its holder and released whole.
#include <algorithm>
#include <vector>
#include <cstring>

#include "machines/jrisc/machine.h"
#include "supp_internal.h"

namespace {

// Types are chains linked through `next`, walked here from the outermost level inwards. Sizing is
// mutually recursive: type_size hands structs and unions to struct_size and union_size, which call
// it back for each member and use type_align to round the total. Member lists are shared between
// chains, so copying and releasing a chain leave them alone, and comparison goes by their address.
// vla_size_code differs from the other size functions: it appends ICs that compute the size when
// the compiled program runs.
constexpr long DEBUG_FREETYP = 8;

// Indexed by type code, so the order must follow TypeCode; entry 0 covers a record whose code was
// never set.
const char *const type_names[MAX_TYPE + 1] = {
    "strange", "char",    "short", "int",   "long", "long long", "float",    "double", "long double",
    "void",    "pointer", "array", "struct", "union", "enum",    "function", "bool",   "vector",
};

bool is_derived(int flags) {
  int c = flags & NQ;
  return c == POINTER || c == ARRAY || c == FUNCTION || is_vector_code(flags);
}

bool is_aggregate(int flags) {
  int c = flags & NQ;
  return c == STRUCT || c == UNION;
}

}  // namespace

const char *type_name(int flags) {
  // The individual vector codes (18 to 113) lie above MAX_TYPE and also give "strange", so
  // print_chain has to catch vectors before it asks for a name.
  int c = flags & NQ;
  if (c < 0 || c > MAX_TYPE) return "strange";
  return type_names[c];
}

Type *new_type() { return static_cast<Type *>(memset(alloc_or_die(sizeof(Type)), 0, sizeof(Type))); }

Type *new_type(int flags, Type *next) {
  Type *t = new_type();
  t->flags = flags;
  t->next = next;
  return t;
}

Type *copy_type(const Type *t) {
  if (!t) return nullptr;
  Type *copy = new_type();
  *copy = *t;
  // The record assignment has just copied the pointer to the source's text. Without a copy of its
  // own, both chains would release the same block in freetyp.
  copy->attr = copy_string(t->attr);
  copy->next = copy_type(t->next);
  return copy;
}

// A record that has a successor although its code allows none marks the chain as malformed. The
// walk still releases everything and reports the error once, at the end.
void freetyp(Type *t) {
  bool bad = false;
  while (t) {
    if (debug_flags & DEBUG_FREETYP) {
      printf("freetyp: ");
      print_type(stdout, t);
      printf("\n");
    }
    // Must be read before release_block gives the record back.
    Type *next = t->next;
    if (next && !is_derived(t->flags)) bad = true;
    release_field(t->attr);
    release_block(t);
    t = next;
  }
  if (bad) ierror("supp");
}

// ---------------------------------------------------------------------------
// Vectors

int make_vector_type(int element_flags, int count) {
  int base;
  switch (element_flags & NQ) {
    case BOOL: base = VECTOR_BOOL; break;
    case CHAR: base = VECTOR_CHAR; break;
    case SHORT: base = VECTOR_SHORT; break;
    case INT: base = VECTOR_INT; break;
    case LONG: base = VECTOR_LONG; break;
    case FLOAT: base = VECTOR_FLOAT; break;
    default: ierror("supp"); return 0;
  }
  if (count != 2 && count != 3 && count != 4 && count != 8 && count != 16) {
    ierror("supp");
    return 0;
  }
  // Each element type owns 16 consecutive codes, one per count. INT with count 4 gives 66 + 4 - 1
  // = 69, and qualifiers such as UNSIGNED stay in the upper bits.
  return (element_flags & ~NQ) | (base + count - 1);
}

int vector_element(int flags) {
  static const int elements[] = {BOOL, CHAR, SHORT, INT, LONG, FLOAT};
  if (!is_vector_code(flags)) {
    ierror("supp");
    return 0;
  }
  // Inverts make_vector_type: for code 69, (69 - 18) / 16 = 3 selects INT. The table order must
  // match the order of the VECTOR_ bases.
  return (flags & ~NQ) | elements[((flags & NQ) - VECTOR_BOOL) / 16];
}

// For code 69, (69 - 18) % 16 + 1 = 4. The caller must pass a vector code, as nothing is checked
// here.
int vector_count(int flags) { return ((flags & NQ) - VECTOR_BOOL) % 16 + 1; }

namespace {

// Elements a vector occupies: 3-element vectors take the room of 4.
int vector_slots(int flags) {
  int n = vector_count(flags);
  return n == 3 ? 4 : n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Size and alignment

bool is_vla(const Type *t) {
  // Only the leading run of array levels counts, so a pointer to a run-time array is not itself
  // one; is_variably_modified looks through pointers as well.
  for (; t && (t->flags & NQ) == ARRAY; t = t->next)
    if (t->vla_dim) return true;
  return false;
}

bool is_variably_modified(const Type *t) {
  for (; t; t = t->next) {
    int c = t->flags & NQ;
    if (c == ARRAY && t->vla_dim) return true;
    if (c != ARRAY && c != POINTER) return false;
  }
  return false;
}

namespace {

// The aggregates being sized: after an error a struct or union can end up
// containing itself, which has no size (0) instead of endless recursion.
std::vector<const StructDecl *> sizing;

struct Sizing {
  bool cycle;
  explicit Sizing(const StructDecl *d)
      : cycle(std::find(sizing.begin(), sizing.end(), d) != sizing.end()) {
    // A declaration already on the stack is not pushed again, and the destructor then pops
    // nothing. Pushes and pops therefore stay paired through nested sizing.
    if (!cycle) sizing.push_back(d);
  }
  ~Sizing() {
    if (!cycle) sizing.pop_back();
  }
};

int64_t struct_size(const Type *t) {
  const StructDecl *d = t->members;
  if (!d || !d->members) return 0;
  Sizing guard(d);
  if (guard.cycle) return 0;
  int64_t offset = 0;
  for (int i = 0; i < d->count;) {
    const StructMember *m = &d->members[i];
    if (m->align == 0) {
      print_type(stderr, m->type);
      ierror("supp");
    }
    // Padding goes in front of the member: with sizes and alignments of 1 and 4, a char followed
    // by an int puts the int at 4 and the struct ends at 8.
    offset = round_up(offset, m->align);
    int64_t unit = type_size(m->type);
    // A positive bit offset means the bit-field shares the unit opened by an earlier member. The
    // group takes up the size of its largest type once; offset 0 or -1 starts a new unit.
    for (i++; i < d->count && d->members[i].bit_offset > 0; i++) {
      int64_t s = type_size(d->members[i].type);
      if (s > unit) unit = s;
    }
    offset += unit;
  }
  return round_up(offset, type_align(t));
}

int64_t union_size(const Type *t) {
  const StructDecl *d = t->members;
  if (!d || !d->members || d->count == 0) return 0;
  Sizing guard(d);
  if (guard.cycle) return 0;
  int64_t largest = 0;
  for (int i = 0; i < d->count; i++) {
    int64_t s = type_size(d->members[i].type);
    // One member without a size leaves the whole union without one, whereas struct_size simply
    // adds 0 for such a member.
    if (s == 0) return 0;
    if (s > largest) largest = s;
  }
  return round_up(largest, type_align(t));
}

}  // namespace

int64_t type_size(const Type *t) {
  if (!t) return 0;
  int c = t->flags & NQ;
  // Has to come before the MAX_TYPE test, which would give 0 for every vector code. A 3-element
  // FLOAT vector takes four float sizes.
  if (is_vector_code(t->flags)) return vector_slots(t->flags) * type_sizes[vector_element(t->flags) & NQ];
  if (c > MAX_TYPE) return 0;
  switch (c) {
    case ARRAY:
      // An array with a run-time dimension at any of its array levels counts as a pointer here;
      // its real byte count comes from vla_size_code.
      if (is_vla(t)) return type_sizes[POINTER];
      return round_up(t->size * type_size(t->next), type_aligns[ARRAY]);
    case STRUCT: return struct_size(t);
    case UNION: return union_size(t);
    default: return type_sizes[c];
  }
}

int64_t type_align(const Type *t) {
  if (!t) return 1;
  int c = t->flags & NQ;
  // A vector is aligned to its full size, so a 3-element one is aligned like a 4-element one.
  if (is_vector_code(t->flags)) return type_size(t);
  if (c > MAX_TYPE) return 1;
  if (c == ARRAY) {
    // Skips all dimensions at once: an array of arrays is aligned as its innermost element, but
    // never below the table's ARRAY entry.
    const Type *e = t;
    while (e && (e->flags & NQ) == ARRAY) e = e->next;
    int64_t inner = type_align(e);
    return inner > type_aligns[ARRAY] ? inner : type_aligns[ARRAY];
  }
  if (!is_aggregate(c)) return type_aligns[c];
  if (!t->members) {
    ierror("supp");
    return 1;
  }
  // Starts from the table's minimum and is raised by the alignments stored in the members. Member
  // types are not visited, so a struct that contains itself needs no guard here.
  int64_t align = type_aligns[c];
  for (int i = 0; t->members->members && i < t->members->count; i++)
    if (t->members->members[i].align > align) align = t->members->members[i].align;
  return align;
}

int64_t var_align(const Var *v) {
  int64_t a = type_align(v->type);
  return v->align > a ? v->align : a;
}

// ---------------------------------------------------------------------------
// Members

namespace {

bool is_anonymous_aggregate(const StructMember *m) {
  return (!m->name || !*m->name) && m->type && is_aggregate(m->type->flags) && m->type->members;
}

// Offset of `name` in `d`, searching anonymous members too; false if absent.
bool find_member_offset(const StructDecl *d, const char *name, int64_t *offset);

// Writes `*offset` only on success. A hit inside an anonymous member adds that member's own
// position to the inner offset.
bool find_in_member(const StructMember *m, int64_t placed, const char *name, int64_t *offset) {
  if (m->name && strcmp(m->name, name) == 0) {
    *offset = placed;
    return true;
  }
  if (!is_anonymous_aggregate(m)) return false;
  int64_t inner;
  if (!find_member_offset(m->type->members, name, &inner)) return false;
  *offset = placed + inner;
  return true;
}

// Repeats the placement rules of struct_size, including shared bit-field units, so the two must
// change together. A bit-field gets the offset of the unit it lies in.
bool find_member_offset(const StructDecl *d, const char *name, int64_t *offset) {
  if (!d || !d->members) return false;
  bool is_union = d->kind == UNION;
  int64_t running = 0;
  for (int i = 0; i < d->count;) {
    const StructMember *m = &d->members[i];
    int64_t placed = is_union ? 0 : round_up(running, m->align);
    int64_t unit = type_size(m->type);
    if (find_in_member(m, placed, name, offset)) return true;
    for (i++; i < d->count && d->members[i].bit_offset > 0; i++) {
      if (find_in_member(&d->members[i], placed, name, offset)) return true;
      int64_t s = type_size(d->members[i].type);
      if (s > unit) unit = s;
    }
    running = placed + unit;
  }
  return false;
}

}  // namespace

int64_t member_offset(const StructDecl *decl, const char *name) {
  int64_t offset = 0;
  if (find_member_offset(decl, name, &offset)) return offset;
  // The 0 returned after this report is also the valid offset of a first member, so the result
  // alone does not tell the caller that the name was absent.
  report(23, name);
  return 0;
}

// Descends through array elements and first members until it meets something else, and returns
// those flags with their qualifiers. An array of structs starting with a char gives CHAR; an
// aggregate without members gives 0.
int first_scalar(const Type *t) {
  while (t) {
    int c = t->flags & NQ;
    if (c == ARRAY) {
      t = t->next;
    } else if (is_aggregate(c)) {
      if (!t->members || !t->members->members || t->members->count == 0) return 0;
      t = t->members->members[0].type;
    } else {
      return t->flags;
    }
  }
  return 0;
}

bool is_const_type(const Type *t) {
  for (; t; t = t->next) {
    if (t->flags & (CONST | STRING_CONST)) return true;
    // Only array levels pass the question on to their element. A pointer to const data is
    // therefore not const itself.
    if ((t->flags & NQ) != ARRAY) return false;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Comparison

bool is_prototyped(const Type *function) {
  return function && function->members && function->members->count > 0;
}

namespace {

bool params_equal(const StructDecl *a, const StructDecl *b) {
  // An absent or empty parameter list is compatible with any other.
  if (!a || !b || a->count == 0 || b->count == 0) return true;
  if (a->count != b->count) return false;
  for (int i = 0; i < a->count; i++)
    if (!types_equal(a->members[i].type, b->members[i].type, false)) return false;
  return true;
}

}  // namespace

bool types_equal(const Type *a, const Type *b, bool qualified) {
  // 0x7FF covers the code, UNSIGNED, CONST and VOLATILE. RESTRICT and the higher bits are ignored
  // in both modes.
  int mask = qualified ? 0x7FF : NU;
  for (; a && b; a = a->next, b = b->next) {
    if ((a->flags & mask) != (b->flags & mask)) return false;
    int c = a->flags & NQ;
    // Aggregates match only if they share the same declaration record. Two structs with identical
    // members differ, and self-referring structs cause no recursion.
    if (is_aggregate(c) && a->members != b->members) return false;
    if (c == ENUM && a->members != b->members) return false;
    if (c == FUNCTION && !params_equal(a->members, b->members)) return false;
    // Size 0 means unknown and matches any size.
    if (c == ARRAY && a->size && b->size && a->size != b->size) return false;
  }
  // Both chains must end together, or one type has levels the other lacks.
  return !a && !b;
}

// ---------------------------------------------------------------------------
// Printing

namespace {

void print_chain(FILE *f, const Type *t, int depth);

void print_members(FILE *f, const StructDecl *d, int depth) {
  if (!d || !d->members) return;
  for (int i = 0; i < d->count; i++) {
    fprintf(f, " %d.:", i);
    // Once the depth is used up only member numbers are printed, which ends the recursion for a
    // struct that points to itself.
    if (depth <= 0) continue;
    const StructMember *m = &d->members[i];
    if (m->name && *m->name) fprintf(f, " ident: %s; ", m->name);
    print_chain(f, m->type, depth - 1);
  }
}

void print_qualifiers(FILE *f, const Type *t) {
  if (t->flags & CONST) fprintf(f, "const ");
  if (t->flags & STRING_CONST) fprintf(f, "string-const ");
  if (t->flags & VOLATILE) fprintf(f, "volatile ");
  if (t->flags & BOOL_QUAL) fprintf(f, "bool ");
  if (t->flags & UNSIGNED) fprintf(f, "unsigned ");
  if (t->attr) fprintf(f, "attr(%s) ", t->attr);
  if (t->reg > 0 && t->reg <= MAXR) fprintf(f, "reg(%s) ", reg_names[t->reg]);
}

void print_chain(FILE *f, const Type *t, int depth) {
  for (;;) {
    if (!t) {
      fprintf(f, "empty type ");
      return;
    }
    print_qualifiers(f, t);
    int c = t->flags & NQ;
    if (is_vector_code(t->flags)) {
      fprintf(f, "vector [size %ld] of %s", static_cast<long>(t->size), type_name(vector_element(t->flags)));
      return;
    }
    switch (c) {
      case FUNCTION:
        fprintf(f, "%s with parameters (", type_name(c));
        print_members(f, t->members, depth);
        fprintf(f, ") returning ");
        break;
      case STRUCT:
      case UNION:
        fprintf(f, "%s with components {", type_name(c));
        print_members(f, t->members, depth);
        fprintf(f, "} ");
        return;
      case POINTER: fprintf(f, "%s to ", type_name(c)); break;
      case ARRAY: fprintf(f, "%s [size %ld] of ", type_name(c), static_cast<long>(t->size)); break;
      default: fprintf(f, "%s", type_name(c)); return;
    }
    t = t->next;
  }
}

}  // namespace

// Depth 2 describes the members and the members of those; one level further down only numbers
// appear.
void print_type(FILE *f, const Type *t) { print_chain(f, t, 2); }

// ---------------------------------------------------------------------------
// Run-time size of a variable-length array

namespace {

Operand var_operand(Var *v) {
  Operand o{};
  o.flags = VAROBJ;
  o.var = v;
  return o;
}

void append_size_ic(int code, Var *tmp, const Operand &q1, const Operand *q2) {
  IC *ic = new_ic();
  ic->code = code;
  ic->optype = UNSIGNED | INT;
  ic->q1 = q1;
  if (q2) ic->q2 = *q2;
  else ic->q2.value.vmax = type_sizes[INT];  // an ASSIGN's size
  ic->z = var_operand(tmp);
  // Must stay last, because add_ic may merge or drop the IC.
  add_ic(ic);
}

}  // namespace

// The dimension variables are multiplied in order; the constant dimensions
// and the element size are folded into one factor, multiplied last.
Var *vla_size_code(const Type *t) {
  Var *tmp = add_tmp_var(new_type(UNSIGNED | INT));
  // The factor is kept in 32 unsigned bits, so larger products wrap.
  uint32_t constant = 1;
  Operand acc{};  // the product so far; none before the first dimension variable
  for (; t && (t->flags & NQ) == ARRAY; t = t->next) {
    if (!t->vla_dim) {
      constant *= static_cast<uint32_t>(t->size);
      continue;
    }
    Operand dim = var_operand(t->vla_dim);
    if (acc.flags) {
      append_size_ic(MULT, tmp, acc, &dim);
      acc = var_operand(tmp);
    } else {
      // The first dimension variable is only remembered; no IC is needed until there is a second
      // factor.
      acc = dim;
    }
  }
  constant *= static_cast<uint32_t>(type_size(t));
  Operand c{};
  c.flags = CONSTOBJ;
  c.value.vuint = constant;
  // With 4-byte ints, `int a[n][3][m]` yields tmp = n * m, then tmp = tmp * 12. For `char a[n]`
  // with 1-byte chars the factor is 1 and n is just assigned to tmp. If tmp already holds the
  // product and the factor is 1, nothing more is appended.
  if (!acc.flags)
    append_size_ic(ASSIGN, tmp, c, nullptr);
  else if (constant != 1)
    append_size_ic(MULT, tmp, acc, &c);
  else if (acc.var != tmp)
    append_size_ic(ASSIGN, tmp, acc, nullptr);
  return tmp;
}
