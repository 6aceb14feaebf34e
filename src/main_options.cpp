// Scanning the command line: the driver's option table in slot order, the
// matching rules shared with the code generator's table, and the marks of
// the arguments that are input files. Values land in the table's slots; the
// settings are derived from them afterwards.
#include <cstdlib>
#include <cstring>

#include "machines/jrisc/machine.h"
#include "main.h"
#include "tarn.h"

namespace {

constexpr uint32_t F = 0, S = OPT_STRING, N = OPT_VALUE, H = OPT_HANDLER;

Option number(const char *name, int64_t value) {
  Option o{name, N, {}};
  o.value.number = value;
  return o;
}

Option handler(const char *name, OptionHandler h) {
  Option o{name, H, {}};
  o.value.handler = h;
  return o;
}

}  // namespace

// The driver's options, run-wide; slots 73 to 79 stay empty.
Option options[OPTION_SLOTS] = {
    number("O", 0),
    {"o", S, {}},
    {"ic1", F, {}},
    {"ic2", F, {}},
    number("debug", 0),
    {"noasm", F, {}},
    {"quiet", F, {}},
    {"ansi", F, {}},
    number("maxerrors", 10),
    handler("dontwarn", dontwarn_option),
    handler("warn", warn_option),
    number("maxoptpasses", 30),
    number("inline-size", 100),
    {"+", F, {}},
    {"cpp-comments", F, {}},
    {"no-trigraphs", F, {}},
    {"no-inline-peephole", F, {}},
    {"final", F, {}},
    {"E", F, {}},
    {"dontkeep-initialized-data", F, {}},
    {"strip-path", F, {}},
    {"fp-associative", F, {}},
    {"iso", F, {}},
    {"no-alias-opt", F, {}},
    {"no-multiple-ccs", F, {}},
    number("unroll-size", 200),
    {"double-push", F, {}},
    {"speed", F, {}},
    {"size", F, {}},
    {"unroll-all", F, {}},
    {"stack-check", F, {}},
    number("inline-depth", 1),
    {"g", F, {}},
    {"c99", F, {}},
    {"wpo", F, {}},
    {"cmd", S, {}},
    {"noitra", F, {}},
    number("misra", 0),
    number("coloring", 0),
    {"dmalloc", F, {}},
    number("disable", 0),
    {"soft-float", F, {}},
    handler("misrawarn", misrawarn_option),
    handler("misradontwarn", misradontwarn_option),
    handler("reserve-reg", reserve_reg_option),
    {"ecpp", F, {}},
    {"short-push", F, {}},
    {"unsigned-char", F, {}},
    {"opencl", F, {}},
    {"no-include-stack", F, {}},
    {"deps", F, {}},
    {"deps-for-libs", F, {}},
    {"no-cpp-warn", F, {}},
    number("hash-size", 1000),
    {"warnings-as-errors", F, {}},
    number("clist-copy-stack", 6),
    number("clist-copy-static", 6),
    number("clist-copy-pointer", 20),
    number("inline-memcpy", 1024),
    {"depobj", S, {}},
    {"c89", F, {}},
    {"force-statics", F, {}},
    {"prefer-statics", F, {}},
    {"range-opt", F, {}},
    {"merge-strings", F, {}},
    {"sec-per-obj", F, {}},
    {"no-eff-ics", F, {}},
    {"early-eff-ics", F, {}},
    {"mask-opt", F, {}},
    {"no-array-idx-opt", F, {}},
    {"no-binary-constants", F, {}},
    {"depfile", S, {}},
    {"c11", F, {}},
};

namespace {

// The slot whose name `spelling` begins with, followed by its end or '='.
int find_slot(const Option *table, int slots, const char *spelling) {
  for (int i = 0; i < slots; i++) {
    const char *name = table[i].name;
    if (!name) continue;
    size_t len = std::strlen(name);
    if (std::strncmp(spelling, name, len) != 0) continue;
    if (spelling[len] == '\0' || spelling[len] == '=') return i;
  }
  return -1;
}

// The text value of a string or number option: after '=', or the next
// argument when that text is empty. Without '=' the option is refused.
const char *option_text(const char *after_name, int msg, int argc, char **argv, int &argi) {
  if (*after_name != '=') {
    report(msg, argv[argi]);
    return nullptr;
  }
  const char *text = after_name + 1;
  if (*text == '\0' && argi + 1 < argc) text = argv[++argi];
  return text;
}

void apply_option(Option &opt, const char *after_name, int argc, char **argv, int &argi) {
  opt.kind |= OPT_SET;
  if (opt.kind & OPT_STRING) {
    if (const char *text = option_text(after_name, 3, argc, argv, argi)) opt.value.text = text;
  } else if (opt.kind & OPT_VALUE) {
    if (const char *text = option_text(after_name, 4, argc, argv, argi))
      opt.value.number = std::strtoll(text, nullptr, 10);
  } else if (opt.kind & OPT_HANDLER) {
    opt.value.handler(after_name);
  }
}

}  // namespace

bool option_given(OptionSlot slot) { return options[slot].kind & OPT_SET; }

bool scan_option(Option *table, int slots, int argc, char **argv, int &argi) {
  const char *spelling = argv[argi] + 1;
  int slot = find_slot(table, slots, spelling);
  if (slot < 0) return false;
  Option &opt = table[slot];
  if ((opt.kind & OPT_SET) && !(opt.kind & OPT_HANDLER)) {
    report(2, argv[argi]);
    return true;
  }
  apply_option(opt, spelling + std::strlen(opt.name), argc, argv, argi);
  return true;
}

void reserve_reg_option(const char *rest) {
  if (*rest != '=') {
    report(4, "-reserve-reg");
    return;
  }
  const char *name = rest + 1;
  for (int r = 1; r <= MAXR; r++) {
    if (std::strcmp(reg_names[r], name) != 0) continue;
    reg_availability[r] = 1;
    return;
  }
  report(331, name);
}
