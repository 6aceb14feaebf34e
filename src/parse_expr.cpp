// The expression parser: recursive descent with one routine per precedence
// level, from the token stream to untyped ExprNode trees. Literal texts are
// decoded by parse_expr_literals.cpp; casts and the size operators call the
// declaration parser for type names; the size operators type-check their
// operand (never evaluated) through type_expr.cpp. Every routine starts on
// its first token and consumes exactly the tokens of its construct.
#include "parse_expr.h"

#include <array>
#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "declaration.h"
#include "machines/jrisc/machine.h"
#include "main.h"
#include "parse_expr_literals.h"
#include "tokens.h"
#include "type_expr.h"

namespace {

// Nesting of the recursive routines; kept below MAX_EXPR_DEPTH.
int parse_depth = 0;

struct DepthGuard {
  DepthGuard() {
    if (++parse_depth > MAX_EXPR_DEPTH) report(9, parse_depth);
  }
  ~DepthGuard() { parse_depth--; }
};

ExprNode *cast_expression();
ExprNode *unary_expression();

void check_depth(ExprNode *n) {
  if (n->depth > MAX_EXPR_DEPTH) report(9, n->depth);
}

}  // namespace

ExprNode *new_node(int kind, ExprNode *left, ExprNode *right) {
  ExprNode *n = new ExprNode;
  n->kind = kind;
  n->left = left;
  n->right = right;
  int d = 0;
  if (left && left->depth > d) d = left->depth;
  if (right && right->depth > d) d = right->depth;
  n->depth = d + 1;
  check_depth(n);
  return n;
}

ExprNode *int_constant_node(int flags, int64_t v) {
  ExprNode *n = new_node(CONSTANT);
  n->type = new_type(flags);
  set_const_int(n->value, flags, (uint64_t)v);
  return n;
}

namespace {

NumberDialect target_dialect() {
  NumberDialect d;
  d.c99 = c99;
  d.binary = !no_binary_constants && !ansi;
  auto max_of = [](int code) { return (~0ull) >> (64 - 8 * type_sizes[code]); };
  d.uint_max = max_of(INT);
  d.int_max = d.uint_max >> 1;
  d.ulong_max = max_of(LONG);
  d.long_max = d.ulong_max >> 1;
  d.llong_max = max_of(LLONG) >> 1;
  return d;
}

int num_kind_code(NumKind k) {
  switch (k) {
    case NumKind::Int: return INT;
    case NumKind::Long: return LONG;
    case NumKind::LongLong: return LLONG;
    case NumKind::Float: return FLOAT;
    case NumKind::Double: return DOUBLE;
    case NumKind::LongDouble: return LDOUBLE;
  }
  return INT;
}

// number-constant := TK_NUMBER
ExprNode *number_constant() {
  NumberScan r = scan_number(tk_text(), target_dialect());
  for (int msg : r.messages) report(msg);
  advance();
  int flags = num_kind_code(r.kind) | (r.is_unsigned ? UNSIGNED : 0);
  ExprNode *n = new_node(CONSTANT);
  n->type = new_type(flags);
  if (r.is_float())
    set_const_float(n->value, flags, r.fvalue);
  else
    set_const_int(n->value, flags, r.bits);
  return n;
}

void report_literal(LiteralScan &lit) {
  for (int msg : lit.messages) report(msg);
  lit.messages.clear();
}

// character-constant := TK_CHAR
ExprNode *character_constant() {
  LiteralScan lit;
  scan_literal(tk_text(), lit);
  int64_t v = char_constant_value(lit, unsigned_char);
  report_literal(lit);
  advance();
  return int_constant_node(INT | CONST, v);  // wchar_t is int too
}

// The characters of a string literal as an initializer list: one element per
// character (`type` CHAR, or INT for wchar_t), the terminating zero included.
ConstList *string_chars(const std::vector<uint32_t> &chars, int type) {
  ConstList *first = nullptr, **tail = &first;
  for (size_t i = 0; i <= chars.size(); i++) {
    ConstList *leaf = new_clist();
    uint32_t ch = i < chars.size() ? chars[i] : 0;
    set_const_int(leaf->value, type, type == CHAR ? ch : (uint64_t)(int64_t)(int32_t)ch);
    ConstList *elem = new_clist();
    elem->index = (int64_t)i;
    elem->sub = leaf;
    *tail = elem;
    tail = &elem->next;
  }
  return first;
}

// string-literal := TK_STRING { TK_STRING }
ExprNode *string_literal() {
  LiteralScan lit;
  while (tk() == TK_STRING) {
    scan_literal(tk_text(), lit);
    report_literal(lit);
    advance();
  }
  ExprNode *n = new_node(STRING);
  // A wide literal is an array of wchar_t (int, as <stddef.h> says).
  Type *elem = lit.wide ? new_type(INT | STRING_CONST)
                        : new_type(CHAR | STRING_CONST | (unsigned_char ? UNSIGNED : 0));
  n->type = new_type(ARRAY, elem);
  n->type->size = (int64_t)lit.chars.size() + 1;
  n->chars = string_chars(lit.chars, lit.wide ? INT : CHAR);
  return n;
}

// A name of the form __maskm_<N>_<name> stands for the masked variant
// "<name>.<N>" that a __mask declaration created.
std::string masked_name(const char *text) {
  unsigned long n;
  int used = 0;
  if (strncmp(text, "__maskm_", 8) != 0) return text;  // the usual name: no scan
  if (sscanf(text, "__maskm_%lu_%n", &n, &used) != 1 || used == 0 || !text[used])
    return text;
  return std::string(text + used) + "." + std::to_string(n);
}

// identifier := TK_NAME (not a keyword)
ExprNode *identifier() {
  if (is_keyword(tk_text())) report(216, tk_text());
  std::string name = masked_name(tk_text());
  advance();
  ExprNode *n = new_node(IDENTIFIER);
  n->identifier = const_cast<char *>(add_string(name.c_str()));
  return n;
}

bool is_size_operator(const char *name) {
  if (name[0] != 's' && name[0] != '_') return false;  // most names: no compare
  return !strcmp(name, "sizeof") || !strcmp(name, "__typeof") ||
         !strcmp(name, "__alignof") || !strcmp(name, "_Alignof") ||
         !strcmp(name, "__offsetof");
}

// The type a _Generic selection compares: the controlling expression's type
// after lvalue conversion (arrays and functions become pointers, the
// qualifiers of the value go; enumerations are int). Owned by the caller.
Type *generic_control_type(const Type *t) {
  int c = t->flags & NQ;
  Type *r;
  if (c == ARRAY)
    r = new_type(POINTER, copy_type(t->next));
  else if (c == FUNCTION)
    r = new_type(POINTER, copy_type(t));
  else
    r = copy_type(t);
  r->flags &= ~(CONST | VOLATILE | RESTRICT);
  if ((r->flags & NQ) == ENUM) r->flags = (r->flags & ~NQ) | INT;
  return r;
}

// _Bool is unsigned char plus a marker that the compatibility test does
// not compare.
bool same_generic_type(const Type *a, const Type *b) {
  if (!compatible_types(a, b, 0x7ff)) return false;
  for (; a && b; a = a->next, b = b->next)
    if ((a->flags & BOOL_QUAL) != (b->flags & BOOL_QUAL)) return false;
  return true;
}

// generic-selection := '_Generic' '(' assignment-expression ','
//     generic-association { ',' generic-association } ')'
// generic-association := ( type-name | 'default' ) ':' assignment-expression
// The controlling expression is only typed, never evaluated; the selected
// expression stands for the whole selection, the others are dropped.
ExprNode *generic_selection() {
  advance();  // _Generic
  if (!accept(TK_LPAREN)) report(151);
  ExprNode *control = assignment_expression();
  CheckMode saved = check_mode;
  check_mode.unevaluated = true;
  bool ok = type_expression(control, nullptr);
  check_mode = saved;
  Type *want = ok ? generic_control_type(control->type) : nullptr;
  free_expression(control);
  ExprNode *chosen = nullptr, *fallback = nullptr;
  while (accept(TK_COMMA)) {
    bool is_default = tk() == TK_NAME && !strcmp(tk_text(), "default");
    Type *t = nullptr;
    if (is_default)
      advance();
    else
      t = parse_type_name();
    expect(TK_COLON, 70);
    ExprNode *e = assignment_expression();
    bool match = !is_default && want && !chosen && same_generic_type(want, t);
    freetyp(t);
    if (match)
      chosen = e;
    else if (is_default && !fallback)
      fallback = e;
    else
      free_expression(e);
  }
  expect(TK_RPAREN, 59);
  if (chosen) {
    free_expression(fallback);
  } else {
    chosen = fallback;
    if (!chosen && want) report(MSG_GENERIC_NO_MATCH, type_name(want->flags));
  }
  freetyp(want);
  return chosen ? chosen : int_constant_node(INT, 0);
}

// primary-expression := number-constant | character-constant | string-literal
//                       | '(' expression ')' | identifier | generic-selection
ExprNode *primary_expression() {
  switch (tk()) {
    case TK_NUMBER: return number_constant();
    case TK_CHAR: return character_constant();
    case TK_STRING: return string_literal();
    case TK_NAME:
      if (!strcmp(tk_text(), "_Generic")) return generic_selection();
      return identifier();
    case TK_LPAREN: {
      advance();
      ExprNode *n = expression();
      expect(TK_RPAREN, 59);
      return n;
    }
  }
  report(76);  // fatal
  return nullptr;
}

// argument-list := [ assignment-expression { ',' assignment-expression } ]
ArgNode *argument_list() {
  ArgNode *first = nullptr, **tail = &first;
  if (accept(TK_RPAREN)) return nullptr;
  for (;;) {
    ArgNode *a = new ArgNode;
    a->arg = assignment_expression();
    *tail = a;
    tail = &a->next;
    if (accept(TK_RPAREN)) return first;
    if (tk() == TK_COMMA) {
      advance();
      if (tk() == TK_RPAREN) {
        report(59);
        advance();
        return first;
      }
      continue;
    }
    report(57);
    if (at_end()) return first;
  }
}

ExprNode *member_node() {
  if (tk() != TK_NAME) report(76);  // fatal
  ExprNode *m = new_node(MEMBER);
  m->identifier = const_cast<char *>(add_string(tk_text()));
  advance();
  return m;
}

int max_depth(ExprNode *n, ArgNode *args) {
  int d = n->depth;
  for (; args; args = args->next)
    if (args->arg && args->arg->depth > d) d = args->arg->depth;
  return d;
}

// postfix-suffixes := { '[' expression ']' | '(' argument-list ')'
//     | '.' identifier | '->' identifier | '++' | '--' }
ExprNode *postfix_suffixes(ExprNode *n) {
  for (;;) {
    switch (tk()) {
      case TK_LBRACKET: {
        advance();
        ExprNode *index = expression();
        expect(TK_RBRACKET, 62);
        n = new_node(DEREF, new_node(ADD, n, index));
        break;
      }
      case TK_LPAREN: {
        advance();
        ExprNode *call = new_node(CALL, n);
        call->args = argument_list();
        call->depth = max_depth(n, call->args) + 1;
        check_depth(call);
        n = call;
        break;
      }
      case TK_DOT:
        advance();
        n = new_node(DEREF_STRUCT, n, member_node());
        break;
      case TK_ARROW:
        advance();
        n = new_node(DEREF_STRUCT, new_node(DEREF, n), member_node());
        break;
      case TK_PLUS_PLUS:
        advance();
        n = new_node(POSTINC, n);
        break;
      case TK_MINUS_MINUS:
        advance();
        n = new_node(POSTDEC, n);
        break;
      default:
        return n;
    }
  }
}

// postfix-expression := primary-expression postfix-suffixes
ExprNode *postfix_expression() { return postfix_suffixes(primary_expression()); }

enum class SizeOp { Sizeof, Typeof, Alignof, Offsetof };

SizeOp size_op(const char *name) {
  if (!strcmp(name, "sizeof")) return SizeOp::Sizeof;
  if (!strcmp(name, "__typeof")) return SizeOp::Typeof;
  if (!strcmp(name, "__offsetof")) return SizeOp::Offsetof;
  return SizeOp::Alignof;
}

ExprNode *size_result(SizeOp op, int64_t v) {
  bool is_unsigned = op == SizeOp::Sizeof || op == SizeOp::Offsetof;
  return int_constant_node(is_unsigned ? INT | UNSIGNED : INT, v);
}

int64_t type_property(SizeOp op, const Type *t) {
  switch (op) {
    case SizeOp::Sizeof: return type_size(t);
    case SizeOp::Alignof: return type_align(t);
    case SizeOp::Typeof: return t->flags;
    case SizeOp::Offsetof: return 0;
  }
  return 0;
}

// offsetof-tail := ',' identifier   (after the type of __offsetof)
int64_t offsetof_member(const Type *t) {
  if (!accept(TK_COMMA)) report(57);
  if (tk() != TK_NAME) report(76);  // fatal
  std::string member = tk_text();
  advance();
  int c = t->flags & NQ;
  if ((c != STRUCT && c != UNION) || !t->members) {
    report(310);
    return 0;
  }
  return member_offset(t->members, member.c_str());
}

ExprNode *size_of_expression(SizeOp op, ExprNode *operand = nullptr);
ExprNode *compound_literal(Type *t);

// The type name of a cast or sizeof; its run-time dimensions go to `dims`.
Type *expression_type_name(std::vector<PendingDim> &dims) {
  std::vector<PendingDim> *saved = expression_dims;
  expression_dims = &dims;
  Type *t = parse_type_name();
  expression_dims = saved;
  return t;
}

// `n` evaluated after the dimensions of its type name: (d1 = e1, (d2 = e2, n)).
ExprNode *with_dimensions(ExprNode *n, const std::vector<PendingDim> &dims) {
  for (size_t i = dims.size(); i-- > 0;) {
    ExprNode *dim = new_node(IDENTIFIER);
    dim->var = dims[i].dim;
    n = new_node(COMMA, new_node(ASSIGN, dim, dims[i].tree), n);
  }
  return n;
}

// size-operand := '(' type-name ')'   (the offsetof form adds its member)
//               | compound-literal
ExprNode *size_of_type(SizeOp op) {
  advance();  // '('
  std::vector<PendingDim> dims;
  Type *t = expression_type_name(dims);
  // The ')' closes the type name except in the offsetof form, which has its
  // member first; a '{' after it makes the operand a compound literal.
  bool is_offsetof = op == SizeOp::Offsetof;
  if (!is_offsetof) {
    expect(TK_RPAREN, 59);
    if (c99 && tk() == TK_LBRACE)
      return with_dimensions(size_of_expression(op, postfix_suffixes(compound_literal(t))), dims);
  }
  // The size of a variable-length array type is computed at run time.
  ExprNode *run_time = op == SizeOp::Sizeof && is_vla(t) ? vla_size_tree(t) : nullptr;
  int64_t v = 0;
  if (!is_complete_type(t) && op != SizeOp::Typeof) {
    report(176);
    if (op == SizeOp::Offsetof) offsetof_member(t);
  } else if (op == SizeOp::Offsetof) {
    v = offsetof_member(t);
  } else {
    v = type_property(op, t);
  }
  freetyp(t);
  if (is_offsetof) expect(TK_RPAREN, 59);
  return with_dimensions(run_time ? run_time : size_result(op, v), dims);
}

// sizeof of an expression of variable-length-array type: the size is
// computed at run time, and the operand is evaluated for its side effects.
ExprNode *run_time_size(ExprNode *operand) {
  ExprNode *size = vla_size_tree(operand->type);
  if (!operand->sidefx) {
    free_expression(operand);
    return size;
  }
  ExprNode *evaluated = new_node(LOWERED, operand);  // checked already
  evaluated->type = new_type(VOID);
  evaluated->sidefx = 1;
  return new_node(COMMA, evaluated, size);
}

// size-operand := unary-expression   (typed, never evaluated; `operand`
// when the caller has parsed it already)
ExprNode *size_of_expression(SizeOp op, ExprNode *operand) {
  if (op == SizeOp::Offsetof) report(0);  // fatal: "declaration expected"
  if (!operand) operand = unary_expression();
  CheckMode saved = check_mode;
  check_mode.unevaluated = true;
  bool ok = type_expression(operand, nullptr);
  check_mode = saved;
  int64_t v = -1;
  if (!ok) {
    if (op == SizeOp::Sizeof) {
      report(73);
      v = 0;
    }
  } else if (op == SizeOp::Sizeof && !is_complete_type(operand->type)) {
    report(176);
    v = 0;
  } else if (op == SizeOp::Sizeof && is_vla(operand->type)) {
    return run_time_size(operand);
  } else {
    v = type_property(op, operand->type);
  }
  free_expression(operand);
  return size_result(op, v);
}

// size-expression := ( 'sizeof' | '__typeof' | '__alignof' | '_Alignof'
//                      | '__offsetof' ) size-operand
ExprNode *size_expression() {
  SizeOp op = size_op(tk_text());
  advance();
  if (tk() == TK_LPAREN && is_declaration_start(true)) return size_of_type(op);
  return size_of_expression(op);
}

ExprNode *unary_operand(int kind) {
  advance();
  return new_node(kind, cast_expression());
}

// unary-expression := postfix-expression | ('-' | '+' | '~' | '!' | '&' | '*')
//     cast-expression | ('++' | '--') unary-expression | size-expression
ExprNode *unary_expression() {
  DepthGuard guard;
  switch (tk()) {
    case TK_MINUS: return unary_operand(MINUS);
    case TK_TILDE: return unary_operand(BITNOT);
    case TK_NOT: return unary_operand(LOGNOT);
    case TK_AMP: return unary_operand(ADDRESS);
    case TK_STAR: return unary_operand(DEREF);
    case TK_PLUS:
      advance();
      return cast_expression();
    case TK_PLUS_PLUS:
      advance();
      return new_node(PREINC, unary_expression());
    case TK_MINUS_MINUS:
      advance();
      return new_node(PREDEC, unary_expression());
    case TK_NAME:
      if (is_size_operator(tk_text())) return size_expression();
      break;
  }
  return postfix_expression();
}

// compound-literal := '(' type-name ')' '{' initializer-list '}'
ExprNode *compound_literal(Type *t) {
  ExprNode *n = new_node(COMPOUND_LITERAL);
  bool non_constant_ok = nesting_level > 0;
  InitStats stats;
  n->chars = parse_initializer(t, non_constant_ok, &stats);
  if ((t->flags & NQ) == ARRAY && t->size == 0) t->size = clist_highest_index(n->chars) + 1;
  n->type = t;
  set_const_int(n->value, INT, stats.non_constant == 0);
  // Outside functions the literal is an anonymous static object from the
  // start, so its address is an address constant of static initializers.
  if (nesting_level == 0) {
    Var *v = add_var(empty_string, copy_type(t), STATIC, n->chars);
    n->chars = nullptr;
    v->flags |= VAR_DEFINED;
    n->var = v;
  }
  return n;
}

// cast-expression := unary-expression | '(' type-name ')' cast-expression
//                    | compound-literal
ExprNode *cast_expression() {
  DepthGuard guard;
  if (tk() != TK_LPAREN || !is_declaration_start(true)) return unary_expression();
  advance();
  std::vector<PendingDim> dims;
  Type *t = expression_type_name(dims);
  expect(TK_RPAREN, 59);
  // A compound literal is a postfix expression: (T){...}.m, (T[]){...}[i].
  if (c99 && tk() == TK_LBRACE) return with_dimensions(postfix_suffixes(compound_literal(t)), dims);
  ExprNode *n = new_node(CAST, cast_expression());
  n->type = t;
  return with_dimensions(n, dims);
}

// One binary precedence level: its operator tokens and node kinds.
struct BinaryOp {
  int token;
  int kind;
};
struct BinaryLevel {
  const BinaryOp *ops;
  int count;
};

constexpr BinaryOp mult_ops[] = {{TK_STAR, MULT}, {TK_SLASH, DIV}, {TK_PERCENT, MOD}};
constexpr BinaryOp add_ops[] = {{TK_PLUS, ADD}, {TK_MINUS, SUB}};
constexpr BinaryOp shift_ops[] = {{TK_LSHIFT, LSHIFT}, {TK_RSHIFT, RSHIFT}};
constexpr BinaryOp rel_ops[] = {
    {TK_LT, LESS}, {TK_LE, LESSEQ}, {TK_GT, GREATER}, {TK_GE, GREATEREQ}};
constexpr BinaryOp eq_ops[] = {{TK_EQ, EQUAL}, {TK_NE, NOTEQUAL}};
constexpr BinaryOp and_ops[] = {{TK_AMP, AND}};
constexpr BinaryOp xor_ops[] = {{TK_CARET, XOR}};
constexpr BinaryOp or_ops[] = {{TK_PIPE, OR}};
constexpr BinaryOp land_ops[] = {{TK_AND_AND, LAND}};
constexpr BinaryOp lor_ops[] = {{TK_OR_OR, LOR}};

// Levels from the tightest (multiplicative, index 0) to logical or.
constexpr BinaryLevel binary_levels[] = {
    {mult_ops, 3}, {add_ops, 2}, {shift_ops, 2}, {rel_ops, 4}, {eq_ops, 2},
    {and_ops, 1},  {xor_ops, 1}, {or_ops, 1},    {land_ops, 1}, {lor_ops, 1}};
constexpr int LAND_LEVEL = 8;
constexpr int LOR_LEVEL = 9;

// The level and node kind of a binary operator token (level -1: none); each
// token belongs to one level at most.
struct BinaryInfo {
  int level = -1;
  int kind = 0;
};
constexpr int TOKEN_KINDS = 128;

BinaryInfo binary_info(int token) {
  static const auto table = [] {
    std::array<BinaryInfo, TOKEN_KINDS> t;
    t.fill(BinaryInfo{-1, 0});
    for (int level = 0; level <= LOR_LEVEL; level++)
      for (int i = 0; i < binary_levels[level].count; i++) {
        const BinaryOp &op = binary_levels[level].ops[i];
        t[op.token] = BinaryInfo{level, op.kind};
      }
    return t;
  }();
  return token >= 0 && token < TOKEN_KINDS ? table[token] : BinaryInfo{};
}

// multiplicative-expression := cast-expression { ('*'|'/'|'%') cast-expression }
// additive-expression := multiplicative-expression { ('+'|'-') ... }
// shift-expression := additive-expression { ('<<'|'>>') ... }
// relational-expression := shift-expression { ('<'|'<='|'>'|'>=') ... }
// equality-expression := relational-expression { ('=='|'!=') ... }
// and-expression := equality-expression { '&' ... }
// exclusive-or-expression := and-expression { '^' ... }
// inclusive-or-expression := exclusive-or-expression { '|' ... }
// logical-and-expression := inclusive-or-expression { '&&' ... }
// logical-or-expression := logical-and-expression { '||' ... }
// The expression of `level` is that of level - 1 followed by operators of
// `level`; unrolled, it is a cast expression followed by the operators of
// each level from the tightest up, which costs no call per level.
ExprNode *binary_expression(int level) {
  ExprNode *n = cast_expression();
  for (int l = 0; l <= level; l++) {
    for (BinaryInfo op = binary_info(tk()); op.level == l; op = binary_info(tk())) {
      advance();
      n = new_node(op.kind, n, binary_expression(l - 1));
    }
    if (l == LAND_LEVEL && node_kind(n) == LAND && tk() == TK_OR_OR) report(222);
  }
  return n;
}

int compound_assign_kind(int token) {
  switch (token) {
    case TK_PLUS_EQ: return ADD;
    case TK_MINUS_EQ: return SUB;
    case TK_STAR_EQ: return MULT;
    case TK_SLASH_EQ: return DIV;
    case TK_PERCENT_EQ: return MOD;
    case TK_AMP_EQ: return AND;
    case TK_CARET_EQ: return XOR;
    case TK_PIPE_EQ: return OR;
    case TK_LSHIFT_EQ: return LSHIFT;
    case TK_RSHIFT_EQ: return RSHIFT;
  }
  return 0;
}

}  // namespace

ExprNode *conditional_expression() {
  DepthGuard guard;
  ExprNode *cond = binary_expression(LOR_LEVEL);
  if (tk() != TK_QUESTION) return cond;
  advance();
  ExprNode *middle = expression();
  expect(TK_COLON, 70);
  ExprNode *last = conditional_expression();
  return new_node(COND, cond, new_node(COLON, middle, last));
}

ExprNode *assignment_expression() {
  DepthGuard guard;
  ExprNode *left = conditional_expression();
  if (tk() == TK_ASSIGN) {
    advance();
    return new_node(ASSIGN, left, assignment_expression());
  }
  int op = compound_assign_kind(tk());
  if (!op) return left;
  advance();
  // The target appears twice: as the left of the assignment and of its
  // operation node; free_expression knows the sharing.
  ExprNode *operation = new_node(op, left, assignment_expression());
  return new_node(ASSIGN_ADD, left, operation);
}

ExprNode *expression() {
  ExprNode *n = assignment_expression();
  while (tk() == TK_COMMA) {
    advance();
    n = new_node(COMMA, n, assignment_expression());
  }
  return n;
}

namespace {

void free_tree(ExprNode *n) {
  if (!n) return;
  if (node_kind(n) == ASSIGN_ADD && n->right && n->right->left == n->left) {
    free_tree(n->right);  // releases the shared target once
  } else {
    free_tree(n->left);
    free_tree(n->right);
  }
  for (ArgNode *a = n->args; a;) {
    ArgNode *next = a->next;
    free_tree(a->arg);
    delete a;
    a = next;
  }
  if (node_kind(n) == STRING || node_kind(n) == COMPOUND_LITERAL) free_clist(n->chars);
  freetyp(n->type);
  delete n;
}

}  // namespace

void free_expression(ExprNode *node) { free_tree(node); }

const char *node_kind_name(int kind) {
  kind &= 0xff;
  if (kind == COMPOUND_LITERAL) return "compound-literal";
  if (kind == LOWERED) return "lowered";
  if (kind < 0 || kind > BITFIELD) return "strange";
  return ename[kind];
}

namespace {

void print_node_line(FILE *f, const ExprNode *n, int indent) {
  fprintf(f, "%*s%s", indent * 2, "", node_kind_name(n->kind));
  if (n->identifier) fprintf(f, " <%s>", n->identifier);
  if (n->type && (node_kind(n) == CONSTANT || node_kind(n) == PCONSTANT)) {
    int t = n->type->flags;
    if (is_float_code(t))
      fprintf(f, " value=%g", (double)const_as_float(n->value, t));
    else if (t & UNSIGNED)
      fprintf(f, " value=%" PRIu64, const_as_uint(n->value, t));
    else
      fprintf(f, " value=%" PRId64, const_as_int(n->value, t));
  }
  if (node_kind(n) == BITFIELD) fprintf(f, " bits=%d@%d", n->bit_width, n->bit_offset);
  if (n->lvalue) fprintf(f, " lvalue");
  if (n->sidefx) fprintf(f, " sidefx");
  if (n->type) {
    fprintf(f, " : ");
    print_type(f, n->type);
  }
  fprintf(f, "\n");
}

}  // namespace

void print_expression(FILE *f, const ExprNode *node, int indent) {
  if (!node) return;
  print_node_line(f, node, indent);
  if (node_kind(node) == ASSIGN_ADD && node->right && node->right->left == node->left) {
    print_expression(f, node->right, indent + 1);  // the shared target once
  } else {
    print_expression(f, node->left, indent + 1);
    print_expression(f, node->right, indent + 1);
  }
  for (const ArgNode *a = node->args; a; a = a->next) print_expression(f, a->arg, indent + 1);
}
