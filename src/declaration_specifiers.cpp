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

DeclAttributes decl_attributes;

namespace {

struct Keyword {
  const char *name;
  int value;
};

constexpr Keyword basic_types[] = {
    {"void", VOID}, {"char", CHAR},   {"short", SHORT},   {"int", INT},
    {"long", LONG}, {"float", FLOAT}, {"double", DOUBLE},
};
constexpr Keyword storage_classes[] = {
    {"auto", AUTO}, {"register", REGISTER}, {"static", STATIC},
    {"extern", EXTERN}, {"typedef", TYPEDEF},
};
// The OpenCL vector element names and the first vector code of each.
constexpr Keyword vector_names[] = {
    {"bool", VECTOR_BOOL},   {"char", VECTOR_CHAR},  {"uchar", VECTOR_CHAR | UNSIGNED},
    {"short", VECTOR_SHORT}, {"ushort", VECTOR_SHORT | UNSIGNED},
    {"int", VECTOR_INT},     {"uint", VECTOR_INT | UNSIGNED},
    {"long", VECTOR_LONG},   {"ulong", VECTOR_LONG | UNSIGNED},
    {"float", VECTOR_FLOAT},
};
const char *const declaration_words[] = {
    "auto", "char", "const", "double", "enum", "extern", "float", "int", "long",
    "register", "short", "signed", "static", "struct", "typedef", "union",
    "unsigned", "void", "volatile", "__reg", "__attr", "__vattr", "__mask",
    "__readsmem", "__writesmem", "_Bool"};

int lookup(const Keyword *table, size_t n, const char *name) {
  for (size_t i = 0; i < n; i++)
    if (!strcmp(table[i].name, name)) return table[i].value;
  return 0;
}
template <size_t N>
int lookup(const Keyword (&table)[N], const char *name) {
  return lookup(table, N, name);
}

bool is_declaration_word(const char *name) {
  for (const char *w : declaration_words)
    if (!strcmp(w, name)) return true;
  if (c99 && !strcmp(name, "restrict")) return true;
  return is_typedef_name(name);
}

}  // namespace

bool is_declaration_start(bool look_ahead) {
  if (!look_ahead) return tk() == TK_NAME && is_declaration_word(tk_text());
  std::string text;
  return peek_next_kind(&text) == TK_NAME && is_declaration_word(text.c_str());
}

int settyp(int new_spec, int old) {
  if (debug_flags & 1) printf("settyp: new=%d old=%d\n", new_spec, old);
  if (old == LONG && new_spec == FLOAT) {
    report(203);
    return DOUBLE;
  }
  if (old == LONG && new_spec == DOUBLE) return LDOUBLE;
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
  Type *given = nullptr;   // struct/union/enum, typedef or vector type
  bool type_or_qual_seen = false;
  std::string type_attr;   // __attr texts
};

void append_attr(std::string &text, const std::string &piece) {
  if (!text.empty()) text += ";";
  text += piece;
}

// '(' string ')' after __reg, __attr, __vattr: returns the decoded text.
std::string string_argument() {
  if (!accept(TK_LPAREN)) report(151);
  std::string text;
  if (tk() == TK_STRING) {
    std::string raw = tk_text();
    size_t open = raw.find('"');
    size_t close = raw.rfind('"');
    if (open != std::string::npos && close > open) text = raw.substr(open + 1, close - open - 1);
    advance();
  } else {
    report(229);
  }
  expect(TK_RPAREN, 59);
  return text;
}

int register_number(const std::string &name) {
  for (int r = 1; r <= MAXR; r++)
    if (reg_names[r] && name == reg_names[r]) return r;
  return 0;
}

void reg_specifier() {
  std::string name = string_argument();
  int r = register_number(name);
  if (!r) report(220, name.c_str());
  decl_attributes.reg = r;
}

void mask_specifier() {
  if (!accept(TK_LPAREN)) report(151);
  ExprNode *e = conditional_expression();
  int64_t v = 0;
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
  DeclAttributes saved = decl_attributes;
  std::string saved_name = current_name;
  Type *t = parse_type_name();
  current_name = saved_name;
  decl_attributes = saved;
  char entry[64];
  snprintf(entry, sizeof entry, ";%s(%d)", what, t->flags);
  decl_attributes.vattr += entry;
  freetyp(t);
  expect(TK_RPAREN, 59);
}

void storage_specifier(Specifiers &s, int sc) {
  if (decl_attributes.storage_class) report(49);
  if (s.type_or_qual_seen) report(50);
  decl_attributes.storage_class = sc;
}

void qualifier(Specifiers &s, int bit) {
  if (s.quals & bit) report(58);
  s.quals |= bit;
  s.type_or_qual_seen = true;
}

void sign_specifier(Specifiers &s, int bit) {
  if (s.sign) report(58);
  s.sign |= bit;
  s.type_or_qual_seen = true;
}

void bool_specifier(Specifiers &s) {
  if (s.sign) report(58);
  if (s.code || s.given) report(48);
  s.is_bool = true;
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
  if (!digits || digits == len) return 0;
  std::string base(name, len - digits);
  int first = lookup(vector_names, base.c_str());
  if (!first) return 0;
  int n = atoi(name + len - digits);
  if (n != 2 && n != 3 && n != 4 && n != 8 && n != 16) return 0;
  return first + n - 1;
}

bool target_attribute(const char *name) {
  for (int i = 0; i < ATTR_KEYWORD_COUNT; i++) {
    if (strcmp(attr_keywords[i], name)) continue;
    uint64_t bit = uint64_t{1} << i;
    if (decl_attributes.attr_bits & bit) report(227, name);
    decl_attributes.attr_bits |= bit;
    return true;
  }
  return false;
}

bool give_type(Specifiers &s, Type *t) {
  if (s.code || s.given || s.sign || s.is_bool) report(48);
  freetyp(s.given);
  s.given = t;
  s.type_or_qual_seen = true;
  return true;
}

// One keyword of the specifier loop. Returns false when the name is no
// specifier (it is left unconsumed).
bool specifier(Specifiers &s) {
  std::string name = tk_text();
  const char *n = name.c_str();
  bool struct_kw = !strcmp(n, "struct") || !strcmp(n, "union");
  if (struct_kw) {
    advance();
    return give_type(s, struct_or_union_specifier(!strcmp(n, "struct") ? STRUCT : UNION));
  }
  if (!strcmp(n, "enum")) {
    advance();
    return give_type(s, enum_specifier());
  }
  if (!strcmp(n, "__readsmem") || !strcmp(n, "__writesmem")) {
    advance();
    memory_access_specifier(n[2] == 'r' ? "readmem" : "writemem");
    return true;
  }
  if (!strcmp(n, "_Bool")) {
    advance();
    bool_specifier(s);
    return true;
  }
  if (int code = lookup(basic_types, n)) {
    advance();
    basic_specifier(s, code);
    return true;
  }
  if (!strcmp(n, "const") || !strcmp(n, "volatile") || (c99 && !strcmp(n, "restrict"))) {
    advance();
    qualifier(s, n[0] == 'c' ? CONST : n[0] == 'v' ? VOLATILE : RESTRICT);
    return true;
  }
  if (opencl) {
    if (int code = vector_specifier(n)) {
      advance();
      return give_type(s, new_type(code));
    }
  }
  if (!strcmp(n, "unsigned") || !strcmp(n, "signed")) {
    advance();
    sign_specifier(s, n[0] == 'u' ? UNSIGNED : SIGNED_GIVEN);
    return true;
  }
  if (int sc = lookup(storage_classes, n)) {
    advance();
    storage_specifier(s, sc);
    return true;
  }
  if ((c99 && !strcmp(n, "inline")) || (c11 && !strcmp(n, "_Noreturn"))) {
    advance();
    if (n[0] == 'i') decl_attributes.is_inline = true;
    return true;
  }
  if (!strcmp(n, "__reg")) {
    advance();
    reg_specifier();
    return true;
  }
  if (!strcmp(n, "__mask")) {
    advance();
    mask_specifier();
    return true;
  }
  if (!strcmp(n, "__attr") || !strcmp(n, "__vattr")) {
    advance();
    std::string text = string_argument();
    if (n[2] == 'a')
      append_attr(s.type_attr, text);
    else
      decl_attributes.vattr += ";" + text;
    return true;
  }
  if (target_attribute(n)) {
    advance();
    return true;
  }
  if (!s.code && !s.given && !s.sign && !s.is_bool) {
    Var *v = find_var(n, 0);
    if (v && v->storage_class == TYPEDEF) {
      advance();
      return give_type(s, copy_type(v->type));
    }
  }
  return false;
}

Type *finish_specifiers(Specifiers &s) {
  DeclAttributes &a = decl_attributes;
  bool any = s.code || s.given || s.sign || s.quals || s.is_bool ||
             a.storage_class || a.reg || a.is_inline || a.attr_bits ||
             !a.vattr.empty() || !s.type_attr.empty() || a.mask;
  a.any_specifier = any;
  a.type_given = s.code || s.given || s.is_bool || s.sign;
  if (!any) return nullptr;
  Type *t = s.given;
  if (!t) {
    int code = s.code ? s.code : INT;
    if (s.sign && !is_integer_code(code)) report(58);
    int flags = code;
    if (s.sign & UNSIGNED) flags |= UNSIGNED;
    if (s.is_bool) flags |= UNSIGNED | BOOL_QUAL;
    if (code == CHAR && unsigned_char && !(s.sign & SIGNED_GIVEN) && !s.is_bool)
      flags |= UNSIGNED;
    t = new_type(flags);
  }
  t->flags |= s.quals;
  if (!s.type_attr.empty()) {
    std::string text = t->attr ? std::string(t->attr) + ";" + s.type_attr : s.type_attr;
    release_block(t->attr);
    t->attr = copy_string(text.c_str());
  }
  return t;
}

}  // namespace

Type *declaration_specifiers() {
  decl_attributes = DeclAttributes{};
  Specifiers s;
  while (tk() == TK_NAME && specifier(s)) {
  }
  return finish_specifiers(s);
}
