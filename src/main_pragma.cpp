// The pragma handler: the token layer hands it the text of every #pragma
// line (and _Pragma) it passes over. A keyword table selects the action:
// optimization bits, message switches through the warning stack, header
// nesting, function-info records and their lists, format-checking marks,
// only-inline mode and structure packing. Unknown pragmas go to the target.
// Keywords match over their own length, so a longer word beginning with one
// selects it ("warnings" is "warn" with the argument "ings").
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machines/jrisc/machine.h"
#include "main.h"
#include "pragma.h"
#include "tokens.h"

PragmaState pragma_state;

namespace {

constexpr int MSG_PRAGMA_USED = 163;

bool trace() { return debug_flags & 1; }

const char *skip_space(const char *p) {
  while (isspace(static_cast<unsigned char>(*p))) p++;
  return p;
}

// name := (letter | '_') { letter | digit | '_' }; empty when none starts at p.
std::string read_name(const char *&p) {
  const char *start = p;
  if (isalpha(static_cast<unsigned char>(*p)) || *p == '_') {
    p++;
    while (isalnum(static_cast<unsigned char>(*p)) || *p == '_') p++;
  }
  return std::string(start, p);
}

// A decimal number at p; false (and p unmoved) when there is none.
bool read_decimal(const char *&p, long &n) {
  char *end;
  n = strtol(p, &end, 10);
  if (end == p) return false;
  p = end;
  return true;
}

// The record chosen by finfo, if its function is still in scope.
FunctionInfo *selected_info() {
  PragmaState &s = pragma_state;
  if (!s.selected) return nullptr;
  Var *v = find_var(s.selected_name.c_str(), 0);
  if (v != s.selected) return nullptr;
  if (!v->fi) v->fi = new_fi();
  return v->fi;
}

void pragma_opt(const char *arg) {
  long n;
  if (!read_decimal(arg, n)) return;
  opt_bits = n;
  options[SLOT_O].value.number = n;
  if (trace()) printf("#pragma opt %ld\n", n);
}

void pragma_dontwarn(const char *arg) {
  long n;
  if (read_decimal(arg, n)) warning_push(n, true);
}

void pragma_warn(const char *arg) {
  long n;
  if (read_decimal(arg, n)) warning_push(n, false);
}

void pragma_popwarn(const char *) { warning_pop(); }
void pragma_begin_header(const char *) { pragma_state.header_nesting++; }
void pragma_end_header(const char *) { pragma_state.header_nesting--; }

void pragma_pfi(const char *arg) {
  std::string name = read_name(arg);
  if (trace()) printf("print function_info %s\n", name.c_str());
  Var *v = find_var(name.c_str(), 0);
  if (v && v->fi) print_function_info(stdout, v->fi);
}

void pragma_finfo(const char *arg) {
  PragmaState &s = pragma_state;
  s.selected_name = read_name(arg);
  Var *v = find_var(s.selected_name.c_str(), 0);
  s.selected = v;
  if (!v) return;
  if (trace()) printf("new function_info %s\n", s.selected_name.c_str());
  if (!v->fi) v->fi = new_fi();
}

void pragma_fi_flags(const char *arg) {
  FunctionInfo *fi = selected_info();
  if (!fi || !isdigit(static_cast<unsigned char>(*arg))) return;
  fi->fi_flags = strtoull(arg, nullptr, 10);
  if (trace()) printf("fi_flags %lu\n", static_cast<unsigned long>(fi->fi_flags));
}

// name [',' n]: the name is looked up at file scope; a missing one makes an
// entry without record, a missing number the flag value 0.
VarRef list_entry(const char *arg, std::string &name) {
  name = read_name(arg);
  arg = skip_space(arg);
  long n = 0;
  if (*arg == ',') {
    arg++;
    read_decimal(arg, n);
  }
  return {find_file_scope_var(name.c_str()), message_int(n)};
}

void pragma_fi_uses(const char *arg) {
  FunctionInfo *fi = selected_info();
  if (!fi) return;
  std::string name;
  VarRef e = list_entry(arg, name);
  add_fi_ref(fi->use_list, fi->use_count, e.var, e.flags);
  if (trace()) printf("new fi_use %s,%d\n", name.c_str(), e.flags);
}

void pragma_fi_changes(const char *arg) {
  FunctionInfo *fi = selected_info();
  if (!fi) return;
  std::string name;
  VarRef e = list_entry(arg, name);
  add_fi_ref(fi->change_list, fi->change_count, e.var, e.flags);
  if (trace()) printf("new fi_change %s,%d\n", name.c_str(), e.flags);
}

void pragma_fi_calls(const char *arg) {
  FunctionInfo *fi = selected_info();
  if (!fi) return;
  std::string name;
  VarRef e = list_entry(arg, name);
  add_fi_ref(fi->call_list, fi->call_count, e.var, e.flags);
  if (trace()) printf("new fi_call %s,%d\n", name.c_str(), e.flags);
}

// Register names include pairs such as "r0/r1": the name runs to white space.
void pragma_fi_regs(const char *arg) {
  FunctionInfo *fi = selected_info();
  if (!fi) return;
  const char *end = arg;
  while (*end && !isspace(static_cast<unsigned char>(*end))) end++;
  int r = reg_by_name(std::string(arg, end).c_str(), false);
  if (r) fi_set_reg_changed(fi, r);
}

void mark_format_function(const char *arg, const char *word, uint64_t flag) {
  std::string name = read_name(arg);
  if (trace()) printf("%s %s\n", word, name.c_str());
  Var *v = find_var(name.c_str(), 0);
  if (!v) return;
  v->flags |= flag;
  if (trace()) printf("succeeded\n");
}

void pragma_printflike(const char *arg) { mark_format_function(arg, "printflike", VAR_PRINTF_LIKE); }
void pragma_scanflike(const char *arg) { mark_format_function(arg, "scanflike", VAR_SCANF_LIKE); }

void pragma_only_inline(const char *arg) {
  bool on = strncmp(arg, "on", 2) == 0;
  pragma_state.only_inline = on ? ONLY_INLINE_ON : ONLY_INLINE_OFF;
  if (trace()) printf(on ? "only-inline on\n" : "only-inline off\n");
}

// Saves the packing value; at the limit the oldest saved value goes.
void push_packing() {
  PragmaState &s = pragma_state;
  if (s.pack_depth == PACK_STACK_SIZE) {
    memmove(s.pack_stack, s.pack_stack + 1, (PACK_STACK_SIZE - 1) * sizeof s.pack_stack[0]);
    s.pack_depth--;
  }
  s.pack_stack[s.pack_depth++] = s.pack;
}

// pack := ['('] ( push [',' n] | pop | ')' | n )
void pragma_pack(const char *arg) {
  PragmaState &s = pragma_state;
  if (*arg == '(') arg = skip_space(arg + 1);
  if (strncmp(arg, "push", 4) == 0) {
    push_packing();
    arg = skip_space(arg + 4);
    if (*arg == ',') s.pack = strtoll(arg + 1, nullptr, 0);
  } else if (strncmp(arg, "pop", 3) == 0) {
    s.pack = s.pack_depth ? s.pack_stack[--s.pack_depth] : 0;
  } else if (*arg == ')') {
    s.pack = 0;
  } else {
    s.pack = strtoll(arg, nullptr, 0);
  }
}

struct PragmaKeyword {
  const char *word;
  void (*action)(const char *arg);  // the argument after the word and white space
};

// Compared in this order over each word's length.
const PragmaKeyword keywords[] = {
    {"opt", pragma_opt},
    {"dontwarn", pragma_dontwarn},
    {"warn", pragma_warn},
    {"popwarn", pragma_popwarn},
    {"begin_header", pragma_begin_header},
    {"end_header", pragma_end_header},
    {"pfi", pragma_pfi},
    {"finfo", pragma_finfo},
    {"fi_flags", pragma_fi_flags},
    {"fi_uses", pragma_fi_uses},
    {"fi_changes", pragma_fi_changes},
    {"fi_calls", pragma_fi_calls},
    {"fi_regs", pragma_fi_regs},
    {"printflike", pragma_printflike},
    {"scanflike", pragma_scanflike},
    {"only-inline", pragma_only_inline},
    {"pack", pragma_pack},
};

}  // namespace

void do_pragma(const char *text) {
  report(MSG_PRAGMA_USED);
  if (!text) return;
  text = skip_space(text);
  for (const PragmaKeyword &k : keywords) {
    size_t len = strlen(k.word);
    if (strncmp(text, k.word, len) != 0) continue;
    k.action(skip_space(text + len));
    return;
  }
  target_pragma(text);
}
