// Declaration specifiers: storage classes, type specifiers combined through
// settyp, qualifiers, struct/union/enum specifiers, typedef names and the
// target's extension keywords. The base type goes to the caller; everything
// else lands in decl_attributes, which the declaration routine reads next.
#include <cstring>
#include <string>
#include <vector>

#include "declaration.h"
#include "machines/jrisc/machine.h"
#include "main.h"
#include "parse_expr.h"
#include "tokens.h"
#include "type_expr.h"

// Turns the run of names at the head of a declaration into one base type plus a set of attributes.
// declaration_specifiers clears this record and a local Specifiers, then calls specifier once per
// name; the handler found for the name notes its effect in one of the two. finish_specifiers then
// builds or completes the type from the Specifiers and records here what kind of specifiers were
// seen. Every run starts by clearing this shared record, so a caller must take what it needs
// before another specifier parse begins.
DeclAttributes decl_attributes;

namespace {

struct Keyword {
  const char *name;
  int value;
};

// The OpenCL vector element names and the first vector code of each.
constexpr Keyword vector_names[] = {
    {"bool", VECTOR_BOOL},   {"char", VECTOR_CHAR},  {"uchar", VECTOR_CHAR | UNSIGNED},
    {"short", VECTOR_SHORT}, {"ushort", VECTOR_SHORT | UNSIGNED},
    {"int", VECTOR_INT},     {"uint", VECTOR_INT | UNSIGNED},
    {"long", VECTOR_LONG},   {"ulong", VECTOR_LONG | UNSIGNED},
    {"float", VECTOR_FLOAT},
};
// The names that start a declaration (besides typedef names). _Bool and
// the C11 words are among them, so that a block's "_Bool b;" or
// "_Static_assert(...);" is read as a declaration.
const char *const declaration_words[] = {
    "auto", "char", "const", "double", "enum", "extern", "float", "int", "long",
    "register", "short", "signed", "static", "struct", "typedef", "union",
    "unsigned", "void", "volatile", "__reg", "__attr", "__vattr", "__mask",
    "__readsmem", "__writesmem", "_Bool", "_Static_assert", "_Alignas", "_Noreturn",
    "_Thread_local", "_Atomic"};

// Zero doubles as "not found", so an entry whose value is 0 would look absent to the caller.
int lookup(const Keyword *table, size_t n, const char *name) {
  for (size_t i = 0; i < n; i++)
    if (!strcmp(table[i].name, name)) return table[i].value;
  return 0;
}
template <size_t N>
int lookup(const Keyword (&table)[N], const char *name) {
  return lookup(table, N, name);
}

// The typedef test comes last and uses the innermost binding, so a variable that hides a typedef
// name makes the name an ordinary identifier here.
bool is_declaration_word(const char *name) {
  static const WordIndex index(declaration_words, [](const char *w) { return w; });
  if (index.find(name) >= 0) return true;
  if (c99 && !strcmp(name, "restrict")) return true;
  return is_typedef_name(name);
}

}  // namespace

// With look_ahead the token after the current one is judged and nothing is consumed;
// unsupported_word uses this to see past a '('.
bool is_declaration_start(bool look_ahead) {
  if (!look_ahead) return tk() == TK_NAME && is_declaration_word(tk_text());
  std::string text;
  return peek_next_kind(&text) == TK_NAME && is_declaration_word(text.c_str());
}

// Folds one more basic type word into the code gathered so far. In C99 mode "long long int" goes 0
// to LONG, LONG to LLONG, and the final INT leaves LLONG as it is. "int long" gives LONG, since
// INT yields to a later SHORT or LONG.
int settyp(int new_spec, int old) {
  if (debug_flags & 1) printf("settyp: new=%d old=%d\n", new_spec, old);
  if (old == LONG && new_spec == FLOAT) {
    report(203);
    return DOUBLE;
  }
  if (old == LONG && new_spec == DOUBLE) return LDOUBLE;
  // Outside C99 mode a second long matches none of the cases below and ends in message 47.
  if (old == LONG && new_spec == LONG && c99) return LLONG;
  if (old == 0) return new_spec;
  if (old == INT && (new_spec == SHORT || new_spec == LONG)) return new_spec;
  if (old == INT && new_spec == INT) {
    report(48);
    return INT;
  }
  if (new_spec == INT) {
    if (old == SHORT || old == LONG || old == LLONG) return old;
    report(48);
    return new_spec;
  }
  // For a pair that cannot be combined the later word wins, so the parse still has a usable code.
  report(47);
  return new_spec;
}

namespace {

// The state of one specifier parse.
struct Specifiers {
  int code = 0;            // basic type so far (0 none)
  int quals = 0;           // CONST, VOLATILE (and RESTRICT) given
  int sign = 0;            // UNSIGNED or SIGNED_GIVEN
  bool is_bool = false;
  // Owned here until finish_specifiers hands it to the caller; give_type frees it when another
  // type replaces it.
  Type *given = nullptr;   // struct/union/enum, typedef or vector type
  // Lets storage_specifier notice a storage class written after the type, as in "int static x".
  bool type_or_qual_seen = false;
  std::string type_attr;   // __attr texts
};

void append_attr(std::string &text, const std::string &piece) {
  if (!text.empty()) text += ";";
  text += piece;
}

// '(' string { string } ')' after __reg, __attr, __vattr: the decoded
// text, adjacent literals joined (the attribute macros expand to several).
std::string string_argument() {
  if (!accept(TK_LPAREN)) report(151);
  if (tk() != TK_STRING) report(229);
  std::string text = adjacent_strings();
  expect(TK_RPAREN, 59);
  return text;
}

// Numbering starts at 1, which leaves 0 free to mean "no register"; numbers without a name are
// skipped.
int register_number(const std::string &name) {
  for (int r = 1; r <= MAXR; r++)
    if (reg_names[r] && name == reg_names[r]) return r;
  return 0;
}

void reg_specifier() {
  std::string name = string_argument();
  int r = register_number(name);
  if (!r) report(220, name.c_str());
  // An unknown name stores 0, the same as if no register had been asked for.
  decl_attributes.reg = r;
}

void mask_specifier() {
  if (!accept(TK_LPAREN)) report(151);
  ExprNode *e = conditional_expression();
  int64_t v = 0;
  // The order matters: type_expression has to succeed on the tree before integer_constant
  // evaluates it.
  if (type_expression(e, nullptr) && integer_constant(e, v))
    decl_attributes.mask = (uint64_t)v;
  else
    report(18);
  free_expression(e);
  expect(TK_RPAREN, 59);
}

// __readsmem/__writesmem '(' type-name ')'
void memory_access_specifier(const char *what) {
  if (!accept(TK_LPAREN)) report(151);
  // A specifier parse begins by clearing decl_attributes, so what this declaration has gathered so
  // far is put aside and restored after the type name. The same goes for current_name, which must
  // not pick up anything from the type name.
  DeclAttributes saved = decl_attributes;
  std::string saved_name = current_name;
  Type *t = parse_type_name();
  current_name = saved_name;
  decl_attributes = saved;
  char entry[64];
  // Only the type's flags enter the text, so the type can be freed right after. The entry brings
  // its own leading ';', which means vattr starts with one even when it was empty.
  snprintf(entry, sizeof entry, ";%s(%d)", what, t->flags);
  decl_attributes.vattr += entry;
  freetyp(t);
  expect(TK_RPAREN, 59);
}

void storage_specifier(Specifiers &s, int sc) {
  if (decl_attributes.storage_class) report(49);
  if (s.type_or_qual_seen) report(50);
  // A second storage class is reported but replaces the first.
  decl_attributes.storage_class = sc;
}

void qualifier(Specifiers &s, int bit) {
  if (s.quals & bit) report(58);
  s.quals |= bit;
  s.type_or_qual_seen = true;
}

void sign_specifier(Specifiers &s, int bit) {
  if (s.sign) report(58);
  // After "signed unsigned" both bits are set; finish_specifiers then treats the type as unsigned.
  s.sign |= bit;
  s.type_or_qual_seen = true;
}

void bool_specifier(Specifiers &s) {
  if (s.sign) report(58);
  if (s.code || s.given) report(48);
  s.is_bool = true;
  // _Bool travels as CHAR with is_bool set; finish_specifiers adds UNSIGNED and BOOL_QUAL to the
  // code.
  s.code = CHAR;
  s.type_or_qual_seen = true;
}

void basic_specifier(Specifiers &s, int code) {
  if (s.is_bool) report(48);
  s.code = settyp(code, s.code);
  s.type_or_qual_seen = true;
}

// A vector name such as "float4" in OpenCL mode: its code, or 0.
int vector_specifier(const char *name) {
  size_t len = strlen(name);
  size_t digits = 0;
  while (digits < len && isdigit((unsigned char)name[len - 1 - digits])) digits++;
  // A name with no trailing digits, or made of digits alone, has no base name to look up.
  if (!digits || digits == len) return 0;
  std::string base(name, len - digits);
  int first = lookup(vector_names, base.c_str());
  if (!first) return 0;
  int n = atoi(name + len - digits);
  if (n != 2 && n != 3 && n != 4 && n != 8 && n != 16) return 0;
  // The codes of one element type follow each other by element count: "uint4" splits into "uint"
  // and 4 and gives (VECTOR_INT | UNSIGNED) + 3.
  return first + n - 1;
}

bool target_attribute(const char *name) {
  static const WordIndex index(attr_keywords, [](const char *w) { return w; });
  if (int i = index.find(name); i >= 0) {
    // The word's position in attr_keywords is its bit number, so the table can hold at most 64
    // words and reordering it changes the meaning of attr_bits.
    uint64_t bit = uint64_t{1} << i;
    if (decl_attributes.attr_bits & bit) report(227, name);
    decl_attributes.attr_bits |= bit;
    return true;
  }
  return false;
}

// Takes ownership of t. A conflict with an earlier type or sign is reported, then the new type
// replaces a previously given one. The result is always true, so specifier can return it directly.
bool give_type(Specifiers &s, Type *t) {
  if (s.code || s.given || s.sign || s.is_bool) report(48);
  freetyp(s.given);
  s.given = t;
  s.type_or_qual_seen = true;
  return true;
}

// Handlers of the specifier keywords, called after the keyword is consumed.
void struct_word(Specifiers &s, int kind) { give_type(s, struct_or_union_specifier(kind)); }
void enum_word(Specifiers &s, int) { give_type(s, enum_specifier()); }
void memory_word(Specifiers &, int which) {
  memory_access_specifier(which == 'r' ? "readmem" : "writemem");
}
void bool_word(Specifiers &s, int) { bool_specifier(s); }
void basic_word(Specifiers &s, int code) { basic_specifier(s, code); }
void qualifier_word(Specifiers &s, int bit) { qualifier(s, bit); }
void sign_word(Specifiers &s, int bit) { sign_specifier(s, bit); }
void storage_word(Specifiers &s, int sc) { storage_specifier(s, sc); }
// _Noreturn arrives with 0: the word is accepted and leaves no trace in the attributes.
void inline_word(Specifiers &, int is_inline) {
  if (is_inline) decl_attributes.is_inline = true;
}
void reg_word(Specifiers &, int) { reg_specifier(); }
// _Alignas '(' ( type-name | constant-expression ) ')': the strictest one
// given counts; 0 asks for nothing.
void alignas_word(Specifiers &, int) {
  if (!accept(TK_LPAREN)) report(151);
  int64_t align = 0;
  // The token after '(' decides between the two forms: a word that can start a declaration means a
  // type name, anything else an expression.
  if (is_declaration_start(false)) {
    DeclAttributes saved = decl_attributes;
    Type *t = parse_type_name();
    decl_attributes = saved;
    align = type_align(t);
    freetyp(t);
  } else {
    ExprNode *e = conditional_expression();
    if (!type_expression(e, nullptr) || !integer_constant(e, align)) {
      report(18);
      align = 0;
    } else if (align < 0 || (align & (align - 1))) {
      // Zero and powers of two pass the test: 8 & 7 is 0, whereas 12 & 11 is 8, so 12 is reported
      // and then counts as no request.
      report(MSG_BAD_ALIGNMENT, (long long)align);
      align = 0;
    }
    free_expression(e);
  }
  expect(TK_RPAREN, 59);
  if (align > decl_attributes.align) decl_attributes.align = align;
}
// _Thread_local and _Atomic: one message, and the declaration goes on as if
// the word were not there (the _Atomic(type-name) form gives its type).
void unsupported_word(Specifiers &s, int atomic) {
  report(MSG_NOT_SUPPORTED, atomic ? "_Atomic" : "_Thread_local");
  // Without a type name behind it the '(' is left unconsumed, as it may belong to the declarator.
  if (!atomic || tk() != TK_LPAREN || !is_declaration_start(true)) return;
  advance();  // '('
  give_type(s, parse_type_name());
  expect(TK_RPAREN, 59);
}
void mask_word(Specifiers &, int) { mask_specifier(); }
// __attr text is collected for the type and attached by finish_specifiers, while __vattr text goes
// to the declared object through decl_attributes.
void attr_word(Specifiers &s, int) { append_attr(s.type_attr, string_argument()); }
void vattr_word(Specifiers &, int) { decl_attributes.vattr += ";" + string_argument(); }

// The C11 words are reserved identifiers, so every mode takes them.
enum class Gate { Any, C99 };

// One row per keyword; arg is handed to parse, which lets several words share a handler.
struct SpecifierWord {
  const char *name;
  void (*parse)(Specifiers &, int);
  int arg;
  Gate gate;
};

// is_declaration_word does not consult this table, so a new word that must also open a declaration
// needs an entry in declaration_words too.
const SpecifierWord specifier_words[] = {
    {"struct", struct_word, STRUCT, Gate::Any},
    {"union", struct_word, UNION, Gate::Any},
    {"enum", enum_word, 0, Gate::Any},
    {"__readsmem", memory_word, 'r', Gate::Any},
    {"__writesmem", memory_word, 'w', Gate::Any},
    {"_Bool", bool_word, 0, Gate::Any},
    {"void", basic_word, VOID, Gate::Any},
    {"char", basic_word, CHAR, Gate::Any},
    {"short", basic_word, SHORT, Gate::Any},
    {"int", basic_word, INT, Gate::Any},
    {"long", basic_word, LONG, Gate::Any},
    {"float", basic_word, FLOAT, Gate::Any},
    {"double", basic_word, DOUBLE, Gate::Any},
    {"const", qualifier_word, CONST, Gate::Any},
    {"volatile", qualifier_word, VOLATILE, Gate::Any},
    {"restrict", qualifier_word, RESTRICT, Gate::C99},
    {"unsigned", sign_word, UNSIGNED, Gate::Any},
    {"signed", sign_word, SIGNED_GIVEN, Gate::Any},
    {"auto", storage_word, AUTO, Gate::Any},
    {"register", storage_word, REGISTER, Gate::Any},
    {"static", storage_word, STATIC, Gate::Any},
    {"extern", storage_word, EXTERN, Gate::Any},
    {"typedef", storage_word, TYPEDEF, Gate::Any},
    {"inline", inline_word, 1, Gate::C99},
    {"_Noreturn", inline_word, 0, Gate::Any},
    {"_Alignas", alignas_word, 0, Gate::Any},
    {"_Thread_local", unsupported_word, 0, Gate::Any},
    {"_Atomic", unsupported_word, 1, Gate::Any},
    {"__reg", reg_word, 0, Gate::Any},
    {"__mask", mask_word, 0, Gate::Any},
    {"__attr", attr_word, 0, Gate::Any},
    {"__vattr", vattr_word, 0, Gate::Any},
};

const SpecifierWord *specifier_word(const char *name) {
  static const WordIndex index(specifier_words, [](const SpecifierWord &w) { return w.name; });
  int i = index.find(name);
  if (i < 0) return nullptr;
  const SpecifierWord &w = specifier_words[i];
  // Outside C99 mode the gated words are reported as unknown, which leaves "inline" and "restrict"
  // usable as ordinary names.
  if (w.gate == Gate::C99 && !c99) return nullptr;
  return &w;
}

// One keyword (or typedef name) of the specifier loop. Returns false when
// the name is no specifier; it is then left unconsumed.
bool specifier(Specifiers &s) {
  std::string name = tk_text();
  if (const SpecifierWord *w = specifier_word(name.c_str())) {
    advance();
    w->parse(s, w->arg);
    return true;
  }
  if (int code = opencl ? vector_specifier(name.c_str()) : 0) {
    advance();
    return give_type(s, new_type(code));
  }
  if (target_attribute(name.c_str())) {
    advance();
    return true;
  }
  // Once a type or sign is known, a typedef name is taken as the name being declared: in "unsigned
  // T;" T is the declarator. Qualifiers do not count, so "const T x;" still reads T as the type.
  if (s.code || s.given || s.sign || s.is_bool) return false;
  Var *v = find_var(name.c_str(), 0);
  if (!v || v->storage_class != TYPEDEF) return false;
  advance();
  decl_attributes.typedef_type = true;
  // A copy is needed because finish_specifiers writes qualifiers and attribute text into the type,
  // which would otherwise alter the typedef itself.
  return give_type(s, copy_type(v->type));
}

// Returns null when no specifier was seen. any_specifier and type_given differ for input such as
// "static x;", where something was given but the type falls back to INT.
Type *finish_specifiers(Specifiers &s) {
  DeclAttributes &a = decl_attributes;
  bool any = s.code || s.given || s.sign || s.quals || s.is_bool ||
             a.storage_class || a.reg || a.is_inline || a.attr_bits ||
             !a.vattr.empty() || !s.type_attr.empty() || a.mask || a.align;
  a.any_specifier = any;
  a.type_given = s.code || s.given || s.is_bool || s.sign;
  if (!any) return nullptr;
  Type *t = s.given;
  if (!t) {
    int code = s.code ? s.code : INT;
    // A sign without a type word applies to INT, so "unsigned x" passes, while "unsigned double"
    // is reported.
    if (s.sign && !is_integer_code(code)) report(58);
    int flags = code;
    if (s.sign & UNSIGNED) flags |= UNSIGNED;
    if (s.is_bool) flags |= UNSIGNED | BOOL_QUAL;
    // Plain char follows the unsigned_char option; an explicit "signed" overrides it, and _Bool
    // already has its UNSIGNED bit.
    if (code == CHAR && unsigned_char && !(s.sign & SIGNED_GIVEN) && !s.is_bool)
      flags |= UNSIGNED;
    t = new_type(flags);
  }
  t->flags |= s.quals;
  if (!s.type_attr.empty()) {
    // The joined text must be built before the old attribute is released, because it reads from
    // it: "a" on a typedef and "b" given here become "a;b".
    std::string text = t->attr ? std::string(t->attr) + ";" + s.type_attr : s.type_attr;
    release_block(t->attr);
    t->attr = copy_string(text.c_str());
  }
  return t;
}

}  // namespace

// The caller receives the type and must cope with null, which means that the current token started
// no specifier.
Type *declaration_specifiers() {
  decl_attributes = DeclAttributes{};
  Specifiers s;
  // The first token that is no specifier ends the loop and stays current for the declarator parse.
  while (tk() == TK_NAME && specifier(s)) {
  }
  return finish_specifiers(s);
}
