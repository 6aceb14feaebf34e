// Declaration attributes: reads the __vattr text of a function and fills its
// FunctionInfo (uses, changes, changed registers, stack figures, return and
// side-effect flags); also the dump of a FunctionInfo for the pfi pragma.
// Input: the Var with its joined attribute text and the unit's scopes.
// Output: the Var's FunctionInfo, created when an attribute word occurs.
#include <cctype>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machines/jrisc/machine.h"
#include "main.h"
#include "pragma.h"

namespace {

// Turns the attribute text of a function into facts in its FunctionInfo, and prints such a record.
// apply_attributes walks a table of words, finds each occurrence in the text and hands what
// follows to a handler, or only sets a flag. The handlers parse their own argument and append
// references, mark registers or store a figure; a malformed argument is reported and ends that
// handler only. Repeated words add to lists and flags but overwrite stack figures.
constexpr int MSG_IDENTIFIER_EXPECTED = 76;
constexpr int MSG_UNKNOWN_IDENTIFIER = 82;
constexpr int MSG_BAD_ARGUMENT = 97;  // "invalid types for operation <%s>"
constexpr int MSG_UNKNOWN_REGISTER = 220;

bool is_space(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
bool is_ident_char(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

const char *skip_space(const char *p) {
  while (is_space(*p)) p++;
  return p;
}

// A decimal number at p (after white space); false when there is none.
bool signed_number(const char *p, long &n) {
  char *end;
  n = strtol(p, &end, 10);
  return end != p;
}

bool unsigned_number(const char *p, uint64_t &n) {
  // The digit test must see the first real character, since strtoull also takes a minus sign and
  // wraps: "-8" would become 18446744073709551608.
  p = skip_space(p);
  if (!isdigit(static_cast<unsigned char>(*p))) return false;
  n = strtoull(p, nullptr, 10);
  return true;
}

// readmem(n) / writemem(n): the function touches memory it cannot name.
void memory_use(FunctionInfo *fi, const char *arg) {
  long n;
  if (!signed_number(arg, n)) {
    report(MSG_BAD_ARGUMENT, "readmem");
    return;
  }
  fi->fi_flags |= FI_ALL_USES;
  // A null Var stands for the unnamed memory; the argument travels in the flags member of the
  // reference, and print_refs shows the entry as <unknown>.
  add_fi_ref(fi->use_list, fi->use_count, nullptr, message_int(n));
}

void memory_change(FunctionInfo *fi, const char *arg) {
  long n;
  if (!signed_number(arg, n)) {
    report(MSG_BAD_ARGUMENT, "writemem");
    return;
  }
  fi->fi_flags |= FI_ALL_CHANGES;
  add_fi_ref(fi->change_list, fi->change_count, nullptr, message_int(n));
}

// names := name { (',' | '/') name } ')'; each a file-scope object.
void named_objects(VarRef *&list, int &count, const char *p) {
  // For "a, b/c)" the loop adds a, b and c, then stops at the parenthesis. Names added before a
  // missing or unknown one stay in the list.
  for (;;) {
    p = skip_space(p);
    const char *start = p;
    while (is_ident_char(*p)) p++;
    std::string name(start, p);
    if (name.empty()) {
      report(MSG_IDENTIFIER_EXPECTED);
      return;
    }
    Var *v = find_file_scope_var(name.c_str());
    if (!v) {
      report(MSG_UNKNOWN_IDENTIFIER, name.c_str());
      return;
    }
    add_fi_ref(list, count, v, v->type ? v->type->flags : 0);
    p = skip_space(p);
    if (*p != ',' && *p != '/') return;
    p++;
  }
}

void vars_used(FunctionInfo *fi, const char *arg) {
  fi->fi_flags |= FI_ALL_USES;
  named_objects(fi->use_list, fi->use_count, arg);
}

void vars_changed(FunctionInfo *fi, const char *arg) {
  fi->fi_flags |= FI_ALL_CHANGES;
  named_objects(fi->change_list, fi->change_count, arg);
}

bool ends_register_name(char c) { return !c || is_space(c) || c == ',' || c == '/' || c == ')'; }

// regused(names): the complete set of single registers the function changes.
void regs_used(FunctionInfo *fi, const char *p) {
  // Set before any name is read, so the empty list "regused()" still states that no register is
  // changed.
  fi->fi_flags |= FI_ALL_REGS;
  for (;;) {
    while (is_space(*p) || *p == ',' || *p == '/') p++;
    if (!*p || *p == ')') return;
    // At least one character is consumed from here, because separators, ')' and the end of the
    // text were ruled out above; this keeps the loop moving.
    const char *start = p;
    while (!ends_register_name(*p)) p++;
    std::string name(start, p);
    int r = reg_by_name(name.c_str(), false);
    // A result of 0 means that no register has this name; a pair is refused because the set is
    // kept in single registers.
    if (!r || reg_pair(r, nullptr)) {
      report(MSG_UNKNOWN_REGISTER, name.c_str());
      return;
    }
    fi_set_reg_changed(fi, r);
  }
}

// The member pointer lets both words share one parser. FI_STACK is raised only after a number was
// read, and either word alone raises it, so the dump then prints both figures.
void stack_figure(FunctionInfo *fi, const char *arg, uint64_t FunctionInfo::*field,
                  const char *word) {
  uint64_t n;
  if (!unsigned_number(arg, n)) {
    report(MSG_BAD_ARGUMENT, word);
    return;
  }
  fi->fi_flags |= FI_STACK;
  fi->*field = n;
}

void stack1(FunctionInfo *fi, const char *arg) { stack_figure(fi, arg, &FunctionInfo::stack1, "stack1"); }
void stack2(FunctionInfo *fi, const char *arg) { stack_figure(fi, arg, &FunctionInfo::stack2, "stack2"); }

struct Attribute {
  // Includes the opening parenthesis, so that p + len in apply_attributes lands on the argument.
  const char *word;
  void (*apply)(FunctionInfo *fi, const char *arg);  // none: only `flag`
  uint64_t flag;
};

// In the order they are applied; an argument starts after the word.
const Attribute attributes[] = {
    {"readmem(", memory_use, 0},
    {"writemem(", memory_change, 0},
    {"varused(", vars_used, 0},
    {"varchanged(", vars_changed, 0},
    {"regused(", regs_used, 0},
    {"stack1(", stack1, 0},
    {"stack2(", stack2, 0},
    {"noreturn()", nullptr, FI_NEVER_RETURNS},
    {"alwaysreturn()", nullptr, FI_ALWAYS_RETURNS},
    {"nosidefx()", nullptr, FI_NOSIDEFX},
    {"noinline()", nullptr, FI_NOINLINE},
};

void print_refs(FILE *f, const char *title, const VarRef *list, int count) {
  fprintf(f, " %s:\n", title);
  for (int i = 0; i < count; i++) {
    const Var *v = list[i].var;
    fprintf(f, "  %s(%p), flags=%d\n", v ? v->identifier : "<unknown>",
            static_cast<const void *>(v), list[i].flags);
  }
}

void print_inline_code(FILE *f, const FunctionInfo *fi) {
  fputs(" inline_code:\n", f);
  for (const IC *ic = fi->inline_code; ic; ic = ic->next) {
    print_ic(f, ic);
    if (ic == fi->inline_code_end) break;
  }
}

void print_evaluated(FILE *f, const FunctionInfo *fi) {
  if (fi->fi_flags & FI_ALL_CALLS) fputs(" all calls have been evaluated\n", f);
  if (fi->fi_flags & FI_ALL_USES) fputs(" all uses have been evaluated\n", f);
  if (fi->fi_flags & FI_ALL_CHANGES) fputs(" all changes have been evaluated\n", f);
  if (!(fi->fi_flags & FI_ALL_REGS)) return;
  fputs(" all reg-changes have been evaluated\n", f);
  for (int r = 1; r <= MAXR; r++)
    if (fi_reg_changed(fi, r)) fprintf(f, "  %s\n", reg_names[r]);
}

}  // namespace

// The array grows by one element per call and may move, so pointers into the list do not survive
// an append.
void add_fi_ref(VarRef *&list, int &count, Var *var, int flags) {
  list = static_cast<VarRef *>(realloc_or_die(list, (count + 1) * sizeof(VarRef)));
  list[count++] = {var, flags};
}

Var *find_file_scope_var(const char *name) {
  // With a negative nesting_level the external lookup is returned unfiltered; otherwise level 0
  // wins, and an external marked VAR_OTHER_UNIT counts as not found.
  if (nesting_level < 0) return find_ext_var(name);
  if (Var *v = find_level_var(name, 0)) return v;
  Var *v = find_ext_var(name);
  return v && !(v->flags & VAR_OTHER_UNIT) ? v : nullptr;
}

void apply_attributes(Var *fn) {
  if (!fn || !fn->vattr) return;
  for (const Attribute &a : attributes) {
    size_t len = strlen(a.word);
    // The search resumes behind the word, so repeats are applied in text order: "stack1(8)
    // stack1(16)" leaves 16. Between different words the table order decides.
    for (const char *p = strstr(fn->vattr, a.word); p; p = strstr(p + len, a.word)) {
      // Created at the first match only, so text without a known word leaves fi as it was.
      if (!fn->fi) fn->fi = new_fi();
      fn->fi->fi_flags |= a.flag;
      if (a.apply) a.apply(fn->fi, p + len);
    }
  }
}

void print_function_info(FILE *f, const FunctionInfo *fi) {
  fputs("function_info:\n", f);
  if (fi->inline_code) print_inline_code(f, fi);
  if (fi->inline_asm) fprintf(f, " inline_asm:\n%s\n", fi->inline_asm);
  print_evaluated(f, fi);
  print_refs(f, "call_list", fi->call_list, fi->call_count);
  print_refs(f, "use_list", fi->use_list, fi->use_count);
  print_refs(f, "change_list", fi->change_list, fi->change_count);
  if (fi->fi_flags & FI_STACK) {
    fprintf(f, "stack1: %" PRIu64 "\n", fi->stack1);
    fprintf(f, "stack2: %" PRIu64 "\n", fi->stack2);
  }
  if (fi->fi_flags & FI_NEVER_RETURNS) fputs(" never returns\n", f);
  if (fi->fi_flags & FI_ALWAYS_RETURNS) fputs(" always returns\n", f);
  if (fi->fi_flags & FI_NOSIDEFX) fputs(" no side effects\n", f);
}
