// Initializers: brace lists with nesting, brace elision and C99 designators,
// string literals for character arrays, and scalar expressions, parsed into
// ConstList trees sorted by element index. Static objects need constants or
// address constants; automatic ones may keep expressions.
#include <cstring>
#include <string>

#include "declaration.h"
#include "declaration_data.h"
#include "main.h"
#include "parse_expr.h"
#include "tokens.h"
#include "type_expr.h"

ConstList *new_clist() { return new ConstList; }

void free_clist(ConstList *list) {
  while (list) {
    ConstList *next = list->next;
    free_clist(list->sub);
    free_expression(list->tree);
    delete list;
    list = next;
  }
}

int64_t clist_highest_index(const ConstList *list) {
  int64_t highest = -1;
  for (; list; list = list->next)
    if (list->index > highest) highest = list->index;
  return highest;
}

namespace {

int code(const Type *t) { return t->flags & NQ; }
bool is_aggregate(const Type *t) {
  return code(t) == ARRAY || code(t) == STRUCT || code(t) == UNION;
}
bool is_char_array(const Type *t) { return code(t) == ARRAY && code(t->next) == CHAR; }

struct InitContext {
  bool non_constant_ok;
  InitStats *stats;
};

// An aggregate's elements in index order. Elements mostly arrive in order,
// so the last one is checked first and long lists are built in linear time.
struct ElementList {
  ConstList *first = nullptr, *last = nullptr;
};

// The element with `index`, inserted at its sorted place when missing.
ConstList *find_element(ElementList &l, int64_t index) {
  if (l.last && l.last->index == index) return l.last;
  ConstList **p = &l.first;
  if (l.last && l.last->index < index) p = &l.last->next;
  while (*p && (*p)->index < index) p = &(*p)->next;
  if (*p && (*p)->index == index) return *p;
  ConstList *e = new_clist();
  e->index = index;
  e->next = *p;
  *p = e;
  if (!e->next) l.last = e;
  return e;
}

ConstList *initializer(const Type *t, InitContext &c, int depth);

// The object an lvalue designates at a constant place: a static or external
// variable or a string, reached through members and first elements.
const ExprNode *static_object(const ExprNode *n) {
  while (n && (node_kind(n) == FIRSTELEMENT || node_kind(n) == DEREF_STRUCT)) n = n->left;
  if (!n) return nullptr;
  if (node_kind(n) == STRING) return n;
  if (node_kind(n) != IDENTIFIER || !n->var) return nullptr;
  int sc = n->var->storage_class;
  return sc == STATIC || sc == EXTERN ? n : nullptr;
}

bool is_address_constant(const ExprNode *n) {
  int k = node_kind(n);
  if (k == ADDRESS || k == ADDRESS_ARRAY || k == ADDRESS_STRUCT)
    return static_object(n->left) != nullptr;
  if (k == CAST) return is_address_constant(n->left);
  if (k == ADD || k == SUB)
    return is_address_constant(n->left) && node_kind(n->right) == PCONSTANT;
  return false;
}

void mark_address_taken(ExprNode *n) {
  for (; n; n = n->left)
    if (node_kind(n) == IDENTIFIER && n->var) n->var->flags |= VAR_ADDRESS_TAKEN;
}


// scalar-initializer := assignment-expression
ConstList *scalar_initializer(const Type *t, InitContext &c) {
  ExprNode *e = assignment_expression();
  CheckMode saved = check_mode;
  check_mode.constant_initializer = !c.non_constant_ok;
  bool ok = type_expression(e, t);
  check_mode = saved;
  if (ok && (code(e->type) == ARRAY || code(e->type) == FUNCTION)) {
    ExprNode *addr = new_node(code(e->type) == ARRAY ? ADDRESS_ARRAY : ADDRESS, e);
    addr->type = new_type(POINTER, copy_type(code(e->type) == ARRAY ? e->type->next : e->type));
    e = addr;
  }
  if (!ok || !check_assignment(t, e)) {
    free_expression(e);
    return nullptr;
  }
  ConstList *leaf = new_clist();
  int64_t size = type_size(t);
  if (node_kind(e) == CONSTANT) {
    leaf->value = convert_const(e->value, e->type->flags & NU, t->flags & (NU | BOOL_QUAL));
    free_expression(e);
    c.stats->constant++;
    c.stats->constant_bytes += size;
  } else if (c.non_constant_ok) {
    leaf->tree = e;
    leaf->index = -1;
    c.stats->non_constant++;
    c.stats->non_constant_bytes += size;
  } else if (!e->sidefx && (is_address_constant(e) || static_address(e, nullptr))) {
    mark_address_taken(e);
    leaf->tree = e;
  } else {
    report(46);
    free_expression(e);
    delete leaf;
    return nullptr;
  }
  return leaf;
}

// A character array initialized by a string literal takes its characters.
ConstList *string_initializer(const Type *t, InitContext &c) {
  ExprNode *e = assignment_expression();
  if (node_kind(e) != STRING) {
    free_expression(e);
    report(39);
    return nullptr;
  }
  ConstList *chars = e->chars;
  e->chars = nullptr;
  free_expression(e);
  if (t->size > 0) {  // characters beyond the array are dropped
    ConstList **p = &chars;
    while (*p && (*p)->index < t->size) p = &(*p)->next;
    free_clist(*p);
    *p = nullptr;
  }
  c.stats->constant++;
  return chars;
}

// The type of element `index` of aggregate `t`, or none past its end.
const Type *element_type(const Type *t, int64_t index) {
  if (code(t) == ARRAY) return (t->size == 0 || index < t->size) ? t->next : nullptr;
  if (!t->members || index < 0 || index >= t->members->count) return nullptr;
  return t->members->members[index].type;
}

bool unnamed_bitfield(const Type *t, int64_t index) {
  if (code(t) != STRUCT || !t->members || index >= t->members->count) return false;
  const StructMember &m = t->members->members[index];
  return m.bit_width >= 0 && (!m.name || !*m.name);
}

int64_t member_index(const Type *t, const char *name) {
  if (!t->members) return -1;
  for (int i = 0; i < t->members->count; i++)
    if (t->members->members[i].name && !strcmp(t->members->members[i].name, name)) return i;
  return -1;
}

// designator := '[' constant-expression ']' | '.' identifier
bool designator(const Type *t, int64_t &index) {
  if (code(t) == ARRAY && accept(TK_LBRACKET)) {
    ExprNode *e = conditional_expression();
    int64_t v = 0;
    bool ok = type_expression(e, nullptr);
    if (ok && e->sidefx) report(60);
    if (!ok || !integer_constant(e, v)) report(19);
    free_expression(e);
    expect(TK_RBRACKET, 62);
    if (v < 0 || (t->size > 0 && v >= t->size)) {
      report(354);
      v = 0;
    }
    index = v;
    return true;
  }
  if (code(t) != ARRAY && accept(TK_DOT)) {
    if (tk() != TK_NAME) {
      report(53);
      return true;
    }
    index = member_index(t, tk_text());
    if (index < 0) {
      report(23, tk_text());
      index = 0;
    }
    advance();
    return true;
  }
  return false;
}

void element(const Type *t, ElementList &list, int64_t index, InitContext &c, int depth) {
  const Type *et = element_type(t, index);
  ConstList *sub = initializer(et, c, depth + 1);
  if (code(t) == UNION) {  // a union holds one member: a new one replaces it
    free_clist(list.first);
    list = ElementList{};
  }
  ConstList *e = find_element(list, index);
  free_clist(e->sub);
  e->sub = sub;
}

int64_t next_index(const Type *t, int64_t index) {
  if (code(t) == UNION && index >= 0 && t->members) return t->members->count;  // full
  index++;
  while (unnamed_bitfield(t, index)) index++;
  return index;
}

bool full(const Type *t, int64_t index) { return element_type(t, index) == nullptr; }

// braced-list := '{' [ [ designation ] initializer { ',' [ designation ] initializer } [ ',' ] ] '}'
ConstList *braced_list(const Type *t, InitContext &c, int depth) {
  advance();  // '{'
  ElementList list;
  if (tk() == TK_RBRACE) {
    if (c99) report(360);  // fatal
    report(45);
  }
  int64_t index = next_index(t, -1);
  while (tk() != TK_RBRACE && !at_end()) {
    if (c99 && designator(t, index)) {
      while (designator(t, index)) {
      }
      if (!accept(TK_ASSIGN)) report(355);
    }
    if (full(t, index)) break;
    element(t, list, index, c, depth);
    index = next_index(t, index);
    if (!accept(TK_COMMA)) break;
  }
  if (!accept(TK_RBRACE)) {
    report(128);
    while (!at_end() && tk() != TK_RBRACE && tk() != TK_SEMICOLON) advance();
    accept(TK_RBRACE);
  }
  return list.first;
}

// An aggregate without its own braces takes elements from the enclosing list.
ConstList *elided_list(const Type *t, InitContext &c, int depth) {
  if (depth == 0 && !c99) report(157);
  ElementList list;
  int64_t index = next_index(t, -1);
  while (!full(t, index) && tk() != TK_RBRACE && !at_end()) {
    element(t, list, index, c, depth);
    index = next_index(t, index);
    if (full(t, index) || tk() != TK_COMMA) break;
    int after = peek_next_kind();
    if (after == TK_RBRACE) break;
    advance();
  }
  return list.first;
}

// An automatic struct or union initialized by an expression of its type.
ConstList *struct_expression(const Type *t, InitContext &c) {
  ExprNode *e = assignment_expression();
  if (!type_expression(e, t) || !check_assignment(t, e)) {
    free_expression(e);
    return nullptr;
  }
  ConstList *leaf = new_clist();
  leaf->tree = e;
  leaf->index = -2;
  c.stats->non_constant++;
  c.stats->non_constant_bytes += type_size(t);
  return leaf;
}

ConstList *initializer(const Type *t, InitContext &c, int depth) {
  if (!t) {
    // Excess elements: parsed and dropped.
    ExprNode *e = tk() == TK_LBRACE ? nullptr : assignment_expression();
    if (!e) {
      InitStats s;
      InitContext ignore{true, &s};
      Type *dummy = new_type(INT);
      free_clist(braced_list(dummy, ignore, depth));
      freetyp(dummy);
    }
    free_expression(e);
    return nullptr;
  }
  if (code(t) == FUNCTION) report(42);  // fatal
  if ((code(t) == STRUCT || code(t) == UNION) && !is_complete_type(t))
    report(code(t) == STRUCT ? 43 : 44);  // fatal
  if (is_vla(t)) {
    report(358);
    return nullptr;
  }
  if (is_char_array(t) && (tk() == TK_STRING || (tk() == TK_LBRACE && peek_next_kind() == TK_STRING))) {
    bool braced = accept(TK_LBRACE);
    ConstList *l = string_initializer(t, c);
    if (braced) expect(TK_RBRACE, 128);
    return l;
  }
  if (tk() == TK_LBRACE) {
    if (!is_aggregate(t)) {
      advance();
      ConstList *l = scalar_initializer(t, c);
      accept(TK_COMMA);
      expect(TK_RBRACE, 128);
      return l;
    }
    return braced_list(t, c, depth);
  }
  if (is_aggregate(t)) return elided_list(t, c, depth);
  return scalar_initializer(t, c);
}

}  // namespace

ConstList *parse_initializer(Type *t, bool non_constant_ok, InitStats *stats) {
  InitStats local;
  InitContext c{non_constant_ok, stats ? stats : &local};
  *c.stats = InitStats{};
  bool struct_value = non_constant_ok && (code(t) == STRUCT || code(t) == UNION) &&
                      tk() != TK_LBRACE;
  if (struct_value) return struct_expression(t, c);
  return initializer(t, c, 0);
}
