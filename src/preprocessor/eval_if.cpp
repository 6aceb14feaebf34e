// #if and #elif expressions: collects the line, replaces `defined`, expands
// macros and evaluates in 64-bit arithmetic, signed unless an operand is
// unsigned. Operands that && || and ?: skip are parsed but not evaluated, so
// they give no division-by-zero or comma messages.
#include <cctype>
#include <cstring>

#include "preprocessor/pp_state.h"

namespace {

// Evaluates #if conditions by recursive descent over the expanded tokens of one line. eval_if
// gathers and expands the tokens, and eval_tokens then starts parse_comma, which descends through
// parse_cond, parse_binary and parse_unary to parse_primary; a parenthesis there leads back to
// parse_comma. The parse functions share one Eval that holds the read position and a sticky
// failure flag, so a caller must test the flag before it uses a result or reads on. The `eval`
// argument travels down with the parse and is false inside operands whose value is not needed.
constexpr int MAX_NESTING = 1000;  // parentheses and unary operators

// The bits are kept unsigned so that arithmetic wraps instead of overflowing; `uns` only selects
// how division, comparison and right shift read them.
struct Value {
  uint64_t v = 0;
  bool uns = false;
  int64_t s() const { return (int64_t)v; }
};

// `toks` is a reference, so the list must outlive the Eval. Error paths leave `nesting` raised,
// which does no harm because `failed` is never reset.
struct Eval {
  const TokenList &toks;
  size_t pos = 0;
  int64_t line;
  bool failed = false;
  int nesting = 0;
};

// Reports only the first error of an expression. The returned zero is a placeholder; callers
// recognise the failure by e.failed.
Value fail(Eval &e, const char *text, const char *arg = nullptr) {
  if (!e.failed) pp_error(e.line, text, arg);
  e.failed = true;
  return Value{};
}

int peek_kind(const Eval &e) { return e.pos < e.toks.size() ? e.toks[e.pos].kind : TK_END_OF_LIST; }

// ---------------------------------------------------------------- constants

bool parse_suffix(const char *p, bool &uns) {
  int u = 0, l = 0;
  while (*p) {
    if (*p == 'u' || *p == 'U') {
      if (u++ || (l && p[-1] != 'l' && p[-1] != 'L')) return false;
      p++;
    } else if (*p == 'l' || *p == 'L') {
      if (l) return false;
      // Both letters of a long long suffix must have the same case: "LL" is taken whole, while
      // "lL" counts as one l and the second is then refused.
      l = (p[1] == p[0]) ? 2 : 1;
      p += l;
    } else {
      return false;
    }
  }
  uns = u > 0;
  return true;
}

Value number_value(Eval &e, const std::string &text) {
  const char *p = text.c_str();
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
    if (!isxdigit((unsigned char)*p)) return fail(e, "invalid integer constant '%s'", text.c_str());
  } else if (p[0] == '0') {
    base = 8;
  }
  Value r;
  for (; isxdigit((unsigned char)*p); p++) {
    int d = isdigit((unsigned char)*p) ? *p - '0' : tolower((unsigned char)*p) - 'a' + 10;
    // A digit too large for the base stops the loop and is left for parse_suffix to refuse: "08"
    // stops at the 8, and "1.5" likewise fails at the point.
    if (d >= base) break;
    r.v = r.v * base + d;
  }
  bool uns;
  if (!parse_suffix(p, uns)) return fail(e, "invalid integer constant '%s'", text.c_str());
  // A constant above INT64_MAX becomes unsigned even without a suffix, for example
  // 0x8000000000000000.
  r.uns = uns || r.v > (uint64_t)INT64_MAX;
  return r;
}

int hex_value(int c) { return isdigit(c) ? c - '0' : tolower(c) - 'a' + 10; }

// One escape sequence after the backslash; p is advanced past it.
bool escape_value(const char *&p, uint64_t &v) {
  static const char from[] = "ntvbrfa\\?'\"";
  static const char to[] = "\n\t\v\b\r\f\a\\?'\"";
  char c = *p++;
  // The test of `c` is needed because strchr would find a null character at the terminator of
  // `from`.
  if (const char *q = c ? strchr(from, c) : nullptr) {
    v = (unsigned char)to[q - from];
    return true;
  }
  v = 0;
  if (c >= '0' && c <= '7') {
    v = c - '0';
    for (int n = 1; n < 3 && *p >= '0' && *p <= '7'; n++) v = v * 8 + (*p++ - '0');
    return true;
  }
  // The digit limit: -1 lets \x take as many hexadecimal digits as follow, and 0 marks an unknown
  // escape.
  int digits = c == 'x' ? -1 : c == 'u' ? 4 : c == 'U' ? 8 : 0;
  if (digits == 0) return false;
  for (int n = 0; (digits < 0 || n < digits) && isxdigit((unsigned char)*p); n++) v = v * 16 + hex_value(*p++);
  return true;
}

Value char_value(Eval &e, const std::string &text) {
  bool wide = text[0] == 'L';
  const char *p = text.c_str() + (wide ? 2 : 1);
  if (*p == '\'') return fail(e, "empty character constant");
  uint64_t v;
  if (*p == '\\') {
    p++;
    // Saved for the message, since escape_value moves p on even when it fails.
    int bad = (unsigned char)*p;
    if (!escape_value(p, v)) {
      if (!e.failed) pp_error(e.line, "invalid escape sequence '\\%c'", bad);
      e.failed = true;
      return Value{};
    }
  } else {
    v = (unsigned char)*p++;
  }
  if (*p && *p != '\'') pp_warning(e.line, "multicharacter constant");
  Value r;
  bool plain_signed = !wide && !unsigned_char;
  // A plain character is cut to 8 bits and sign-extended unless unsigned_char is set: '\377' is
  // 255, then -1. A wide one keeps its full value.
  r.v = plain_signed ? (uint64_t)(int64_t)(int8_t)(v & 0xff) : wide ? v : (v & 0xff);
  return r;
}

// ---------------------------------------------------------------- operators

Value parse_comma(Eval &e, bool eval);

Value parse_primary(Eval &e, bool eval) {
  if (e.pos >= e.toks.size()) return fail(e, "truncated constant integral expression");
  const PPToken &t = e.toks[e.pos++];
  switch (t.kind) {
    case TK_NUMBER: return number_value(e, t.text);
    case TK_CHAR: return char_value(e, t.text);
    // A name still present after expansion counts as signed 0.
    case TK_NAME: return Value{};
    case TK_LPAREN: {
      Value v = parse_comma(e, eval);
      if (e.failed) return v;
      if (peek_kind(e) != TK_RPAREN) return fail(e, "a right parenthesis was expected");
      e.pos++;
      return v;
    }
  }
  // These ranges rely on the order of the token kinds in their enumeration; moving a kind there
  // can change which message appears.
  if ((t.kind >= TK_SLASH && t.kind <= TK_DSHARP) || (t.kind >= TK_DIG_LBRACKET && t.kind <= TK_DIG_DSHARP))
    return fail(e, "rogue operator '%s' in constant integral expression", token_spelling(t.kind));
  return fail(e, "invalid token in constant integral expression");
}

Value parse_unary(Eval &e, bool eval) {
  int k = peek_kind(e);
  if (k != TK_PLUS && k != TK_MINUS && k != TK_TILDE && k != TK_NOT) return parse_primary(e, eval);
  if (++e.nesting > MAX_NESTING) return fail(e, "invalid token in constant integral expression");
  e.pos++;
  Value v = parse_unary(e, eval);
  e.nesting--;
  switch (k) {
    // The operand keeps its signedness, so -1u is the largest 64-bit value and -1u > 0 holds.
    case TK_MINUS: v.v = 0 - v.v; break;
    case TK_TILDE: v.v = ~v.v; break;
    case TK_NOT: v = Value{v.v == 0, false}; break;
  }
  return v;
}

// Higher numbers bind tighter; 0 means the token is no binary operator and ends the operand loop.
int precedence(int kind) {
  switch (kind) {
    case TK_OR_OR: return 1;
    case TK_AND_AND: return 2;
    case TK_PIPE: return 3;
    case TK_CARET: return 4;
    case TK_AMP: return 5;
    case TK_EQ: case TK_NE: return 6;
    case TK_LT: case TK_LE: case TK_GT: case TK_GE: return 7;
    case TK_LSHIFT: case TK_RSHIFT: return 8;
    case TK_PLUS: case TK_MINUS: return 9;
    case TK_STAR: case TK_SLASH: case TK_PERCENT: return 10;
  }
  return 0;
}

// The result has the signedness of the left operand alone. A negative count is treated like one of
// 64 or more: 1 << 64 gives 0, and -8 >> 70 gives -1, as if the sign bit had filled every place.
Value shift(uint64_t v, bool uns, Value count, bool left) {
  bool out_of_range = count.uns ? count.v >= 64 : (count.s() < 0 || count.s() >= 64);
  if (out_of_range) return Value{left || uns || (int64_t)v >= 0 ? 0 : ~0ull, uns};
  if (left) return Value{v << count.v, uns};
  if (uns) return Value{v >> count.v, uns};
  return Value{(uint64_t)((int64_t)v >> count.v), uns};
}

Value divide(Eval &e, Value a, Value b, bool eval, bool rem) {
  bool uns = a.uns || b.uns;
  // A skipped division still yields its signedness, because ?: needs it: in 1 ? -1 : 1u/0 the
  // result is unsigned.
  if (!eval) return Value{0, uns};
  if (b.v == 0) return fail(e, "division by 0");
  if (uns) return Value{rem ? a.v % b.v : a.v / b.v, true};
  // This quotient does not fit in int64_t and the division could trap, so the wrapped result is
  // given directly.
  if (a.s() == INT64_MIN && b.s() == -1) return Value{rem ? 0 : a.v, false};
  return Value{(uint64_t)(rem ? a.s() % b.s() : a.s() / b.s()), false};
}

// One unsigned operand makes the comparison unsigned: -1 < 0u is false, as -1 reads as the largest
// value.
bool compare(int op, Value a, Value b) {
  bool uns = a.uns || b.uns;
  bool lt = uns ? a.v < b.v : a.s() < b.s();
  bool eq = a.v == b.v;
  switch (op) {
    case TK_LT: return lt;
    case TK_LE: return lt || eq;
    case TK_GT: return !lt && !eq;
    case TK_GE: return !lt;
    case TK_EQ: return eq;
    case TK_NE: return !eq;
  }
  return false;
}

Value binary(Eval &e, int op, Value a, Value b, bool eval) {
  bool uns = a.uns || b.uns;
  switch (op) {
    case TK_STAR: return Value{a.v * b.v, uns};
    case TK_SLASH: return divide(e, a, b, eval, false);
    case TK_PERCENT: return divide(e, a, b, eval, true);
    case TK_PLUS: return Value{a.v + b.v, uns};
    case TK_MINUS: return Value{a.v - b.v, uns};
    case TK_LSHIFT: return shift(a.v, a.uns, b, true);
    case TK_RSHIFT: return shift(a.v, a.uns, b, false);
    case TK_AMP: return Value{a.v & b.v, uns};
    case TK_CARET: return Value{a.v ^ b.v, uns};
    case TK_PIPE: return Value{a.v | b.v, uns};
  }
  return Value{compare(op, a, b), false};
}

// Binary operators of at least precedence `min`, left-associative; && and
// || evaluate their right operand only when it decides the result.
Value parse_binary(Eval &e, int min, bool eval) {
  Value a = parse_unary(e, eval);
  for (;;) {
    if (e.failed) return a;
    int op = peek_kind(e), prec = precedence(op);
    if (prec < min || prec == 0) return a;
    e.pos++;
    bool rhs_eval = eval;
    if (op == TK_AND_AND) rhs_eval = eval && a.v != 0;
    if (op == TK_OR_OR) rhs_eval = eval && a.v == 0;
    // Asking for prec + 1 gives left associativity: in 10-4-3 the right operand is just 4, and the
    // loop then subtracts 3 from 6.
    Value b = parse_binary(e, prec + 1, rhs_eval);
    if (op == TK_AND_AND) a = Value{a.v != 0 && b.v != 0, false};
    else if (op == TK_OR_OR) a = Value{a.v != 0 || b.v != 0, false};
    else a = binary(e, op, a, b, rhs_eval);
  }
}

Value parse_cond(Eval &e, bool eval) {
  Value c = parse_binary(e, 1, eval);
  if (e.failed || peek_kind(e) != TK_QUESTION) return c;
  e.pos++;
  // The third operand recurses into parse_cond directly, so a long a ? b : c ? d : e chain must be
  // counted here to bound the stack.
  if (++e.nesting > MAX_NESTING) return fail(e, "invalid token in constant integral expression");
  Value a = parse_comma(e, eval && c.v != 0);
  if (e.failed) return a;
  if (peek_kind(e) != TK_COLON) return fail(e, "a colon was expected");
  e.pos++;
  Value b = parse_cond(e, eval && c.v == 0);
  e.nesting--;
  Value r = c.v != 0 ? a : b;
  // Signedness comes from both branches, whichever is chosen: (1 ? -1 : 0u) > 0 is true.
  r.uns = a.uns || b.uns;
  return r;
}

Value parse_comma(Eval &e, bool eval) {
  if (++e.nesting > MAX_NESTING) return fail(e, "invalid token in constant integral expression");
  Value v = parse_cond(e, eval);
  while (!e.failed && peek_kind(e) == TK_COMMA) {
    e.pos++;
    if (eval) pp_warning(e.line, "ISO C forbids evaluated comma operators in #if expressions");
    v = parse_cond(e, eval);
  }
  e.nesting--;
  return v;
}

}  // namespace

// Evaluates expanded tokens: 1 true, 0 false, -1 after an error.
int eval_tokens(const TokenList &toks, int64_t line) {
  Eval e{toks, 0, line};
  Value v = parse_comma(e, true);
  if (e.failed) return -1;
  // A complete expression may stop early, as in "1 2", where no operator joins the second number.
  if (e.pos < toks.size()) {
    pp_error(line, "trailing garbage in constant integral expression");
    return -1;
  }
  return v.v != 0;
}

int eval_if(Preprocessor &pp, SourceFile &f, int64_t line) {
  TokenList toks = read_line_tokens(pp, f);
  if (toks.empty()) return pp_error(line, "void condition for a #if/#elif"), -1;
  pp.in_if = true;
  TokenList expanded = expand_list(pp, std::move(toks));
  // Cleared before the failure test so that a failed expansion does not leave the flag set.
  pp.in_if = false;
  if (pp.failed) return -1;
  // Reached when the macros expand to nothing, as with #if E after an empty #define E.
  if (expanded.empty()) return pp_error(line, "void condition (after expansion) for a #if/#elif"), -1;
  return eval_tokens(expanded, line);
}
