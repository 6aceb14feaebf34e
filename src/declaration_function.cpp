// Function definitions, as far as the declaration layer takes them: the
// checks on the definition itself, old-style parameter declarations, and the
// match against an earlier prototype. The body belongs to the statement
// layer (function_body).
#include <cstring>
#include <string>

#include "declaration.h"
#include "main.h"
#include "pragma.h"
#include "statements.h"
#include "tokens.h"

namespace {

bool is_function(const Type *t) { return t && (t->flags & NQ) == FUNCTION; }

StructMember *parameter_named(StructDecl *d, const std::string &name) {
  for (int i = 0; d && i < d->count; i++)
    if (d->members[i].name && name == d->members[i].name) return &d->members[i];
  return nullptr;
}

// One old-style parameter declaration: declaration-specifiers declarator
// { ',' declarator } ';'
void old_style_declaration(StructDecl *params, std::vector<bool> &declared) {
  Type *base = declaration_specifiers();
  DeclAttributes a = decl_attributes;
  if (!base) {
    report(35);
    base = new_type(INT);
  }
  if (a.storage_class && a.storage_class != REGISTER && a.storage_class != AUTO) report(122);
  if (a.reg) report(219);
  do {
    current_name.clear();
    Type *t = declarator(copy_type(base));
    StructMember *m = parameter_named(params, current_name);
    if (current_name.empty()) report(36);
    if (!m) {
      report(37, current_name.c_str());
      freetyp(t);
      continue;
    }
    size_t i = m - params->members;
    if (declared[i]) report(69, current_name.c_str());
    declared[i] = true;
    freetyp(m->type);
    int c = t->flags & NQ;
    if (c == ARRAY) {
      Type *elem = t->next;
      t->next = nullptr;
      freetyp(t);
      t = new_type(POINTER, elem);
    } else if (c == FUNCTION) {
      t = new_type(POINTER, t);
    }
    m->type = t;
    m->storage_class = a.storage_class ? a.storage_class : AUTO;
    m->reg = a.reg;
  } while (accept(TK_COMMA));
  freetyp(base);
  if (!accept(TK_SEMICOLON)) {
    report(54);
    while (!at_end() && tk() != TK_SEMICOLON && tk() != TK_LBRACE) advance();
    accept(TK_SEMICOLON);
  }
}

void old_style_parameters(Type *fn) {
  StructDecl *params = fn->members;
  std::vector<bool> declared(params ? params->count : 0);
  parameter_context++;  // their dimensions may name parameters too
  while (!at_end() && tk() != TK_LBRACE) old_style_declaration(params, declared);
  parameter_context--;
  for (size_t i = 0; i < declared.size(); i++)
    if (!declared[i] && params->members[i].name && *params->members[i].name) report(124);
}

// The old-style declarations and the balanced body of a definition that is
// not compiled; the parameter level is closed.
void skip_nested_definition() {
  int depth = 0;
  while (!at_end()) {
    int k = tk();
    if (k == TK_RBRACE && depth == 0) break;  // the enclosing block's end
    advance();
    if (k == TK_LBRACE) depth++;
    if (k == TK_RBRACE && --depth == 0) break;
  }
  if (open_parameter_level >= 0 && nesting_level == open_parameter_level) leave_block();
  open_parameter_level = -1;
}

// "only-inline off" lasts until the next function boundary.
void end_only_inline_off() {
  if (pragma_state.only_inline == ONLY_INLINE_OFF) pragma_state.only_inline = ONLY_INLINE_NONE;
}

}  // namespace

void function_definition(Var *fn, const DeclAttributes &attrs) {
  const char *name = fn->identifier;
  end_only_inline_off();
  if (nesting_level < 1) enter_block();
  if (nesting_level > 1 || function_in_body) {
    // Inside another function's body: compiling it would reset that
    // function's state and close its blocks, so it is skipped.
    report(32);
    skip_nested_definition();
    return;
  }
  if (fn->flags & VAR_DEFINED) report(33, name);
  fn->flags |= VAR_DEFINED;
  fn->def_line = (int)input_pos.token_line;
  fn->def_file = input_pos.parse_file;
  if (fn->storage_class != STATIC && fn->storage_class != EXTERN) report(34);
  if (attrs.storage_class == EXTERN && !attrs.is_inline) report(120);
  if (!strcmp(name, "main") && fn->storage_class == EXTERN &&
      (!fn->type->next || (fn->type->next->flags & NQ) != INT))
    report(121);
  bool old_style = is_function(fn->type) && tk() != TK_LBRACE;
  if (old_style) old_style_parameters(fn->type);
  function_body(fn, attrs, old_style);
  open_parameter_level = -1;
  while (nesting_level > 0) leave_block();
  end_only_inline_off();
}
