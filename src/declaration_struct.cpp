// Struct, union and enum specifiers: tags and their scoping, member lists
// with bit-field placement, flexible array members and anonymous struct and
// union members, and enumeration constants. Member lists become StructDecl
// records at the current level; enum types are int.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "declaration.h"
#include "machines/jrisc/machine.h"
#include "main.h"
#include "parse_expr.h"
#include "pragma.h"
#include "tokens.h"
#include "type_expr.h"

namespace {

constexpr int MEMBER_CHUNK = 32;  // growth step of the member array
// Member lists nested deeper than this are refused (native stack).
constexpr int MAX_MEMBER_LIST_DEPTH = 200;
int member_list_depth = 0;

struct MemberList {
  std::vector<StructMember> members;
  int kind;
  int bit_pos = 0;             // next free bit in the current storage unit
  int64_t running_offset = 0;  // for the padding and alignment warnings
  bool after_flexible = false;
  bool failed = false;         // an error ended the list
  // The names the members so far make visible (those of unnamed struct and
  // union members included), so that the duplicate check is one lookup.
  std::unordered_set<std::string> names;
};

bool is_struct_code(const Type *t) {
  int c = t->flags & NQ;
  return c == STRUCT || c == UNION;
}

bool ends_in_flexible(const Type *t) {
  if ((t->flags & NQ) != STRUCT || !t->members || t->members->count == 0) return false;
  const StructMember &last = t->members->members[t->members->count - 1];
  return (last.type->flags & NQ) == ARRAY && last.type->size == 0;
}

// Enters the names member `m` makes visible: its own, or for an unnamed
// struct/union member those of its members, down through unnamed ones.
void note_member_names(MemberList &l, const StructMember &m) {
  if (m.name && *m.name) {
    l.names.insert(m.name);
  } else if (is_struct_code(m.type) && m.type->members) {
    const StructDecl *d = m.type->members;
    for (int i = 0; i < d->count; i++) note_member_names(l, d->members[i]);
  }
}

bool duplicate_member(const MemberList &l, const std::string &name) { return l.names.count(name) > 0; }

// Bit-field width ':' constant-expression; places the field in its unit.
bool bitfield(MemberList &l, StructMember &m, const std::string &name) {
  advance();  // ':'
  if ((m.type->flags & NQ) != INT) report(51);
  // A field of a type that holds no bits (an aggregate, possibly the one
  // being declared, a pointer, a function) goes on as an int field.
  if (!is_integer_code(m.type->flags) && (m.type->flags & NQ) != ENUM) {
    freetyp(m.type);
    m.type = new_type(INT);
  }
  ExprNode *e = conditional_expression();
  int64_t w = 0;
  bool ok = type_expression(e, nullptr) && integer_constant(e, w);
  free_expression(e);
  if (!ok) {
    report(52);
    w = 1;
  }
  int64_t bits = type_size(m.type) * char_bit;
  if (w < 0 || w > bits || (w == 0 && !name.empty())) {
    report(332);
    w = 1;
  }
  if (w == 0) {
    l.bit_pos = 0;
    m.bit_offset = 0;
    m.bit_width = 0;
    return true;
  }
  if (l.bit_pos + w > bits) l.bit_pos = 0;
  m.bit_offset = l.bit_pos;
  m.bit_width = (int)w;
  l.bit_pos += (int)w;
  return true;
}

// Checks the type of an ordinary member; false ends the list.
bool member_type_ok(MemberList &l, StructMember &m) {
  Type *t = m.type;
  char buf[256];
  auto type_text = [&] {
    snprintf(buf, sizeof buf, "%s", type_name(t->flags));
    return buf;
  };
  if ((t->flags & NQ) == FUNCTION) {
    report(15, type_text());
    return false;
  }
  if (is_variably_modified(t)) {
    report(352, type_text());
    return false;
  }
  if (!is_complete_type(t)) {
    bool flexible = c99 && l.kind == STRUCT && (t->flags & NQ) == ARRAY && t->size == 0 &&
                    is_complete_type(t->next);
    if (!flexible) {
      report(14, type_text());
      return false;
    }
    l.after_flexible = true;
  }
  if (ends_in_flexible(t)) l.after_flexible = true;
  return true;
}

// A member declarator without a name: an anonymous struct or union member
// (a struct or union specifier without a tag; an extension before C11, so
// only strict ANSI mode warns) is kept; anything else, such as a nested
// tagged struct declaration or a typedef name, declares no member and is
// left out after the message. False when the member is left out.
bool unnamed_member_ok(const StructMember &m, const DeclAttributes &attrs) {
  if (ecpp) return true;
  if (is_struct_code(m.type) && !attrs.typedef_type && m.type->members &&
      (!m.type->members->tag || !*m.type->members->tag)) {
    if (ansi && !c11) report(53);
    return true;
  }
  report(53);
  return false;
}

// A member's alignment: its type's, lowered to the packing pragma's value.
int64_t member_align(const Type *t) {
  int64_t align = type_align(t);
  if (pragma_state.pack >= 1 && pragma_state.pack < align) align = pragma_state.pack;
  return align;
}

// Alignment (the type's, lowered by packing, raised by _Alignas) and the
// informational layout warnings of one member.
void place_member(MemberList &l, StructMember &m, const std::string &name, int64_t requested_align) {
  m.align = member_align(m.type);
  if (requested_align > m.align) m.align = requested_align;
  int64_t size = type_size(m.type);
  bool flexible = (m.type->flags & NQ) == ARRAY && m.type->size == 0;
  if ((m.align == 0 || size == 0) && !flexible && !ecpp) report(316, name.c_str());
  if (m.align <= 0) m.align = 1;
  int64_t aligned = (l.running_offset + m.align - 1) / m.align * m.align;
  if (aligned != l.running_offset) report(306, name.c_str());
  if (flexible) return;
  if (size && aligned % size) report(307, name.c_str());
  l.running_offset = aligned + size;
}

// One struct-declarator of a member declaration; false ends the list.
bool member_declarator(MemberList &l, Type *base, const DeclAttributes &attrs) {
  if (l.after_flexible) {
    report(231);
    l.failed = true;
  }
  StructMember m{};
  m.bit_offset = m.bit_width = -1;
  current_name.clear();
  m.type = tk() == TK_COLON ? copy_type(base) : declarator(copy_type(base));
  std::string name = current_name;
  m.name = add_string(name.c_str());
  if (!name.empty() && duplicate_member(l, name)) report(16, name.c_str());
  if (tk() == TK_COLON) {
    bitfield(l, m, name);
    m.align = member_align(m.type);
  } else {
    l.bit_pos = 0;
    if (!member_type_ok(l, m)) {
      freetyp(m.type);
      return false;
    }
    if (name.empty() && !unnamed_member_ok(m, attrs)) {
      freetyp(m.type);
      return true;
    }
    place_member(l, m, name, attrs.align);
  }
  if (l.members.size() == l.members.capacity()) l.members.reserve(l.members.size() + MEMBER_CHUNK);
  l.members.push_back(m);
  note_member_names(l, m);
  return true;
}

// struct-declaration := specifier-qualifier-list struct-declarator
//                       { ',' struct-declarator } ';' | static-assert-declaration
bool member_declaration(MemberList &l) {
  // A stray ';' between members (often left by a macro) declares nothing.
  bool stray = false;
  while (accept(TK_SEMICOLON)) stray = true;
  if (stray && tk() == TK_RBRACE) {
    if (l.members.empty()) report(55);
    return false;
  }
  if (static_assertion_follows()) {
    static_assertion();
    if (!accept(TK_SEMICOLON)) report(54);
    return tk() != TK_RBRACE && !at_end();
  }
  std::string saved_name = current_name;
  Type *base = declaration_specifiers();
  DeclAttributes attrs = decl_attributes;
  current_name = saved_name;
  if (!base || tk() == TK_RBRACE) {
    freetyp(base);
    if (l.members.empty()) report(55);
    return false;
  }
  bool ok = true;
  for (;;) {
    if (!member_declarator(l, base, attrs)) {
      ok = false;
      break;
    }
    if (!accept(TK_COMMA)) break;
  }
  freetyp(base);
  if (!ok) return false;
  if (!accept(TK_SEMICOLON)) report(54);
  return tk() != TK_RBRACE && !at_end();
}

// struct-declaration-list := struct-declaration { struct-declaration }
void member_list(StructDecl *decl) {
  if (++member_list_depth > MAX_MEMBER_LIST_DEPTH) report(9, member_list_depth);  // fatal
  // The members' specifiers must not overwrite those of the declaration
  // that holds the struct (its typedef, static, ...).
  DeclAttributes saved_attrs = decl_attributes;
  MemberList l;
  l.kind = decl->kind;
  l.members.reserve(MEMBER_CHUNK);
  while (member_declaration(l) && !l.failed) {
  }
  decl->count = (int)l.members.size();
  decl->members = decl->count ? (StructMember *)alloc_or_die(decl->count * sizeof(StructMember))
                              : nullptr;
  for (int i = 0; i < decl->count; i++) decl->members[i] = l.members[i];
  decl_attributes = saved_attrs;
  member_list_depth--;
}

void skip_to_closing_brace() {
  int depth = 0;
  while (!at_end()) {
    if (tk() == TK_LBRACE) depth++;
    if (tk() == TK_RBRACE && depth-- == 0) return;
    advance();
  }
}

// The member lists being parsed, innermost last: a tag defined again inside
// its own definition is a redefinition too.
std::vector<const StructDecl *> being_defined;

bool is_being_defined(const StructDecl *d) {
  return std::find(being_defined.begin(), being_defined.end(), d) != being_defined.end();
}

StructDecl *tagged_struct(int kind, const std::string &tag) {
  StructDecl *here = find_tag(tag.c_str(), nesting_level);
  StructDecl *any = find_tag(tag.c_str(), 0);
  bool brace = tk() == TK_LBRACE;
  if (brace && here && (here->count > 0 || is_being_defined(here))) {
    report(13, tag.c_str());
    return new_struct_decl(kind, 0);  // members parsed into a record nobody names
  }
  StructDecl *use = here;
  if (!use && any && !brace && tk() != TK_SEMICOLON) use = any;
  if (use) {
    if (use->kind != kind) report(230, tag.c_str());
    return use;
  }
  StructDecl *d = new_struct_decl(kind, 0);
  add_si(tag.c_str(), d);
  return d;
}

}  // namespace

// struct-or-union-specifier := ('struct' | 'union') [ identifier ]
//                              [ '{' struct-declaration-list '}' ]
Type *struct_or_union_specifier(int kind) {
  StructDecl *decl;
  if (tk() == TK_NAME) {
    std::string tag = tk_text();
    advance();
    decl = tagged_struct(kind, tag);
  } else {
    if (tk() != TK_LBRACE) report(76);  // fatal: neither tag nor members
    decl = new_struct_decl(kind, 0);
  }
  Type *t = new_type(decl->kind == UNION ? UNION : STRUCT);
  t->members = decl;
  if (!accept(TK_LBRACE)) return t;
  being_defined.push_back(decl);
  member_list(decl);
  being_defined.pop_back();
  if (tk() != TK_RBRACE) {
    report(56);
    skip_to_closing_brace();
  }
  accept(TK_RBRACE);
  return t;
}

namespace {

int64_t enumerator_value(int64_t running) {
  ExprNode *e = conditional_expression();
  Type *int_type = new_type(INT);
  int64_t v = running;
  if (!type_expression(e, int_type) || !integer_constant(e, v)) {
    report(18);
    v = running;
  }
  freetyp(int_type);
  free_expression(e);
  return (int32_t)v;
}

// enumerator := identifier [ '=' constant-expression ]
void enumerator(int64_t &running) {
  std::string name = tk_text();
  advance();
  if (find_var(name.c_str(), nesting_level)) report(17, name.c_str());
  Var *v = add_var(name.c_str(), new_type(INT | CONST), AUTO, nullptr);
  if (accept(TK_ASSIGN)) running = enumerator_value(running);
  v->type->flags = ENUM | CONST;
  v->clist = new_clist();
  set_const_int(v->clist->value, INT, (uint64_t)running);
  running = (int32_t)(running + 1);
}

}  // namespace

// enum-specifier := 'enum' [ identifier ] [ '{' enumerator { ',' enumerator }
//                   [ ',' ] '}' ]
Type *enum_specifier() {
  if (tk() == TK_NAME) advance();  // enum tags are not recorded
  if (!accept(TK_LBRACE)) return new_type(INT);
  int64_t running = 0;
  while (tk() == TK_NAME) {
    enumerator(running);
    if (!accept(TK_COMMA)) break;
  }
  if (!accept(TK_RBRACE)) {
    report(56);
    skip_to_closing_brace();
    accept(TK_RBRACE);
  }
  return new_type(INT);
}
