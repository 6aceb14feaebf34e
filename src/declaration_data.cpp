// Static data: gen_var writes the static and external objects of a scope when
// its level is left (section, alignment and label from the target, then the
// initializer or reserved space); gen_clist turns one initializer list into
// data directives, filling every part the list does not mention with zeros
// and packing bit-fields into their storage units from the most significant
// bit. Also the address constants static initializers may hold and the
// reading of single bytes out of an initializer.
#include "declaration_data.h"

#include <algorithm>
#include <vector>

#include "machines/jrisc/machine.h"
#include "main.h"
#include "parse_expr.h"
#include "type_expr.h"

namespace {

constexpr long DEBUG_TRACE = 1;

int code(const Type *t) { return t->flags & NQ; }
bool is_function(const Var *v) { return v->type && code(v->type) == FUNCTION; }
int64_t pointer_size() { return type_sizes[POINTER]; }

// --- Address constants --------------------------------------------------------

bool location(const ExprNode *n, StaticAddress &a);

bool integer_operand(const ExprNode *n, int64_t &value) {
  int k = node_kind(n);
  if (k != CONSTANT && k != PCONSTANT) return false;
  value = const_as_int(n->value, n->type->flags);
  return true;
}

// The value of a pointer-valued expression: an object's address plus offset.
bool address(const ExprNode *n, StaticAddress &a) {
  if (!n || !n->type) return false;
  switch (node_kind(n)) {
    case ADDRESS: case ADDRESS_ARRAY: case ADDRESS_STRUCT:
      return location(n->left, a);
    case CAST:
      return is_scalar_code(n->type->flags) && type_size(n->type) == pointer_size() &&
             address(n->left, a);
    case ADD: case SUB: {
      int64_t c;
      if (!integer_operand(n->right, c) || !address(n->left, a)) return false;
      a.offset += node_kind(n) == ADD ? c : -c;
      return true;
    }
  }
  return false;
}

int64_t member_position(const Type *s, const ExprNode *member) {
  if (!s || !s->members || !member || !member->identifier) return -1;
  return member_offset(s->members, member->identifier);
}

// The place of an lvalue: a static or external object, a string literal or
// a file-scope compound literal plus the offset folded into it.
bool location(const ExprNode *n, StaticAddress &a) {
  if (!n) return false;
  switch (node_kind(n)) {
    case IDENTIFIER: {
      Var *v = n->var;
      if (!v || (v->storage_class != STATIC && v->storage_class != EXTERN)) return false;
      a.var = v;
      a.offset += const_as_int(n->value, MAX_INT);
      return true;
    }
    case STRING:
      a.string = n;
      a.offset += const_as_int(n->value, MAX_INT);
      return true;
    case COMPOUND_LITERAL:  // at file scope: its anonymous static object
      if (!n->var) return false;
      a.var = n->var;
      return true;
    case FIRSTELEMENT:
      return location(n->left, a);
    case DEREF:
      return address(n->left, a);
    case DEREF_STRUCT: case DEREF_STRUCT_PTR: {
      const Type *lt = n->left ? n->left->type : nullptr;
      if (!lt) return false;
      bool via_pointer = code(lt) == POINTER;
      int64_t m = member_position(via_pointer ? lt->next : lt, n->right);
      if (m < 0 || !(via_pointer ? address(n->left, a) : location(n->left, a))) return false;
      a.offset += m;
      return true;
    }
  }
  return false;
}

// --- Writing one object -----------------------------------------------------------

// A string literal whose address an object holds: written after the object.
struct PendingString {
  long label;
  const ExprNode *string;
};

// The output of one gen_clist call.
struct Writer {
  FILE *f;
  std::vector<PendingString> strings;
};

// An anonymous static object standing for a string literal.
Var string_object(long label, const ExprNode *s) {
  Var v{};
  v.storage_class = STATIC;
  v.identifier = empty_string;
  v.offset = label;
  v.flags = VAR_DEFINED;
  v.type = s->type;
  v.clist = s->chars;
  v.index = -1;
  return v;
}

void write_address(Writer &w, int type, const ExprNode *tree) {
  StaticAddress a;
  const Operand &lowered = tree->result_operand;
  if ((lowered.flags & (VAROBJ | VARADR)) == (VAROBJ | VARADR)) {
    a.var = lowered.var;
    a.offset = lowered.value.vmax;
  } else if (!static_address(tree, &a)) {
    ierror("data");
    return;
  }
  Operand o{};
  o.flags = VAROBJ | VARADR;
  o.value.vmax = a.offset;
  Var string_var{};
  if (a.string) {
    long label = ++label_counter;
    w.strings.push_back({label, a.string});
    string_var = string_object(label, a.string);
    a.var = &string_var;
  }
  o.var = a.var;
  gen_dc_address(w.f, type, &o);
}

void write_object(Writer &w, const Type *t, const ConstList *init);

// A scalar: a constant, an address constant, or zeros when not initialized
// (or initialized by an expression only code can evaluate).
void write_scalar(Writer &w, const Type *t, const ConstList *leaf) {
  if (!leaf || leaf->index < 0) {
    gen_ds(w.f, type_size(t), t);
    return;
  }
  if (leaf->tree)
    write_address(w, t->flags, leaf->tree);
  else
    gen_dc_value(w.f, t->flags, &leaf->value);
}

// Elements in index order; gaps and the rest after the last are zeros. An
// array without size here is a flexible member: it has no room.
void write_array(Writer &w, const Type *t, const ConstList *list) {
  if (t->size == 0) return;
  int64_t element = type_size(t->next);
  int64_t written = 0;
  for (const ConstList *e = list; e; e = e->next) {
    if (e->index < 0 || e->index >= t->size) continue;
    gen_ds(w.f, e->index * element - written, t->next);
    write_object(w, t->next, e->sub);
    written = (e->index + 1) * element;
  }
  gen_ds(w.f, type_size(t) - written, t);
}

// The element of a struct's list for member `index` (the list is sorted).
const ConstList *member_element(const ConstList *&cursor, int index) {
  while (cursor && cursor->index < index) cursor = cursor->next;
  return cursor && cursor->index == index ? cursor : nullptr;
}

// The members [first, end) that share the storage unit `first` starts.
int unit_end(const StructDecl *d, int first) {
  int end = first + 1;
  while (end < d->count && d->members[end].bit_offset > 0) end++;
  return end;
}

int64_t unit_size(const StructDecl *d, int first, int end) {
  int64_t size = 0;
  for (int i = first; i < end; i++) size = std::max(size, type_size(d->members[i].type));
  return size;
}

// The initialized fields of a unit or-ed into one value, each at its place
// counted from the unit's most significant bit. `given` tells whether any
// field was initialized, `unknown` whether one holds an expression.
struct UnitValue {
  uint64_t value = 0;
  bool given = false, unknown = false;
};

UnitValue bitfield_unit(const StructDecl *d, int first, int end, const ConstList *&cursor,
                        int64_t unit_bits) {
  UnitValue u;
  for (int i = first; i < end; i++) {
    const StructMember &m = d->members[i];
    const ConstList *e = member_element(cursor, i);
    if (!e || !e->sub || m.bit_width <= 0) continue;
    if (e->sub->tree || e->sub->index < 0) {
      u.unknown = true;
      continue;
    }
    int64_t shift = unit_bits - m.bit_offset - m.bit_width;
    if (shift < 0 || m.bit_width >= 64) continue;  // the layout never makes these
    uint64_t mask = (uint64_t{1} << m.bit_width) - 1;
    uint64_t bits = (uint64_t)const_int_bits(&e->sub->value, m.type->flags) & mask;
    u.value |= bits << shift;
    u.given = true;
  }
  return u;
}

// The type a unit is written as: its widest field.
const Type *unit_type(const StructDecl *d, int first, int end, int64_t size) {
  const Type *unit = d->members[first].type;
  for (int i = first; i < end; i++)
    if (type_size(d->members[i].type) == size) unit = d->members[i].type;
  return unit;
}

void write_bitfields(Writer &w, const StructDecl *d, int first, int end,
                     const ConstList *&cursor, int64_t size) {
  const Type *unit = unit_type(d, first, end, size);
  UnitValue u = bitfield_unit(d, first, end, cursor, size * char_bit);
  if (!u.given) {
    gen_ds(w.f, size, unit);
    return;
  }
  ConstValue c{};
  int_to_const(&c, unit->flags & NU, (int64_t)u.value);
  gen_dc_value(w.f, unit->flags & NU, &c);
}

// The member the list names; a bit-field member is a unit of its own type
// with the field at the top, where reads take it.
void write_union(Writer &w, const Type *t, const ConstList *list) {
  int64_t written = 0;
  const StructDecl *d = t->members;
  if (list && list->index >= 0 && d && list->index < d->count) {
    int i = list->index;
    const Type *mt = d->members[i].type;
    if (d->members[i].bit_width >= 0) {
      const ConstList *cursor = list;
      write_bitfields(w, d, i, i + 1, cursor, type_size(mt));
    } else {
      write_object(w, mt, list->sub);
    }
    written = type_size(mt);
  }
  gen_ds(w.f, type_size(t) - written, t);
}

// Members in order, each unit at its alignment; padding and members the
// list does not mention are zeros.
void write_struct(Writer &w, const Type *t, const ConstList *list) {
  const StructDecl *d = t->members;
  if (!d) ierror("data");
  int64_t written = 0;
  const ConstList *cursor = list;
  for (int i = 0; i < d->count;) {
    const StructMember &m = d->members[i];
    int end = unit_end(d, i);
    int64_t align = m.align > 0 ? m.align : 1;
    int64_t place = (written + align - 1) / align * align;
    gen_ds(w.f, place - written, t);
    int64_t size = unit_size(d, i, end);
    if (m.bit_width >= 0) {
      write_bitfields(w, d, i, end, cursor, size);
    } else {
      const ConstList *e = member_element(cursor, i);
      write_object(w, m.type, e ? e->sub : nullptr);
    }
    written = place + size;
    i = end;
  }
  gen_ds(w.f, type_size(t) - written, t);
}

void write_object(Writer &w, const Type *t, const ConstList *init) {
  if (!t) ierror("data");
  bool aggregate = code(t) == ARRAY || code(t) == STRUCT || code(t) == UNION;
  // A struct value given by an expression: only code can copy it.
  if (aggregate && init && init->index == -2) {
    gen_ds(w.f, type_size(t), t);
    return;
  }
  switch (code(t)) {
    case ARRAY: write_array(w, t, init); return;
    case STRUCT: write_struct(w, t, init); return;
    case UNION: write_union(w, t, init); return;
  }
  write_scalar(w, t, init);
}

// --- The objects of a scope -------------------------------------------------------

// An external object or function whose address only a static initializer
// holds still needs its linkage line.
constexpr uint64_t EXTERN_USED = VAR_READ | VAR_WRITTEN | VAR_ADDRESS_TAKEN;

bool is_candidate(const Var *v) {
  if (v->flags & VAR_NEEDS_ONLY) return false;  // written at the end
  if (whole_program && !(v->flags & VAR_REFERENCED)) return false;
  if (v->storage_class == EXTERN)
    return v->flags & (EXTERN_USED | VAR_DEFINED | VAR_TENTATIVE);
  // A static local only a static initializer points to is used as well.
  if (v->storage_class == STATIC) return v->nesting == 0 || (v->flags & EXTERN_USED);
  return false;
}

// Constant initialized objects first, then the other initialized ones, then
// the ones without initializer.
int round_of(const Var *v) {
  if (!v->clist) return 3;
  return is_const_type(v->type) ? 1 : 2;
}

int64_t alignment_of(const Var *v) {
  if (is_function(v)) return 1;
  int64_t a = var_align(v);
  return a < 1 ? 1 : a > max_align ? max_align : a;
}

void write_definition(Var *v) {
  gen_var_head(out, v);
  if (is_function(v)) return;
  if (v->clist)
    gen_clist(out, v->type, v->clist);
  else if (!is_complete_type(v->type))
    report(202, v->identifier);
  else
    gen_ds(out, type_size(v->type), v->type);
  v->flags |= VAR_EMITTED;
}

void write_var(Var *v) {
  if (debug_flags & DEBUG_TRACE) printf("gen_var(): %s\n", v->identifier);
  if (v->flags & (VAR_DEFINED | VAR_TENTATIVE)) {
    write_definition(v);
    return;
  }
  if (v->storage_class == STATIC) report(127, v->identifier);
  gen_var_head(out, v);
}

// One walk over the list: objects of alignment `align` (0: all).
void walk(Var *list, int64_t align) {
  for (int round = 1; round <= 3; round++)
    for (Var *v = list; v; v = v->next) {
      if ((v->flags & VAR_EMITTED) && !is_function(v)) continue;
      if (!is_candidate(v) || round_of(v) != round) continue;
      if (align && alignment_of(v) != align) continue;
      write_var(v);
    }
}

}  // namespace

bool static_address(const ExprNode *n, StaticAddress *result) {
  StaticAddress a;
  if (!address(n, a)) return false;
  if (result) *result = a;
  return true;
}

void gen_clist(FILE *f, const Type *t, const ConstList *init) {
  Writer w{f, {}};
  write_object(w, t, init);
  // The literals an object points to follow it; they may point nowhere else.
  for (size_t i = 0; i < w.strings.size(); i++) {
    Var s = string_object(w.strings[i].label, w.strings[i].string);
    gen_var_head(f, &s);
    write_object(w, s.type, s.clist);
  }
}

void gen_var(Var *list) {
  if (errors) return;
  if (opt_size)
    for (int64_t a = max_align; a >= 1; a--) walk(list, a);
  else
    walk(list, 0);
  for (Var *v = list; v; v = v->next)
    if (v->flags & VAR_NEEDS_ONLY) gen_var_head(out, v);
}

void gen_initialized_now(Var *v) {
  bool automatic = v->storage_class == AUTO || v->storage_class == REGISTER;
  if (automatic || !v->clist) return;
  if (!noasm && !errors) write_definition(v);
  free_clist(v->clist);
  v->clist = nullptr;
}

void data_start_unit() { scope_hooks.gen_var = gen_var; }

bool init_by_static_copy(const Type *t, const InitStats &stats) {
  int64_t size = type_size(t);
  if (size <= clist_copy_stack) return false;
  int64_t non_constant = stats.non_constant_bytes;
  return !(non_constant > 0 && size / non_constant < 3);
}

// --- Reading bytes back ---------------------------------------------------------------

namespace {

constexpr int UNKNOWN = -1;

int byte_of(uint64_t value, int64_t size, int64_t offset) {
  int shift = (int)((size - offset - 1) * char_bit);
  uint64_t mask = char_bit >= 64 ? ~uint64_t{0} : (uint64_t{1} << char_bit) - 1;
  return shift >= 64 ? 0 : (int)((value >> shift) & mask);
}

int scalar_byte(const Type *t, const ConstList *leaf, int64_t offset) {
  if (leaf->index < 0 || leaf->tree || !is_integer_code(t->flags)) return UNKNOWN;
  int64_t size = type_size(t);
  if (offset >= size) return UNKNOWN;
  return byte_of((uint64_t)const_int_bits(&leaf->value, t->flags & NU), size, offset);
}

// Where `offset` falls in a struct: the member (or unit) holding it and
// the offset inside; none inside padding.
struct Hit {
  int first = -1, end = -1;
  int64_t inside = 0, size = 0;
};

Hit struct_hit(const StructDecl *d, int64_t offset) {
  int64_t running = 0;
  for (int i = 0; i < d->count;) {
    const StructMember &m = d->members[i];
    int end = unit_end(d, i);
    int64_t align = m.align > 0 ? m.align : 1;
    int64_t place = (running + align - 1) / align * align;
    int64_t size = unit_size(d, i, end);
    if (offset < place) return {};
    if (offset < place + size) return {i, end, offset - place, size};
    running = place + size;
    i = end;
  }
  return {};
}

}  // namespace

int clist_byte(const Type *t, const ConstList *init, int64_t offset) {
  if (offset < 0) ierror("data");
  while (t && init) {
    switch (code(t)) {
      case ARRAY: {
        int64_t s = type_size(t->next);
        if (s <= 0) return 0;
        const ConstList *e = init;
        while (e && e->index < offset / s) e = e->next;
        if (!e || e->index > offset / s) return 0;
        offset %= s;
        t = t->next;
        init = e->sub;
        continue;
      }
      case UNION: {
        if (init->tree || !t->members || init->index < 0) return UNKNOWN;
        if (init->index >= t->members->count) ierror("data");
        const StructMember &m = t->members->members[init->index];
        if (m.bit_width >= 0) {
          int64_t size = type_size(m.type);
          if (offset >= size) return 0;
          const ConstList *cursor = init;
          UnitValue u = bitfield_unit(t->members, init->index, init->index + 1, cursor, size * char_bit);
          return u.unknown ? UNKNOWN : byte_of(u.value, size, offset);
        }
        t = m.type;
        init = init->sub;
        continue;
      }
      case STRUCT: {
        if (init->tree || init->index < 0 || !t->members) return UNKNOWN;
        const StructDecl *d = t->members;
        Hit h = struct_hit(d, offset);
        if (h.first < 0) return 0;
        const ConstList *cursor = init;
        if (d->members[h.first].bit_width >= 0) {
          UnitValue u = bitfield_unit(d, h.first, h.end, cursor, h.size * char_bit);
          return u.unknown ? UNKNOWN : byte_of(u.value, h.size, h.inside);
        }
        const ConstList *e = member_element(cursor, h.first);
        if (!e) return 0;
        t = d->members[h.first].type;
        init = e->sub;
        offset = h.inside;
        continue;
      }
    }
    return scalar_byte(t, init, offset);
  }
  return 0;
}

bool clist_integer(const Type *t, const ConstList *init, int64_t offset, int n, uint64_t *value) {
  uint64_t v = 0;
  for (int i = 0; i < n; i++) {
    int b = clist_byte(t, init, offset + i);
    if (b < 0) return false;
    v = (v << char_bit) | (uint64_t)b;
  }
  *value = v;
  return true;
}
