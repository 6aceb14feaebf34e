// Declarators: pointer, array and function declarators (prototypes and
// identifier lists) composed inside out, type names, the type-compatibility
// tests, and the token cursor the front end's parsers share. Specifiers live
// in declaration_specifiers.cpp, struct/union/enum in declaration_struct.cpp,
// whole declarations and the translation-unit loop in declaration_var.cpp,
// initializers in declaration_init.cpp.
#include "declaration.h"

#include <cstring>
#include <string>
#include <vector>

#include "machines/jrisc/machine.h"
#include "main.h"
#include "parse_expr.h"
#include "parse_expr_literals.h"
#include "tokens.h"
#include "statements.h"
#include "type_expr.h"

std::string current_name;
bool in_for_header = false;
int open_parameter_level = -1;
StructDecl *open_parameter_decl;
bool body_may_follow = false;
int parameter_context;
std::vector<PendingDim> pending_dims;
std::vector<PendingDim> *expression_dims;

void drop_pending_dims(int level) {
  size_t kept = 0;
  for (PendingDim &p : pending_dims) {
    if (level < 0 || p.level == level)
      free_expression(p.tree);
    else
      pending_dims[kept++] = p;
  }
  pending_dims.resize(kept);
}

void strip_vla_dims(StructDecl *params) {
  for (int i = 0; params && i < params->count; i++)
    for (Type *t = params->members[i].type; t; t = t->next) {
      int c = t->flags & NQ;
      if (c != ARRAY && c != POINTER) break;
      t->vla_dim = nullptr;
    }
}

namespace {

bool is_parameter_name(const StructDecl *params, const char *name) {
  for (int i = 0; params && i < params->count; i++)
    if (params->members[i].name && !strcmp(params->members[i].name, name)) return true;
  return false;
}

// A prototype's dimensions are never evaluated, but what they name must
// exist: a parameter of the list or a visible declaration.
void check_dimension_names(const ExprNode *e, const StructDecl *params) {
  if (!e) return;
  if (node_kind(e) == IDENTIFIER && e->identifier && !is_parameter_name(params, e->identifier) &&
      !find_var(e->identifier, 0))
    report(82, e->identifier);
  check_dimension_names(e->left, params);
  check_dimension_names(e->right, params);
  for (const ArgNode *a = e->args; a; a = a->next) check_dimension_names(a->arg, params);
}

}  // namespace

void close_parameter_list(int level, StructDecl *params) {
  // A list inside another one may also name the outer list's parameters.
  if (parameter_context == 0)
    for (const PendingDim &p : pending_dims)
      if (p.level == level) check_dimension_names(p.tree, params);
  drop_pending_dims(level);
  strip_vla_dims(params);
  if (nesting_level == level) leave_block();
}

// --- Token cursor -----------------------------------------------------------

bool at_end() { return end_of_input; }

void advance() {
  if (end_of_input) return;
  advance_token();
  skip();
}

bool accept(int kind) {
  if (tk() != kind) return false;
  advance();
  return true;
}

void expect(int kind, int msg) {
  if (!accept(kind)) report(msg);
}

int peek_next_kind(std::string *text) {
  if (end_of_input) return TK_NONE;
  static std::string saved_text;  // the current token's text while the next is read
  Token saved = token;
  if (token_has_text(token.kind) && token.text) {
    saved_text.assign(token.text);
    saved.text = saved_text.c_str();
  } else {
    saved.text = nullptr;
  }
  advance();
  int kind = tk();
  if (text) *text = tk_text();
  if (!end_of_input) push_back_token(saved);
  return kind;
}

std::string adjacent_strings() {
  LiteralScan lit;
  while (tk() == TK_STRING) {
    scan_literal(tk_text(), lit);
    advance();
  }
  for (int msg : lit.messages) report(msg);
  return std::string(lit.chars.begin(), lit.chars.end());
}

bool is_complete_type(const Type *t) {
  if (!t) return false;
  int c = t->flags & NQ;
  if (c == VOID || c == FUNCTION) return false;
  if (c == ARRAY) return (t->size > 0 || t->vla_dim) && is_complete_type(t->next);
  if (c == STRUCT || c == UNION) return t->members && t->members->count > 0;
  return true;
}

namespace {

// Declarators nested deeper than this are refused (native stack).
constexpr int MAX_DECLARATOR_DEPTH = 200;
int declarator_depth = 0;

struct DeclaratorGuard {
  DeclaratorGuard() {
    if (++declarator_depth > MAX_DECLARATOR_DEPTH) report(9, declarator_depth);
  }
  ~DeclaratorGuard() { declarator_depth--; }
};


Type *declarator_suffixes(Type *base);

// pointer := '*' { 'const' | 'volatile' | 'restrict' | '_Atomic' | '__attr' '(' string ')' }
Type *pointers(Type *base) {
  while (accept(TK_STAR)) {
    base = new_type(POINTER, base);
    while (tk() == TK_NAME) {
      const char *n = tk_text();
      if (!strcmp(n, "const")) {
        base->flags |= CONST;
      } else if (!strcmp(n, "volatile")) {
        base->flags |= VOLATILE;
      } else if (c99 && !strcmp(n, "restrict")) {
        base->flags |= RESTRICT;
      } else if (!strcmp(n, "_Atomic")) {
        report(MSG_NOT_SUPPORTED, "_Atomic");
      } else if (!strcmp(n, "__attr")) {
        advance();
        if (!accept(TK_LPAREN)) report(151);
        if (tk() == TK_STRING) {
          std::string raw = tk_text();
          std::string text = raw.size() >= 2 ? raw.substr(1, raw.size() - 2) : "";
          std::string joined = base->attr ? std::string(base->attr) + ";" + text : text;
          release_block(base->attr);
          base->attr = copy_string(joined.c_str());
          advance();
        }
        expect(TK_RPAREN, 59);
        continue;
      } else {
        break;
      }
      advance();
    }
  }
  return base;
}

constexpr int ARRAY_QUALIFIERS = CONST | VOLATILE | RESTRICT;

// The qualifiers and 'static' that may open the brackets of a parameter's
// array declarator (C99): the qualifiers go to the pointer the parameter
// becomes, 'static' (a promise of a minimum size) changes nothing here.
int array_qualifiers() {
  int quals = 0;
  while (tk() == TK_NAME) {
    const char *n = tk_text();
    if (!strcmp(n, "const"))
      quals |= CONST;
    else if (!strcmp(n, "volatile"))
      quals |= VOLATILE;
    else if (!strcmp(n, "restrict"))
      quals |= RESTRICT;
    else if (strcmp(n, "static"))
      break;
    advance();
  }
  return quals;
}

// Qualifiers in array brackets belong only to the outermost array of a
// parameter (which the parameter's pointer takes over): anywhere else in
// the chain they are reported and dropped.
void drop_array_qualifiers(Type *t) {
  for (; t; t = t->next) {
    if ((t->flags & NQ) != ARRAY || !(t->flags & ARRAY_QUALIFIERS)) continue;
    report(58);
    t->flags &= ~ARRAY_QUALIFIERS;
  }
}

// A dimension that names an object (an enumeration constant does not) is
// not a constant expression; in a parameter list it may name a parameter
// that does not exist as a variable yet.
bool names_object(const ExprNode *e) {
  if (!e) return false;
  if (node_kind(e) == IDENTIFIER && e->identifier) {
    const Var *v = find_var(e->identifier, 0);
    if (!v || (v->type->flags & NQ) != ENUM || !v->clist) return true;
  }
  if (names_object(e->left) || names_object(e->right)) return true;
  for (const ArgNode *a = e->args; a; a = a->next)
    if (names_object(a->arg)) return true;
  return false;
}

bool integer_typed(const ExprNode *e) {
  int c = e->type ? e->type->flags & NQ : 0;
  return is_integer_code(c) || c == ENUM || c == BOOL;
}

struct ArraySize {
  int64_t size = 0;     // 0: unspecified or run-time
  Var *dim = nullptr;   // the variable holding a run-time dimension
};

// array-size := '[' { type-qualifier | 'static' } [ '*' | assignment-expression ] ']'
// `quals` gets the qualifiers given in the brackets. A dimension that is no
// integer constant makes a variable-length array (C99): in a block it is
// evaluated here into a variable of its own; in a parameter list the
// variable is assigned when the function is entered (the expression waits
// in pending_dims until the parameters exist). At file scope it is an
// error.
ArraySize array_size(int &quals) {
  advance();  // '['
  ArraySize r;
  quals = c99 ? array_qualifiers() : 0;
  if (accept(TK_RBRACKET)) return r;
  // '[*]': a VLA of unspecified size (in a prototype).
  if (tk() == TK_STAR && peek_next_kind() == TK_RBRACKET) {
    advance();
    advance();
    return r;
  }
  ExprNode *e = assignment_expression();
  bool in_expression = expression_dims && nesting_level > 0;
  if (c99 && (parameter_context > 0 || in_expression) && names_object(e)) {
    r.dim = add_tmp_var(new_type(UNSIGNED | INT));
    (parameter_context > 0 ? pending_dims : *expression_dims).push_back({r.dim, e, nesting_level});
    expect(TK_RBRACKET, 62);
    return r;
  }
  int64_t n = 1;
  bool ok = type_expression(e, nullptr);
  if (ok && e->sidefx && !c99) report(60);
  if (ok && integer_constant(e, n)) {
    if (n < 1) {
      report(61);
      n = 1;
    }
    r.size = n;
  } else if (ok && c99 && nesting_level > 0 && parameter_context == 0 && integer_typed(e)) {
    r.dim = vla_dimension(e);
  } else {
    report(19);
    r.size = 1;
  }
  free_expression(e);
  expect(TK_RBRACKET, 62);
  return r;
}

// Parameter names live as long as the function type: in level 0's pool.
const char *pool_at_file_scope(const char *text) {
  int saved = nesting_level;
  nesting_level = 0;
  const char *pooled = add_string(text);
  nesting_level = saved;
  return pooled;
}

// Marks the parse of a parameter list (dimensions wait for the parameters).
struct ParameterContext {
  ParameterContext() { parameter_context++; }
  ~ParameterContext() { parameter_context--; }
};

struct Parameter {
  StructMember member{};
  bool typed = false;
  bool named = false;
};

// Array and function parameters become pointers.
Type *adjust_parameter_type(Type *t) {
  int c = t->flags & NQ;
  if (c == ARRAY) {
    Type *elem = t->next;
    int quals = t->flags & ARRAY_QUALIFIERS;
    t->next = nullptr;
    freetyp(t);
    return new_type(POINTER | quals, elem);
  }
  if (c == FUNCTION) return new_type(POINTER, t);
  return t;
}

// parameter-declaration := declaration-specifiers ( declarator | abstract-declarator )
//                          | identifier
Parameter parameter() {
  Parameter p;
  p.member.bit_offset = p.member.bit_width = -1;
  if (tk() == TK_NAME && !is_declaration_start(false)) {
    p.named = true;
    p.member.name = pool_at_file_scope(tk_text());
    p.member.type = new_type(INT);
    p.member.storage_class = 0;  // no type given: an identifier-list entry
    advance();
    return p;
  }
  Type *base = declaration_specifiers();
  DeclAttributes attrs = decl_attributes;
  if (!base && tk() != TK_NAME) report(20);  // fatal
  if (!base) base = new_type(INT);
  current_name.clear();
  Type *t = adjust_parameter_type(declarator(base));
  drop_array_qualifiers(t);
  p.typed = true;
  p.named = !current_name.empty();
  p.member.name = pool_at_file_scope(current_name.c_str());
  p.member.type = t;
  int sc = attrs.storage_class;
  if (sc != 0 && sc != AUTO && sc != REGISTER) {
    report(21);
    sc = 0;
  }
  p.member.storage_class = sc ? sc : AUTO;
  p.member.reg = attrs.reg;
  if (attrs.reg && !reg_fits_type(attrs.reg, t->flags))
    report(217, reg_names[attrs.reg]);
  return p;
}

bool is_void_member(const StructMember &m) { return (m.type->flags & NQ) == VOID; }

StructDecl *make_parameter_decl(std::vector<StructMember> &list) {
  // Function types outlive the scope they were written in: level 0 owns them.
  int saved = nesting_level;
  nesting_level = 0;
  StructDecl *d = new_struct_decl(FUNCTION, (int)list.size());
  nesting_level = saved;
  for (size_t i = 0; i < list.size(); i++) d->members[i] = list[i];
  return d;
}

// parameter-list := [ parameter-declaration { ',' parameter-declaration } [ ',' '...' ] ]
StructDecl *parameter_list() {
  ParameterContext in_parameters;
  std::vector<StructMember> list;
  bool ellipsis = false, any_typed = false, any_untyped = false;
  std::string saved_name = current_name;
  DeclAttributes saved_attrs = decl_attributes;
  bool saved_body = body_may_follow;
  body_may_follow = false;  // parameters' own declarators never have bodies
  while (tk() != TK_RPAREN && !at_end()) {
    if (accept(TK_ELLIPSIS)) {
      ellipsis = true;
      if (any_untyped && !any_typed) report(221);
      break;
    }
    Parameter p = parameter();
    (p.typed ? any_typed : any_untyped) = true;
    if (any_typed && any_untyped) report(63);
    if (is_void_member(p.member) && !list.empty()) report(22);
    list.push_back(p.member);
    if (!accept(TK_COMMA)) break;
  }
  expect(TK_RPAREN, 59);
  body_may_follow = saved_body;
  current_name = saved_name;
  decl_attributes = saved_attrs;
  if (!ecpp && !ellipsis && !list.empty() && !is_void_member(list.back())) {
    StructMember v{};
    v.name = empty_string;
    v.type = new_type(VOID);
    v.bit_offset = v.bit_width = -1;
    v.storage_class = AUTO;
    list.push_back(v);
  }
  return make_parameter_decl(list);
}

// Registers of the parameters chosen by the target's rule; a hidden result
// pointer is accounted for first when the result is returned in memory.
void assign_parameter_registers(Type *fn) {
  StructDecl *d = fn->members;
  Type *ret = fn->next;
  ArgRegState state;
  if (ret && !ret->reg && (ret->flags & NQ) != VOID && !return_reg(ret)) {
    Type *hidden = new_type(POINTER, copy_type(ret));
    arg_reg(&state, hidden, false, fn);
    freetyp(hidden);
  }
  for (int i = 0; i < d->count; i++) {
    StructMember &m = d->members[i];
    if (is_void_member(m) || m.reg) continue;
    m.reg = arg_reg(&state, m.type, false, fn);
  }
}

// Every function level of a finished declarator type, parameters' own
// function types included, gets its parameter registers.
void assign_all_parameter_registers(Type *t) {
  for (; t; t = t->next) {
    if ((t->flags & NQ) != FUNCTION || !t->members) continue;
    assign_parameter_registers(t);
    for (int i = 0; i < t->members->count; i++)
      assign_all_parameter_registers(t->members->members[i].type);
  }
}

// function-suffix := '(' parameter-list ')'
Type *function_suffix(Type *base) {
  advance();  // '('
  enter_block();
  int level = nesting_level;
  StructDecl *params = parameter_list();
  Type *rest = declarator_suffixes(base);
  Type *fn = new_type(FUNCTION, rest);
  fn->members = params;
  int next = tk();
  if (!body_may_follow || next == TK_ASSIGN || next == TK_RPAREN || next == TK_COMMA ||
      next == TK_SEMICOLON || open_parameter_level >= 0) {
    close_parameter_list(level, params);
  } else {
    open_parameter_level = level;
    open_parameter_decl = params;
  }
  return fn;
}

// declarator-suffixes := { '[' array-size ']' | '(' parameter-list ')' }
Type *declarator_suffixes(Type *base) {
  DeclaratorGuard guard;
  if (tk() == TK_LBRACKET) {
    int quals = 0;
    ArraySize n = array_size(quals);
    Type *elem = declarator_suffixes(base);
    Type *t = new_type(ARRAY | quals, elem);
    t->size = n.size;
    t->vla_dim = n.dim;
    return t;
  }
  if (tk() == TK_LPAREN) return function_suffix(base);
  return base;
}

// A '(' after the pointer part opens a nested declarator unless it is the
// parameter list of an abstract function declarator.
bool nested_declarator_follows() {
  if (tk() != TK_LPAREN) return false;
  if (is_declaration_start(true)) return false;
  return peek_next_kind() != TK_RPAREN;
}

// Puts `outer` (the base with the suffixes that follow the parentheses) in
// the place of the placeholder that ends the nested declarator's chain.
Type *splice(Type *inner, Type *placeholder, Type *outer) {
  freetyp(placeholder);
  if (inner == placeholder) return outer;
  Type *t = inner;
  while (t->next != placeholder) t = t->next;
  t->next = outer;
  return inner;
}

}  // namespace

// declarator := pointer* direct-declarator
// direct-declarator := [ identifier | '(' declarator ')' ] declarator-suffixes
Type *declarator(Type *base) {
  DeclaratorGuard guard;
  base = pointers(base);
  Type *t;
  if (nested_declarator_follows()) {
    advance();
    Type *placeholder = new_type(0);
    Type *inner = declarator(placeholder);
    expect(TK_RPAREN, 59);
    t = splice(inner, placeholder, declarator_suffixes(base));
  } else {
    if (tk() == TK_NAME) {
      if (is_keyword(tk_text())) report(216, tk_text());
      current_name = tk_text();
      advance();
    }
    t = declarator_suffixes(base);
  }
  if (declarator_depth == 1) {
    drop_array_qualifiers(t);
    assign_all_parameter_registers(t);
  }
  return t;
}

Type *parse_type_name() {
  DeclAttributes saved = decl_attributes;
  Type *base = declaration_specifiers();
  if (!base) base = new_type(INT);
  std::string saved_name = current_name;
  current_name.clear();
  Type *t = declarator(base);
  if (!current_name.empty()) report(356);
  current_name = saved_name;
  decl_attributes = saved;
  return t;
}

// --- Type compatibility -------------------------------------------------------

bool compatible_params(const Type *a, const Type *b) {
  const StructDecl *da = a->members, *db = b->members;
  if (!da || !db || da->count == 0 || db->count == 0) return true;
  if (da->count != db->count) return false;
  for (int i = 0; i < da->count; i++) {
    if (!compatible_types(da->members[i].type, db->members[i].type, NU)) return false;
    if (da->members[i].reg != db->members[i].reg) {
      report(368);
      return false;
    }
  }
  return true;
}

bool compatible_types(const Type *a, const Type *b, int mask) {
  bool first = true;
  while (a && b) {
    if ((a->flags & mask) != (b->flags & mask)) return false;
    int c = a->flags & NQ;
    if (c == FUNCTION && a->members && !compatible_params(a, b)) return false;
    if ((c == STRUCT || c == UNION) && a->members != b->members &&
        !(whole_program && a->members && b->members && a->members->tunit != b->members->tunit))
      return false;
    if (c == ARRAY && a->size && b->size && a->size != b->size) return false;
    a = a->next;
    b = b->next;
    if (first && mask != NQ) mask = 0x7ff;
    first = false;
  }
  return !a && !b;
}
