// Initializers: brace lists with nesting, brace elision and C99 designators,
// string literals for character arrays, and scalar expressions, parsed into
// ConstList trees sorted by element index. Static objects need constants or
// address constants; automatic ones may keep expressions.
#include <cstring>
#include <string>
#include <vector>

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

// An array of wchar_t (or of another integer type of its width), which a
// wide string literal initializes.
bool is_wide_char_array(const Type *t) {
  return code(t) == ARRAY && t->next && is_integer_code(t->next->flags) && code(t->next) != CHAR &&
         type_size(t->next) == 4;  // sizeof(wchar_t)
}

struct InitContext {
  bool non_constant_ok = false;
  InitStats *stats = nullptr;
  // An element expression already parsed and checked (to see whether it
  // is a whole struct value): the next scalar or string leaf takes it
  // instead of reading tokens.
  ExprNode *pending = nullptr;
  // Steps a designator implies: a member of an unnamed struct or union
  // member is reached through it (C11), outermost first.
  std::vector<int64_t> implied;
};

bool is_struct_or_union(const Type *t) { return code(t) == STRUCT || code(t) == UNION; }

// The next element's expression, checked: the pending one, or one parsed
// now. Static objects check it in the constant-initializer mode.
ExprNode *element_expression(const Type *context, InitContext &c, bool &ok) {
  if (c.pending) {
    ExprNode *e = c.pending;
    c.pending = nullptr;
    ok = true;
    return e;
  }
  ExprNode *e = assignment_expression();
  CheckMode saved = check_mode;
  check_mode.constant_initializer = !c.non_constant_ok;
  ok = type_expression(e, context);
  check_mode = saved;
  return e;
}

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
// variable, a string or a file-scope compound literal, reached through
// members and first elements.
const ExprNode *static_object(const ExprNode *n) {
  while (n && (node_kind(n) == FIRSTELEMENT || node_kind(n) == DEREF_STRUCT)) n = n->left;
  if (!n) return nullptr;
  if (node_kind(n) == STRING) return n;
  if (node_kind(n) == COMPOUND_LITERAL) return n->var ? n : nullptr;  // file scope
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
    if ((node_kind(n) == IDENTIFIER || node_kind(n) == COMPOUND_LITERAL) && n->var)
      n->var->flags |= VAR_ADDRESS_TAKEN;
}


// scalar-initializer := assignment-expression
ConstList *scalar_initializer(const Type *t, InitContext &c) {
  bool ok;
  ExprNode *e = element_expression(t, c, ok);
  if (ok) decay_value(e);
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
  ExprNode *e = c.pending ? c.pending : assignment_expression();
  c.pending = nullptr;
  // The literal's element width must be the array's: "..." for char, L"..." for wchar_t.
  if (node_kind(e) != STRING || code(e->type->next) != (is_char_array(t) ? CHAR : INT)) {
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

// Skips the rest of a broken brace list up to and including its '}',
// passing over nested brackets; stops before a ';' outside them.
void skip_rest_of_list() {
  int depth = 0;
  while (!at_end()) {
    int k = tk();
    if (depth == 0 && k == TK_SEMICOLON) return;
    if (depth == 0 && k == TK_RBRACE) {
      advance();
      return;
    }
    if (k == TK_LBRACE || k == TK_LPAREN || k == TK_LBRACKET) depth++;
    if ((k == TK_RBRACE || k == TK_RPAREN || k == TK_RBRACKET) && depth > 0) depth--;
    advance();
  }
}

// The '}' of a list; excess elements before it are reported once and skipped.
void close_list() {
  if (accept(TK_RBRACE)) return;
  report(128);
  skip_rest_of_list();
}

// An initializer that has no object to go to: parsed over and dropped.
void skip_initializer() {
  if (accept(TK_LBRACE)) {
    skip_rest_of_list();
    return;
  }
  free_expression(assignment_expression());
}

// The same for an element whose expression may already be pending.
void skip_element(InitContext &c) {
  if (!c.pending) {
    skip_initializer();
    return;
  }
  free_expression(c.pending);
  c.pending = nullptr;
}

void empty_list() {
  if (c99) report(360);  // fatal
  report(45);
}

bool starts_designator(const InitContext &c) {
  return !c.implied.empty() || (c99 && (tk() == TK_LBRACKET || tk() == TK_DOT));
}

// '[' constant-expression ']': the index in array `t`, or -1 when `t` is
// no array. Messages are left out for a chain that already failed.
int64_t index_designator(const Type *t, bool quiet) {
  advance();  // '['
  ExprNode *e = conditional_expression();
  int64_t v = 0;
  bool ok = type_expression(e, nullptr);
  if (ok && e->sidefx && !quiet) report(60);
  if ((!ok || !integer_constant(e, v)) && !quiet) report(19);
  free_expression(e);
  expect(TK_RBRACKET, 62);
  if (quiet) return -1;
  if (!t || code(t) != ARRAY) {
    report(354);
    return -1;
  }
  if (v < 0 || (t->size > 0 && v >= t->size)) {
    report(354);
    v = 0;
  }
  return v;
}

// The member numbers that lead to member `name` of `t`: its own number, or
// that of an unnamed struct or union member holding it, and so on inward.
bool member_path(const Type *t, const char *name, std::vector<int64_t> &path) {
  int64_t direct = member_index(t, name);
  if (direct >= 0) {
    path.push_back(direct);
    return true;
  }
  for (int i = 0; t->members && i < t->members->count; i++) {
    const StructMember &m = t->members->members[i];
    if ((m.name && *m.name) || !is_struct_or_union(m.type) || !m.type->members) continue;
    path.push_back(i);
    if (member_path(m.type, name, path)) return true;
    path.pop_back();
  }
  return false;
}

// '.' identifier: the member number in struct or union `t`, or -1.
int64_t member_designator(const Type *t, bool quiet, InitContext &c) {
  advance();  // '.'
  if (tk() != TK_NAME) {
    if (!quiet) report(53);
    return -1;
  }
  std::string name = tk_text();
  advance();
  std::vector<int64_t> path;
  if (quiet || !t || !is_struct_or_union(t) || !member_path(t, name.c_str(), path)) {
    if (!quiet) report(23, name.c_str());
    return -1;
  }
  c.implied.assign(path.begin() + 1, path.end());
  return path.front();
}

// designator := '[' constant-expression ']' | '.' identifier
int64_t designator(const Type *t, InitContext &c, bool quiet = false) {
  if (!c.implied.empty()) {
    int64_t index = c.implied.front();
    c.implied.erase(c.implied.begin());
    return index;
  }
  return tk() == TK_LBRACKET ? index_designator(t, quiet) : member_designator(t, quiet, c);
}

// The rest of a chain that designates nothing, and its initializer.
void drop_designation(InitContext &c) {
  c.implied.clear();
  while (starts_designator(c)) designator(nullptr, c, true);
  if (!accept(TK_ASSIGN)) report(355);
  skip_initializer();
}

// A struct's flexible array member takes no initializer.
bool flexible_member(const Type *t, int64_t index) {
  if (code(t) != STRUCT) return false;
  const Type *et = element_type(t, index);
  return et && code(et) == ARRAY && et->size == 0;
}

// The entry of element `index`; in a union it replaces another member's.
ConstList *entry(const Type *t, ElementList &list, int64_t index) {
  if (code(t) == UNION && list.first && list.first->index != index) {
    free_clist(list.first);
    list = ElementList{};
  }
  return find_element(list, index);
}

void element(const Type *t, ElementList &list, int64_t index, InitContext &c, int depth) {
  if (flexible_member(t, index)) {
    report(359);
    skip_element(c);
    return;
  }
  ConstList *sub = initializer(element_type(t, index), c, depth + 1);
  ConstList *e = entry(t, list, index);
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

// True when the ',' under the cursor leads to another element of the same
// (elided) list: not to the '}' or to a designator of the enclosing list.
bool element_follows() {
  if (tk() != TK_COMMA) return false;
  int after = peek_next_kind();
  return after != TK_RBRACE && !(c99 && (after == TK_LBRACKET || after == TK_DOT));
}

// Elements without designators after a chain continue inside the
// designated aggregate, after element `index`, until it is full.
void continue_elements(const Type *t, ElementList &list, int64_t index, InitContext &c,
                       int depth) {
  for (int64_t next = next_index(t, index); !full(t, next) && element_follows();
       next = next_index(t, next)) {
    advance();  // ','
    element(t, list, next, c, depth);
  }
}

// A list held by an element, to be extended in place.
ElementList adopt(ConstList *&sub) {
  ElementList l;
  if (sub && (sub->tree || sub->index < 0)) {  // a leaf: a new list replaces it
    free_clist(sub);
    sub = nullptr;
  }
  l.first = l.last = sub;
  while (l.last && l.last->next) l.last = l.last->next;
  return l;
}

// designation := designator { designator } '='
// The first designator chose element `index` of `t`; this parses the rest
// of the chain, the initializer it leads to, and the elements that follow
// inside the aggregates the chain went through.
void designated_element(const Type *t, ElementList &list, int64_t index, InitContext &c,
                        int depth) {
  if (!starts_designator(c)) {
    if (!accept(TK_ASSIGN)) report(355);
    element(t, list, index, c, depth);
    return;
  }
  const Type *et = element_type(t, index);
  if (flexible_member(t, index)) {
    report(359);
    drop_designation(c);
    return;
  }
  if (!is_aggregate(et)) {
    designator(nullptr, c);  // reports that it designates nothing
    drop_designation(c);
    return;
  }
  ConstList *e = entry(t, list, index);
  ElementList sub = adopt(e->sub);
  int64_t inner = designator(et, c);
  if (inner < 0) {
    drop_designation(c);
  } else {
    designated_element(et, sub, inner, c, depth + 1);
    continue_elements(et, sub, inner, c, depth + 1);
  }
  e->sub = sub.first;
}

// braced-list := '{' [ [ designation ] initializer { ',' [ designation ] initializer } [ ',' ] ] '}'
ConstList *braced_list(const Type *t, InitContext &c, int depth) {
  advance();  // '{'
  ElementList list;
  if (tk() == TK_RBRACE) empty_list();
  int64_t next = next_index(t, -1);
  while (tk() != TK_RBRACE && !at_end()) {
    if (starts_designator(c)) {
      int64_t index = designator(t, c);
      if (index < 0) {
        drop_designation(c);
      } else {
        designated_element(t, list, index, c, depth);
        next = next_index(t, index);
      }
    } else {
      if (full(t, next)) break;
      element(t, list, next, c, depth);
      next = next_index(t, next);
    }
    if (!accept(TK_COMMA)) break;
  }
  close_list();
  return list.first;
}

// An aggregate without its own braces takes elements from the enclosing list.
ConstList *elided_list(const Type *t, InitContext &c, int depth) {
  if (depth == 0 && !c99) report(157);
  ElementList list;
  int64_t index = next_index(t, -1);
  if (full(t, index) || (!c.pending && (tk() == TK_RBRACE || at_end()))) return nullptr;
  element(t, list, index, c, depth);
  continue_elements(t, list, index, c, depth);
  return list.first;
}

// A scalar in braces (any number of them, as the braces of an aggregate
// might have been).
ConstList *braced_scalar(const Type *t, InitContext &c) {
  int braces = 0;
  while (accept(TK_LBRACE)) braces++;
  if (tk() == TK_RBRACE) empty_list();
  ConstList *l = tk() == TK_RBRACE ? nullptr : scalar_initializer(t, c);
  for (; braces > 0; braces--) {
    accept(TK_COMMA);
    close_list();
  }
  return l;
}

// A struct or union without its own braces: an expression of its type
// gives the whole value (a -2 leaf); any other expression is the first
// element of its brace-elided list.
ConstList *struct_or_elided(const Type *t, InitContext &c, int depth) {
  bool ok;
  ExprNode *e = element_expression(nullptr, c, ok);
  if (!ok) {
    free_expression(e);
    return nullptr;
  }
  if (!is_struct_or_union(e->type) || e->type->members != t->members) {
    c.pending = e;
    ConstList *l = elided_list(t, c, depth);
    if (c.pending) skip_element(c);  // nothing in t took it
    return l;
  }
  if (!c.non_constant_ok) {
    report(46);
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

// A string literal (perhaps in braces) starts the next element.
bool string_follows(const InitContext &c) {
  if (c.pending) return node_kind(c.pending) == STRING;
  return tk() == TK_STRING || (tk() == TK_LBRACE && peek_next_kind() == TK_STRING);
}

ConstList *string_in_braces(const Type *t, InitContext &c) {
  bool braced = !c.pending && accept(TK_LBRACE);
  ConstList *l = string_initializer(t, c);
  if (braced) {
    accept(TK_COMMA);
    close_list();
  }
  return l;
}

ConstList *initializer(const Type *t, InitContext &c, int depth) {
  if (!t) {  // excess elements
    skip_element(c);
    return nullptr;
  }
  if (code(t) == FUNCTION) report(42);  // fatal
  if ((code(t) == STRUCT || code(t) == UNION) && !is_complete_type(t))
    report(code(t) == STRUCT ? 43 : 44);  // fatal
  if (is_vla(t)) {
    report(358);
    skip_element(c);
    return nullptr;
  }
  if ((is_char_array(t) || is_wide_char_array(t)) && string_follows(c))
    return string_in_braces(t, c);
  if (!c.pending && tk() == TK_LBRACE)
    return is_aggregate(t) ? braced_list(t, c, depth) : braced_scalar(t, c);
  if (is_struct_or_union(t)) return struct_or_elided(t, c, depth);
  if (is_aggregate(t)) return elided_list(t, c, depth);
  return scalar_initializer(t, c);
}

}  // namespace

ConstList *parse_initializer(Type *t, bool non_constant_ok, InitStats *stats) {
  InitStats local;
  InitContext c;
  c.non_constant_ok = non_constant_ok;
  c.stats = stats ? stats : &local;
  *c.stats = InitStats{};
  return initializer(t, c, 0);
}
