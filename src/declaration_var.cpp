// Whole declarations: the translation-unit loop, the defaults of file and
// block scope, the redeclaration rules against earlier records, entering new
// names with add_var, and the hand-over to initializers and function bodies.
#include <cstring>
#include <string>

#include "declaration.h"
#include "declaration_data.h"
#include "ic.h"
#include "machines/jrisc/machine.h"
#include "main.h"
#include "parse_expr.h"
#include "pragma.h"
#include "statements.h"
#include "tokens.h"
#include "type_expr.h"

// Consumes the ';' that ends a declaration. The input may end right after
// it, so the declaration counts as complete before the next token is read.
void finish_declaration() {
  between_declarations = true;
  advance();
}

namespace {

bool is_function(const Type *t) { return t && (t->flags & NQ) == FUNCTION; }

const char *name_of(const Var *v) { return v->identifier; }

// Skips to the end of a broken declaration: up to and including ';', or up
// to a '}' that closes the enclosing block.
void skip_declaration() {
  int depth = 0;
  while (!at_end()) {
    int k = tk();
    if (k == TK_SEMICOLON && depth == 0) {
      finish_declaration();
      return;
    }
    if (k == TK_LBRACE) depth++;
    if (k == TK_RBRACE) {
      if (depth == 0) return;
      depth--;
    }
    advance();
  }
}

void close_parameter_level() {
  if (open_parameter_level >= 0) close_parameter_list(open_parameter_level, open_parameter_decl);
  open_parameter_level = -1;
  open_parameter_decl = nullptr;
}

// What the specifiers of one declaration decided.
struct DeclContext {
  Type *base = nullptr;
  DeclAttributes attrs;
  int given_sc = 0;  // the storage class as written
  bool implicit_int = false;
};

// Applies the storage-class and type defaults of the scope. Returns false
// when the declaration ends here.
bool declaration_defaults(DeclContext &d) {
  DeclAttributes &a = d.attrs;
  if (in_for_header && a.storage_class && a.storage_class != AUTO &&
      a.storage_class != REGISTER) {
    report(299);
    a.storage_class = AUTO;
  }
  if (tk() == TK_SEMICOLON) {
    if (!a.any_specifier) report(0);  // fatal
    int c = d.base ? d.base->flags & NQ : 0;
    if (a.storage_class || (c != STRUCT && c != UNION && c != INT)) report(36);
    finish_declaration();
    return false;
  }
  if (!a.any_specifier && nesting_level >= 2) report(365);  // fatal
  if (nesting_level == 0 || !a.any_specifier) {
    if (nesting_level == 0 && (a.storage_class == AUTO || a.storage_class == REGISTER)) {
      report(66);
      a.storage_class = EXTERN;
    }
    if (!a.storage_class) a.storage_class = EXTERN;
    if (!a.type_given) {
      report(67);
      d.implicit_int = true;
    }
  } else if (!a.storage_class) {
    a.storage_class = AUTO;
  }
  if (!d.base) d.base = new_type(INT);
  return true;
}

std::string masked(const std::string &name, uint64_t mask) {
  if (!mask) return name;
  return name + "." + std::to_string(mask);
}

bool vattr_contains(const char *have, const std::string &text) {
  return text.empty() || (have && strstr(have, text.c_str()));
}

void set_vattr(Var *v, const std::string &text) {
  std::string joined = v->vattr ? std::string(v->vattr) + text : text;
  release_block(v->vattr);
  v->vattr = joined.empty() ? nullptr : copy_string(joined.c_str());
}

// The redeclaration rules for a name found at the current level.
void redeclaration(Var *v, Type *&t, int sc, const DeclAttributes &a, bool explicit_extern) {
  const char *n = name_of(v);
  if (v->storage_class == TYPEDEF) {
    // C11 lets a typedef be repeated with the same type.
    if (!(c11 && sc == TYPEDEF && compatible_types(v->type, t, 0x7ff))) report(226, n);
  } else if (nesting_level != 0 && (v->flags & VAR_DEFINED) && !is_function(t) &&
             sc != EXTERN) {
    report(27, n);
  }
  if (!compatible_types(v->type, t, 0x7ff)) {
    if (is_function(t) && !is_function(v->type))
      report(361, n);  // fatal
    else
      report(68, n);
  }
  if ((v->storage_class != sc && sc != EXTERN) || v->reg != a.reg) report(28, n);
  for (int i = 0; i < ATTR_KEYWORD_COUNT; i++) {
    uint64_t bit = uint64_t{1} << i;
    if ((v->attr_bits & bit) != (a.attr_bits & bit)) report(228, n, attr_keywords[i]);
  }
  if (!vattr_contains(v->vattr, a.vattr)) {
    report(370, n, v->vattr ? v->vattr : "", a.vattr.c_str());
    set_vattr(v, a.vattr);
  }
  v->attr_bits = a.attr_bits;
  if (a.align > v->align) v->align = a.align;
  bool replace = is_function(t) ? t->members != nullptr && t->members->count > 0
                                : !((t->flags & NQ) == ARRAY && t->size == 0);
  // The body being compiled holds pointers into its function's type.
  if (v == function_in_body) replace = false;
  if (replace) {
    freetyp(v->type);
    v->type = t;
    t = nullptr;
  }
  bool definition = sc != EXTERN || (nesting_level == 0 && !explicit_extern);
  if (definition && !is_function(v->type)) v->flags |= VAR_TENTATIVE;
}

// A declaration (not a definition) whose parameter list names parameters
// without types keeps no parameter list.
void drop_untyped_prototype(Var *v) {
  if (!v || !is_function(v->type) || !v->type->members) return;
  StructDecl *d = v->type->members;
  for (int i = 0; i < d->count; i++) {
    if (d->members[i].storage_class != 0) continue;
    report(126);
    v->type->members = nullptr;
    return;
  }
}

void mark_defined(Var *v) {
  v->flags |= VAR_DEFINED;
  v->def_line = (int)input_pos.token_line;
  v->def_file = input_pos.parse_file;
}

Var *new_declaration(const std::string &name, Type *&t, int sc, const DeclAttributes &a,
                     bool explicit_extern) {
  std::string full = masked(name, a.mask);
  Var *v = add_var(full.c_str(), t, sc, nullptr);
  t = nullptr;
  v->reg = a.reg;
  set_vattr(v, a.vattr);
  v->attr_bits = a.attr_bits;
  v->align = a.align;
  align_local(v);
  if (is_function(v->type) && sc != TYPEDEF) apply_attributes(v);
  if (!is_function(v->type) && (sc != EXTERN || (nesting_level == 0 && !explicit_extern))) {
    v->flags |= VAR_TENTATIVE;
    if (nesting_level > 0) mark_defined(v);
  }
  return v;
}

// '=' string-literal: the body of an inline-assembly function.
void inline_assembly_body(Var *v) {
  std::string text = adjacent_strings();
  if (!v->fi) v->fi = new_fi();
  release_block(v->fi->inline_asm);
  v->fi->inline_asm = copy_string(text.c_str());
}

// An automatic array whose size came from its initializer: the frame grows
// to hold it (it was entered with size 0).
void grow_frame(const Var *v) {
  Level &level = levels[nesting_level];
  int64_t top = v->offset + type_size(v->type);
  if (top > level.frame_top) level.frame_top = top;
  if (level.frame_top > max_frame_size) max_frame_size = level.frame_top;
}

// Inline-assembly bodies are an extension: strict ANSI mode takes them
// only from the system headers (between begin_header and end_header).
bool inline_assembly_allowed() { return !ansi || pragma_state.header_nesting > 0; }

void initialization(Var *v, bool found, bool explicit_extern) {
  const char *n = name_of(v);
  if (is_function(v->type) && tk() == TK_STRING && inline_assembly_allowed()) {
    inline_assembly_body(v);
    return;
  }
  if (nesting_level == 0 && v->storage_class == EXTERN && !found && strcmp(n, "main"))
    report(168, n);
  if (nesting_level == 0 && (v->flags & VAR_DEFINED)) report(30, n);
  if (v->storage_class == TYPEDEF) report(114, n);
  if (explicit_extern) {
    if (nesting_level > 0)
      report(207, n);
    else
      report(118, n);
    if (v->storage_class != EXTERN) {
      report(77);
      v->storage_class = EXTERN;
    }
  }
  mark_defined(v);
  bool automatic = v->storage_class == AUTO || v->storage_class == REGISTER;
  InitStats stats;
  ConstList *list = parse_initializer(v->type, automatic, &stats);
  free_clist(v->clist);
  v->clist = list;
  if ((v->type->flags & NQ) == ARRAY && v->type->size == 0 && !v->type->vla_dim) {
    v->type->size = clist_highest_index(list) + 1;
    if (automatic) grow_frame(v);
  }
  if (automatic && nesting_level > 0) init_local(v);
  if (dontkeep_initialized_data) gen_initialized_now(v);
}

void no_initializer(Var *v, int sc) {
  const char *n = name_of(v);
  bool is_object = !is_function(v->type) && sc != TYPEDEF && sc != EXTERN;
  if (is_object && (v->flags & VAR_DEFINED) && !is_complete_type(v->type)) report(202, n);
  if (is_object && nesting_level > 0 && sc == AUTO && is_const_type(v->type)) report(119, n);
}

// init-declarator := declarator [ '=' initializer ]
// Returns false when the declaration was abandoned.
// A parameter level stays open only when a function body can follow.
void close_unless_body_follows() {
  if (open_parameter_level < 0) return;
  if (tk() == TK_LBRACE || is_declaration_start(false)) return;
  close_parameter_level();
}

// Makes the declaration's own level current while its name is entered,
// even when a function declarator left its parameter level open.
struct AtLevel {
  int saved;
  explicit AtLevel(int level) : saved(nesting_level) { nesting_level = level; }
  ~AtLevel() { nesting_level = saved; }
};

// In cross-module mode an extern declaration takes over the record of an
// earlier unit.
Var *earlier_unit_record(const std::string &name, int sc) {
  if (!whole_program || sc != EXTERN) return nullptr;
  Var *v = find_ext_var(name.c_str());
  if (!v || !(v->flags & VAR_OTHER_UNIT)) return nullptr;
  v->flags &= ~VAR_OTHER_UNIT;
  return v;
}

// The file-scope object or function a block-scope extern declaration
// names: an external record or a file-scope static one.
Var *file_scope_record(const std::string &name) {
  AtLevel at(0);
  Var *v = find_var(name.c_str(), 0);
  return v && (v->storage_class == EXTERN || v->storage_class == STATIC) ? v : nullptr;
}

bool init_declarator(DeclContext &d, Var *&last, Type *&last_type) {
  current_name.clear();
  int level = nesting_level;
  body_may_follow = true;
  Type *t = declarator(copy_type(d.base));
  body_may_follow = false;
  close_unless_body_follows();
  if (current_name.empty()) {
    report(36);
    freetyp(t);
    return false;
  }
  AtLevel at(level);
  std::string name = current_name;
  const DeclAttributes &a = d.attrs;
  int sc = a.storage_class;
  bool explicit_extern = d.given_sc == EXTERN;
  if (is_function(t) && sc != STATIC && sc != TYPEDEF) sc = EXTERN;
  if (a.is_inline && !is_function(t)) report(301);
  Var *v = find_var(masked(name, a.mask).c_str(), nesting_level);
  bool block_extern = !v && nesting_level > 0 && sc == EXTERN;
  if (block_extern) v = file_scope_record(masked(name, a.mask));
  if (!v) v = earlier_unit_record(masked(name, a.mask), sc);
  bool found = v != nullptr;
  if (found)
    redeclaration(v, t, sc, a, explicit_extern);
  else
    v = new_declaration(name, t, sc, a, explicit_extern);
  freetyp(t);
  if (block_extern) declare_block_extern(v);
  if (a.is_inline && is_function(v->type)) {
    v->flags |= VAR_INLINE;
    if (a.storage_class == EXTERN) v->flags |= VAR_EXTERN_INLINE;
  }
  if (check_mode.extern_inline && sc == STATIC && !is_const_type(v->type)) report(302, name.c_str());
  if (accept(TK_ASSIGN))
    initialization(v, found, explicit_extern);
  else
    no_initializer(v, sc);
  last = v;
  last_type = v->type;
  return true;
}

}  // namespace

bool static_assertion_follows() {
  return tk() == TK_NAME && !strcmp(tk_text(), "_Static_assert");
}

// static-assert-declaration := '_Static_assert' '(' constant-expression
//                              [ ',' string-literal ] ')' ';'
void static_assertion() {
  advance();  // _Static_assert
  if (!accept(TK_LPAREN)) report(151);
  ExprNode *e = conditional_expression();
  int64_t v = 1;
  if (!type_expression(e, nullptr) || !integer_constant(e, v)) {
    report(18);
    v = 1;
  }
  free_expression(e);
  std::string message;
  if (accept(TK_COMMA)) {
    if (tk() != TK_STRING) report(229);
    message = adjacent_strings();
  }
  if (v == 0) report(MSG_STATIC_ASSERT, message.c_str());
  expect(TK_RPAREN, 59);
}

// declaration := declaration-specifiers [ init-declarator { ',' init-declarator } ] ';'
//              | declaration-specifiers declarator compound-statement
//              | static-assert-declaration
void var_declaration() {
  if (static_assertion_follows()) {
    static_assertion();
    if (tk() == TK_SEMICOLON)
      finish_declaration();
    else
      report(54);
    return;
  }
  between_declarations = false;
  DeclContext d;
  d.base = declaration_specifiers();
  d.attrs = decl_attributes;
  d.given_sc = d.attrs.storage_class;
  if (!declaration_defaults(d)) {
    freetyp(d.base);
    between_declarations = true;
    return;
  }
  Var *last = nullptr;
  Type *last_type = nullptr;
  int declarators = 0;
  bool ok = true;
  for (;;) {
    ok = init_declarator(d, last, last_type);
    declarators++;
    if (!ok || !accept(TK_COMMA)) break;
  }
  freetyp(d.base);
  if (!ok) {
    close_parameter_level();
    skip_declaration();
  } else if (is_function(last_type) && declarators == 1 && tk() != TK_SEMICOLON &&
             !(last->fi && last->fi->inline_asm)) {
    DeclAttributes written = d.attrs;
    written.storage_class = d.given_sc;
    function_definition(last, written);
  } else {
    close_parameter_level();
    if (d.implicit_int) report(125);
    drop_untyped_prototype(last);
    if (tk() == TK_SEMICOLON)
      finish_declaration();
    else
      report(54);
  }
  between_declarations = true;
}

void front_start_unit() {
  scope_hooks.free_clist = free_clist;
  data_start_unit();
}

void external_declarations() {
  front_start_unit();
  skip();
  while (!at_end()) {
    long before = token_count;
    const char *text_before = token.text;
    var_declaration();
    // A declaration that consumed nothing must not be retried forever.
    if (!at_end() && token_count == before && token.text == text_before) advance();
  }
  drop_pending_dims(-1);
}

// The driver ends the run (or starts the next unit) when this returns.
void translation_unit() { external_declarations(); }
