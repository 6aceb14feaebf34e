// Format strings of the printf and scanf families: each conversion of a
// literal format is checked against the argument it consumes, and the
// features the format uses decide whether a smaller library variant of the
// function can be called instead.
#include <cstring>
#include <string>

#include "declaration.h"
#include "main.h"
#include "type_expr.h"
#include "type_expr_internal.h"

namespace {

// Feature bits of a format (the mask starts at 1).
enum : unsigned long {
  // Bit 0x1 is left out because FormatState starts with it set. These values end up in decimal in
  // the symbol name built by redirect_masked, so renumbering a bit renames that symbol: a lone %d
  // gives 0x1 | 0x80 = 129.
  F_H = 0x2, F_L = 0x4, F_LL = 0x8, F_FLOAT = 0x10, F_x = 0x20, F_X = 0x40, F_d = 0x80,
  F_o = 0x100, F_i = 0x200, F_u = 0x400, F_s = 0x800, F_c = 0x1000, F_PERCENT = 0x2000,
  F_n = 0x4000, F_HASH = 0x8000, F_ZERO = 0x10000, F_MINUS = 0x20000, F_SPACE = 0x40000,
  F_PLUS = 0x80000, F_WIDTH = 0x100000, F_STAR = 0x200000, F_PRECISION = 0x400000,
  F_OTHER = 0x800000, F_SCANSET = 0x1000000,
};

enum class Length { None, HH, H, L, LL, BigL };

// Shared by the conversions of one format: next_arg moves on as they consume arguments, while
// mask, level and suspicious accumulate and are never reset.
struct FormatState {
  bool scanf_like;
  ArgNode *next_arg;
  unsigned long mask = 1;
  // Takes the values 0, 1, 3 or 7, because steps are OR-ed in: 1 for a plain conversion or %%, 3
  // for flags, width, precision, n, p or a scanset, 7 for floating point. Length modifiers do not
  // raise it.
  int level = 0;
  bool suspicious = false;
};

// Running out of arguments yields null, which the matchers below treat as a mismatch.
const Type *take_argument(FormatState &s) {
  if (!s.next_arg) {
    s.suspicious = true;
    return nullptr;
  }
  const Type *t = s.next_arg->arg->type;
  s.next_arg = s.next_arg->next;
  return t;
}

// HH and H map to INT because the argument has already been promoted by the time printf receives
// it. For scanf the pointed-to object keeps its size, hence the separate table below.
int integer_code(Length l) {
  switch (l) {
    case Length::None: case Length::HH: case Length::H: case Length::BigL: return INT;
    case Length::L: return LONG;
    case Length::LL: return LLONG;
  }
  return INT;
}

// The object type a scanf conversion stores through its pointer.
int scanf_integer_code(Length l) {
  switch (l) {
    case Length::HH: return CHAR;
    case Length::H: return SHORT;
    case Length::None: case Length::BigL: return INT;
    case Length::L: return LONG;
    case Length::LL: return LLONG;
  }
  return INT;
}

// Variable arguments are promoted, so a char or short argument passes as int.
bool integer_matches(const Type *t, int code, bool unsigned_ok) {
  if (!t || !is_integer_code(t->flags)) return false;
  int promoted = promote(t->flags);
  if ((promoted & NQ) != code) return false;
  // Signedness counts in one direction: an unsigned long is refused for %ld, but a signed long
  // passes for %lu.
  return unsigned_ok || !(promoted & UNSIGNED);
}

bool pointer_to(const Type *t, int code) {
  return t && (t->flags & NQ) == POINTER && t->next && (t->next->flags & NQ) == code;
}

// A null t fails in every branch, so a missing argument needs no test of its own here.
bool printf_argument_ok(char conv, Length len, const Type *t) {
  switch (conv) {
    case 'd': case 'i': return integer_matches(t, integer_code(len), false);
    case 'o': case 'x': case 'X': case 'u': return integer_matches(t, integer_code(len), true);
    case 'c': return integer_matches(t, INT, true);
    case 's': return pointer_to(t, CHAR);
    case 'p': return pointer_to(t, VOID);
    case 'n': return pointer_to(t, integer_code(len));
    case 'e': case 'f': case 'g': case 'E': case 'G':
      if (len == Length::BigL) return t && (t->flags & NQ) == LDOUBLE;
      // A float variable argument arrives as double, so both types satisfy a conversion without L.
      return t && ((t->flags & NQ) == DOUBLE || (t->flags & NQ) == FLOAT);
  }
  return false;
}

bool scanf_argument_ok(char conv, Length len, const Type *t) {
  switch (conv) {
    case 'd': case 'i': case 'n':
      // pointer_to has to be tested first: it establishes that t and t->next are non-null before
      // the flags are read.
      return pointer_to(t, scanf_integer_code(len)) && !(t->next->flags & UNSIGNED);
    case 'o': case 'x': case 'X': case 'u': return pointer_to(t, scanf_integer_code(len));
    case 'c': case 's': case '[': return pointer_to(t, CHAR);
    case 'p': return pointer_to(t, POINTER);
    case 'e': case 'f': case 'g': case 'E': case 'G':
      // Nothing is promoted behind a pointer, so the three sizes must match exactly: %f wants
      // float, %lf double, %Lf long double.
      return pointer_to(t, len == Length::BigL ? LDOUBLE : len == Length::L ? DOUBLE : FLOAT);
  }
  return false;
}

// Zero means the letter is no known conversion, which conversion() marks as suspicious.
unsigned long conversion_bit(char c) {
  switch (c) {
    case 'e': case 'f': case 'g': case 'E': case 'G': return F_FLOAT;
    case 'x': return F_x;
    case 'X': return F_X;
    case 'd': return F_d;
    case 'o': return F_o;
    case 'i': return F_i;
    case 'u': return F_u;
    case 's': return F_s;
    case 'c': return F_c;
    case 'n': return F_n;
    case 'p': return F_OTHER;
    case '[': return F_SCANSET;
  }
  return 0;
}

unsigned long flag_bit(char c) {
  switch (c) {
    case '#': return F_HASH;
    case '0': return F_ZERO;
    case '-': return F_MINUS;
    case ' ': return F_SPACE;
    case '+': return F_PLUS;
  }
  return 0;
}

// In "%-05d" this consumes '-' and '0' and returns the index of '5', which parse_number then reads
// as the width.
size_t parse_flags(const std::string &f, size_t i, FormatState &s) {
  unsigned long seen = 0;
  while (i < f.size() && flag_bit(f[i])) {
    unsigned long b = flag_bit(f[i]);
    // seen covers one conversion while s.mask covers the whole format, so the same flag in two
    // conversions is not reported as a repeat.
    if (seen & b) report(2, std::string(1, f[i]).c_str());
    seen |= b;
    s.mask |= b;
    s.level |= 3;
    i++;
  }
  return i;
}

// Field width or precision: digits or '*'.
size_t parse_number(const std::string &f, size_t i, FormatState &s, unsigned long bit,
                    bool &suppress) {
  if (i < f.size() && f[i] == '*') {
    s.mask |= F_STAR;
    s.level |= 3;
    // For scanf '*' suppresses the assignment and consumes nothing. For printf it takes an integer
    // argument, and must do so before the conversion takes its own: "%*d" uses the width first,
    // then the value.
    if (s.scanf_like)
      suppress = true;
    else if (!integer_matches(take_argument(s), INT, true))
      s.suspicious = true;
    return i + 1;
  }
  // The digits may be absent and their value is not kept. The caller passes bit 0 for a precision
  // because F_PRECISION is already set at the '.'.
  if (i < f.size() && isdigit((unsigned char)f[i])) {
    s.mask |= bit;
    s.level |= 3;
    while (i < f.size() && isdigit((unsigned char)f[i])) i++;
  }
  return i;
}

size_t parse_length(const std::string &f, size_t i, FormatState &s, Length &len) {
  // Reading past the end gives a zero character, so the look-ahead for "hh" and "ll" needs no
  // bounds test.
  auto at = [&](size_t k) { return i + k < f.size() ? f[i + k] : '\0'; };
  len = Length::None;
  switch (at(0)) {
    case 'h':
      if (at(1) == 'h') {
        s.mask |= F_OTHER;
        len = Length::HH;
        return i + 2;
      }
      s.mask |= F_H;
      len = Length::H;
      return i + 1;
    case 'l':
      if (at(1) == 'l') {
        s.mask |= F_LL;
        len = Length::LL;
        return i + 2;
      }
      s.mask |= F_L;
      len = Length::L;
      return i + 1;
    case 'j':
      s.mask |= F_LL | F_OTHER;
      len = Length::LL;
      return i + 1;
    // len stays None, so the argument is checked like that of a conversion without a modifier.
    case 'z': case 't':
      s.mask |= F_OTHER;
      return i + 1;
    case 'L':
      len = Length::BigL;
      return i + 1;
  }
  return i;
}

size_t skip_scanset(const std::string &f, size_t i) {
  i++;  // '['
  if (i < f.size() && f[i] == '^') i++;
  // A ']' directly after "[" or "[^" belongs to the set and does not close it: in "[^]a]" the last
  // ']' is the end.
  if (i < f.size() && f[i] == ']') i++;
  while (i < f.size() && f[i] != ']') i++;
  return i < f.size() ? i + 1 : i;
}

// One conversion (flags, width, precision, length, letter) after its '%'; returns the index after it.
size_t conversion(const std::string &f, size_t i, FormatState &s) {
  if (i < f.size() && f[i] == '%') {
    s.mask |= F_PERCENT;
    s.level |= 1;
    return i + 1;
  }
  bool suppress = false;
  i = parse_flags(f, i, s);
  i = parse_number(f, i, s, F_WIDTH, suppress);
  if (i < f.size() && f[i] == '.') {
    s.mask |= F_PRECISION;
    s.level |= 3;
    bool dummy = false;
    i = parse_number(f, i + 1, s, 0, dummy);
  }
  Length len;
  i = parse_length(f, i, s, len);
  if (i >= f.size()) {
    s.suspicious = true;
    return i;
  }
  char c = f[i];
  unsigned long bit = conversion_bit(c);
  // Scanning resumes after the bad letter, and no argument is consumed for it.
  if (!bit || (c == '[' && !s.scanf_like)) {
    s.suspicious = true;
    return i + 1;
  }
  s.mask |= bit;
  s.level |= 1;
  if (c == 'n' || c == 'p' || c == '[') s.level |= 3;
  // Level 7 keeps check_format_call from choosing a smaller variant.
  if (bit == F_FLOAT) s.level |= 7;
  size_t end = c == '[' ? skip_scanset(f, i) : i + 1;
  // A suppressed conversion must leave next_arg alone, or the later ones would be checked against
  // the wrong arguments.
  if (!suppress) {
    const Type *t = take_argument(s);
    bool ok = s.scanf_like ? scanf_argument_ok(c, len, t) : printf_argument_ok(c, len, t);
    if (!ok) s.suspicious = true;
  }
  return end;
}

// The characters of the string literal under a decayed format argument.
bool literal_format(const ExprNode *arg, std::string &text) {
  // Descends through array decay, first-element and cast nodes. Anything else means the text is
  // unknown, and the call is left as it is.
  while (arg && node_kind(arg) != STRING) {
    int k = node_kind(arg);
    if (k != ADDRESS_ARRAY && k != FIRSTELEMENT && k != CAST) return false;
    arg = arg->left;
  }
  if (!arg) return false;
  for (const ConstList *e = arg->chars; e; e = e->next) {
    int64_t c = e->sub ? const_as_int(e->sub->value, CHAR) : 0;
    // Leaving at the last element before the zero test keeps the terminator from being reported as
    // an embedded zero.
    if (!e->next) break;  // the terminating zero
    if (c == 0) {
      report(215);
      return false;
    }
    text += (char)c;
  }
  return true;
}

void replace_callee(ExprNode *call, Var *v) {
  ExprNode *f = call->left;
  f->var = v;
  f->identifier = const_cast<char *>(v->identifier);
  // The node gets its own copy of the type in place of the one freed here, so it does not share
  // v's.
  freetyp(f->type);
  f->type = copy_type(v->type);
  if (debug_flags & 1) printf("repl=%s\n", v->identifier);
}

Var *external_function(const char *name) {
  Var *v = find_ext_var(name);
  return v && (v->type->flags & NQ) == FUNCTION ? v : nullptr;
}

// For printf("%d") the call goes to "printf.1", and "vfprintf.129" is added as a needs-only
// variable recording the features used. Both are looked up first, so later calls reuse them.
void redirect_masked(ExprNode *call, Var *fn, const FormatState &s) {
  char name[256];
  snprintf(name, sizeof name, "%s.%lu", fn->identifier, 1UL);
  Var *v = find_ext_var(name);
  if (!v) v = add_var(name, copy_type(fn->type), EXTERN, nullptr);
  snprintf(name, sizeof name, "%s.%lu", s.scanf_like ? "vfscanf" : "vfprintf", s.mask);
  if (!find_ext_var(name)) {
    Var *needs = add_var(name, new_type(INT), EXTERN, nullptr);
    needs->flags |= VAR_NEEDS_ONLY;
  }
  replace_callee(call, v);
}

void use_smaller_variant(ExprNode *call, Var *fn, int level) {
  if (debug_flags & 1) printf("fused=%d\n", level);
  // Level 3 starts at variant 2, the others at their own number. Level 0 tries __v0printf,
  // __v1printf and __v2printf in turn; if none is declared as a function, the call stays
  // unchanged.
  for (int d = level == 3 ? 2 : level; d <= 2; d++) {
    std::string name = "__v" + std::to_string(d) + fn->identifier;
    if (Var *v = external_function(name.c_str())) {
      replace_callee(call, v);
      return;
    }
  }
}

}  // namespace

void check_format_call(ExprNode *call, Var *fn) {
  if (!(fn->flags & (VAR_PRINTF_LIKE | VAR_SCANF_LIKE))) return;
  const StructDecl *d = fn->type->members;
  if (!d || d->count == 0) return;
  int format_index = d->count - 1;
  // The format is the last parameter before a closing VOID member: with a pointer and VOID, count
  // is 2 and the index goes from 1 to 0.
  if ((d->members[format_index].type->flags & NQ) == VOID) format_index--;
  ArgNode *a = call->args;
  for (int i = 0; a && i < format_index; i++) a = a->next;
  std::string text;
  if (!a || !literal_format(a->arg, text)) return;
  FormatState s;
  s.scanf_like = fn->flags & VAR_SCANF_LIKE;
  s.next_arg = a->next;
  for (size_t i = 0; i < text.size();) {
    if (text[i++] != '%') continue;
    i = conversion(text, i, s);
  }
  // Reported once per call, however many conversions fail, and the callee may still be replaced
  // below.
  if (s.suspicious) report(214);
  if (mask_opt) {
    redirect_masked(call, fn, s);
  } else if (s.level < 7) {
    use_smaller_variant(call, fn, s.level);
  }
}
