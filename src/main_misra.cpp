// MISRA rule selection: the chosen edition (1998 or 2004), the state of every
// rule, and the checks of -misra, -misrawarn and -misradontwarn against the
// rule numbering of each edition. The compiler checks no rule itself; the
// selection is validated and recorded.
#include <cstdlib>
#include <cstring>

#include "main.h"

// Records which MISRA rules are switched on or off, for one edition at a time. An option argument
// is parsed into a RuleSelection, checked against the chosen edition and its numbering, and only
// then written to the state array of that edition. misra_select switches on a whole edition but
// leaves rules alone that were switched off before. The edition is 0 until misra_select or an
// accepted -misrawarn fixes it; after that, selections from the other edition are refused.
int misra_version;
bool misra_active;
// State per rule, indexed by rule number minus 1: 0 is untouched, 1 is switched on by -misra or
// -misrawarn, -1 is switched off by -misradontwarn. The 2004 array uses the same three values.
int misra98_rules[127];
// A grid of 21 chapters by 17 rules, 17 being the longest chapter (19). Rule c.r sits at (c - 1) *
// 17 + (r - 1), so 19.17 is at 322 and 21.1 at 340. Cells of shorter chapters beyond their last
// rule stay 0. A longer chapter would need a wider row here and in each index computation.
int misra04_rules[21 * 17];

namespace {

// The table built from this type is the authority on which 2004 rules exist: both the validity
// check and the writes to the state array go through it.
struct Misra2004Rule {
  int chapter;
  int rule;
  const char *text;  // a short summary of the rule's headline
  uint32_t flags;
};

// One entry per rule of the 2004 edition, in chapter order.
const Misra2004Rule misra2004[] = {
    {1, 1, "code conforms to ISO 9899:1990", 0},
    {1, 2, "no reliance on undefined or unspecified behaviour", 0},
    {1, 3, "multiple compilers and languages only with a common interface", 0},
    {1, 4, "identifier significance documented and sufficient", 0},
    {1, 5, "floating point conforms to a defined standard", 0},
    {2, 1, "assembly language encapsulated and isolated", 0},
    {2, 2, "only /* */ comments", 0},
    {2, 3, "no /* inside a comment", 0},
    {2, 4, "no commented-out code", 0},
    {3, 1, "implementation-defined behaviour documented", 0},
    {3, 2, "character set and encoding documented", 0},
    {3, 3, "integer division rounding documented", 0},
    {3, 4, "all #pragma uses documented", 0},
    {3, 5, "bit-field layout documented", 0},
    {3, 6, "libraries conform to the same rules", 0},
    {4, 1, "only ISO C escape sequences", 0},
    {4, 2, "no trigraphs", 0},
    {5, 1, "identifiers distinct in 31 characters", 0},
    {5, 2, "inner identifiers do not hide outer ones", 0},
    {5, 3, "typedef names unique", 0},
    {5, 4, "tag names unique", 0},
    {5, 5, "static storage names not reused", 0},
    {5, 6, "no name in two name spaces", 0},
    {5, 7, "identifier names not reused", 0},
    {6, 1, "plain char only for characters", 0},
    {6, 2, "signed and unsigned char only for numbers", 0},
    {6, 3, "sized typedefs instead of basic types", 0},
    {6, 4, "bit-fields only unsigned or signed int", 0},
    {6, 5, "signed bit-fields at least 2 bits", 0},
    {7, 1, "no octal constants other than zero", 0},
    {8, 1, "functions have prototypes visible at definition and call", 0},
    {8, 2, "types always stated explicitly", 0},
    {8, 3, "parameter and return types match between declaration and definition", 0},
    {8, 4, "compatible types for repeated declarations", 0},
    {8, 5, "no object or function definitions in headers", 0},
    {8, 6, "functions declared at file scope", 0},
    {8, 7, "objects used by one function defined at block scope", 0},
    {8, 8, "external objects and functions declared in one file", 0},
    {8, 9, "external identifiers defined exactly once", 0},
    {8, 10, "file-scope declarations static unless external linkage is needed", 0},
    {8, 11, "static specifier on internal-linkage declarations", 0},
    {8, 12, "external arrays declared with an explicit size", 0},
    {9, 1, "automatic variables assigned before use", 0},
    {9, 2, "braces matching the structure of aggregate initializers", 0},
    {9, 3, "enumerator initialization: none, the first only, or all", 0},
    {10, 1, "implicit integer conversions keep the value", 0},
    {10, 2, "implicit floating conversions keep the value", 0},
    {10, 3, "casts of integer expressions only to narrower types of the same signedness", 0},
    {10, 4, "casts of floating expressions only to narrower floating types", 0},
    {10, 5, "results of ~ and << on small unsigned types cast back", 0},
    {10, 6, "U suffix on unsigned constants", 0},
    {11, 1, "function pointers converted only to integers", 0},
    {11, 2, "object pointers converted only to integers, object pointers or void", 0},
    {11, 3, "no casts between pointers and integers", 0},
    {11, 4, "no casts between different object pointer types", 0},
    {11, 5, "casts do not remove const or volatile", 0},
    {12, 1, "limited dependence on operator precedence", 0},
    {12, 2, "value independent of evaluation order", 0},
    {12, 3, "no sizeof on expressions with side effects", 0},
    {12, 4, "no side effects in right operands of && and ||", 0},
    {12, 5, "primary-expression operands of && and ||", 0},
    {12, 6, "boolean operands for logical operators", 0},
    {12, 7, "bitwise operators not on signed operands", 0},
    {12, 8, "shift counts below the width of the left operand", 0},
    {12, 9, "unary minus not on unsigned expressions", 0},
    {12, 10, "no comma operator", 0},
    {12, 11, "constant unsigned expressions do not wrap", 0},
    {12, 12, "bit representations of floating values not used", 0},
    {12, 13, "++ and -- not mixed with other operators", 0},
    {13, 1, "no assignments in boolean-valued expressions", 0},
    {13, 2, "explicit tests against zero unless the operand is boolean", 0},
    {13, 3, "floating expressions not tested for equality", 0},
    {13, 4, "for controlling expressions without floating objects", 0},
    {13, 5, "for expressions only for loop control", 0},
    {13, 6, "for loop counters not modified in the body", 0},
    {13, 7, "no invariant boolean operations", 0},
    {14, 1, "no unreachable code", 0},
    {14, 2, "non-null statements have side effects", 0},
    {14, 3, "null statements on a line of their own", 0},
    {14, 4, "no goto", 0},
    {14, 5, "no continue", 0},
    {14, 6, "at most one break per loop", 0},
    {14, 7, "one exit point per function", 0},
    {14, 8, "compound statements as loop bodies", 0},
    {14, 9, "compound statements after if and else", 0},
    {14, 10, "if ... else if chains end in else", 0},
    {15, 1, "case labels only in the outermost compound statement of a switch", 0},
    {15, 2, "every non-empty switch clause ends in break", 0},
    {15, 3, "switch ends in a default clause", 0},
    {15, 4, "switch expressions not boolean", 0},
    {15, 5, "every switch has at least one case", 0},
    {16, 1, "no variadic functions", 0},
    {16, 2, "no recursion", 0},
    {16, 3, "prototype parameters named", 0},
    {16, 4, "same parameter names in declaration and definition", 0},
    {16, 5, "functions without parameters declared with void", 0},
    {16, 6, "arguments match the parameter count", 0},
    {16, 7, "pointer parameters to const where nothing is modified", 0},
    {16, 8, "non-void functions return a value on every path", 0},
    {16, 9, "function identifiers only called or with &", 0},
    {16, 10, "returned error information tested", 0},
    {17, 1, "pointer arithmetic only on arrays", 0},
    {17, 2, "pointer subtraction only within one array", 0},
    {17, 3, "pointer comparisons only within one array", 0},
    {17, 4, "array indexing as the only pointer arithmetic", 0},
    {17, 5, "at most two levels of pointer indirection", 0},
    {17, 6, "no address of an automatic object outlives it", 0},
    {18, 1, "structure and union types complete at the end of the unit", 0},
    {18, 2, "no assignment to an overlapping object", 0},
    {18, 3, "memory not reused for unrelated purposes", 0},
    {18, 4, "no unions", 0},
    {19, 1, "#include preceded only by directives or comments", 0},
    {19, 2, "no non-standard characters in header names", 0},
    {19, 3, "#include followed by <file> or \"file\"", 0},
    {19, 4, "macros expand only to well-formed constructs", 0},
    {19, 5, "no macros defined or undefined within a block", 0},
    {19, 6, "no #undef", 0},
    {19, 7, "functions rather than function-like macros", 0},
    {19, 8, "function-like macros invoked with all arguments", 0},
    {19, 9, "no directive-like tokens in macro arguments", 0},
    {19, 10, "macro parameters parenthesised", 0},
    {19, 11, "macros in #if defined before use", 0},
    {19, 12, "at most one # or ## per macro", 0},
    {19, 13, "no # or ## operators", 0},
    {19, 14, "defined only in its two standard forms", 0},
    {19, 15, "headers guarded against repeated inclusion", 0},
    {19, 16, "directives syntactically meaningful even when skipped", 0},
    {19, 17, "#else, #elif and #endif in the file of their #if", 0},
    {20, 1, "reserved names and library macros not redefined", 0},
    {20, 2, "standard library names not reused", 0},
    {20, 3, "library function arguments checked", 0},
    {20, 4, "no dynamic heap allocation", 0},
    {20, 5, "no errno", 0},
    {20, 6, "no offsetof", 0},
    {20, 7, "no setjmp or longjmp", 0},
    {20, 8, "no signal handling", 0},
    {20, 9, "no <stdio.h> in production code", 0},
    {20, 10, "no atof, atoi or atol", 0},
    {20, 11, "no abort, exit, getenv or system", 0},
    {20, 12, "no time handling functions", 0},
    {21, 1, "run-time failures minimised by checks, analysis or tools", 0},
};

// The rules one -misrawarn or -misradontwarn argument names.
struct RuleSelection {
  int edition;   // 1998 or 2004
  // Kept as long, just as strtol delivers it, so an oversized number is compared with the table
  // unshortened and simply matches nothing.
  long chapter;  // 2004 only
  long rule;     // printed as 0 for a whole chapter
  // When set, the rule number is ignored and the chapter alone decides the match.
  bool whole_chapter;
};

// Shared by the existence check and by set_rules, so a selection that passed the check is sure to
// set at least one state.
bool selects(const RuleSelection &rs, const Misra2004Rule &r) {
  return r.chapter == rs.chapter && (rs.whole_chapter || r.rule == rs.rule);
}

// Matching against the table, not against a range, catches gaps in the grid: 14.10 exists, while
// 14.11 has a cell but no entry and is refused. For a whole chapter one entry is enough.
bool misra2004_rule_exists(const RuleSelection &rs) {
  for (const Misra2004Rule &r : misra2004)
    if (selects(rs, r)) return true;
  return false;
}

// Reads a decimal at `p`; false when there is none.
bool read_number(const char *p, long &n) {
  char *end;
  // strtol stops at the first character that is no digit, which lets the caller read the chapter
  // of "12.10" without cutting the text at the dot. Text after the number is not looked at.
  n = std::strtol(p, &end, 10);
  return end != p;
}

// Accepts three forms: a chapter, a 1998 rule, or chapter.rule of 2004. The two prefixes are tried
// first, and what remains must contain a dot. The result is only about syntax; whether the numbers
// exist is left to check_rule_selection. On false, rs may be partly filled and must not be used.
bool parse_rule_selection(const char *text, RuleSelection &rs) {
  size_t len = std::strlen(text);
  if (std::strncmp(text, "chapte", 6) == 0) {
    rs = {2004, 0, 0, true};
    // The number starts at index 7, so "chapter14" gives 14. The length test comes first because
    // text + 7 would lie behind the terminator of a text of six characters.
    return len > 7 && read_number(text + 7, rs.chapter);
  }
  if (std::strncmp(text, "misra98rule", 11) == 0) {
    rs = {1998, 0, 0, false};
    // Index 11 holds a separator that is skipped, so "misra98rule.45" gives 45 from index 12. The
    // length test again keeps the read inside the text.
    return len > 12 && read_number(text + 12, rs.rule);
  }
  const char *dot = std::strchr(text, '.');
  rs = {2004, 0, 0, false};
  // Both halves are read as integers, not as one decimal fraction, so 12.1 and 12.10 remain
  // different rules.
  return dot && read_number(text, rs.chapter) && read_number(dot + 1, rs.rule);
}

// Checks `rs` against the edition and the rule numbering; reports and
// returns false on a fault.
bool check_rule_selection(const RuleSelection &rs, const char *flag, const char *rest) {
  // An edition of 0 means none is chosen yet, and either one is then accepted.
  if (misra_version && misra_version != rs.edition) {
    report(328, rs.edition, flag, rest);
    return false;
  }
  if (rs.edition == 1998) {
    // This range also guards the array: set_rules uses the rule number minus 1 as an index without
    // testing it again.
    if (rs.rule >= 1 && rs.rule <= 127) return true;
    report(329, message_int(rs.rule), flag, rest);
    return false;
  }
  if (misra2004_rule_exists(rs)) return true;
  report(330, message_int(rs.chapter), message_int(rs.rule), flag, rest);
  return false;
}

// Requires a selection that passed check_rule_selection. A later call overwrites an earlier state,
// so among -misrawarn and -misradontwarn the last one naming a rule wins.
void set_rules(const RuleSelection &rs, int state) {
  if (rs.edition == 1998) {
    misra98_rules[rs.rule - 1] = state;
    return;
  }
  // The index is built from table entries, not from the user's numbers, so it stays inside the
  // grid. A whole chapter sets one cell for each of its entries.
  for (const Misra2004Rule &r : misra2004)
    if (selects(rs, r)) misra04_rules[(r.chapter - 1) * 17 + (r.rule - 1)] = state;
}

// rest is the option text behind its name, either empty or starting with '='. Each fault is
// reported and leaves both the states and the edition unchanged.
void select_rules(const char *rest, const char *flag, int state) {
  if (*rest != '=') {
    report(4, flag);
    return;
  }
  RuleSelection rs;
  if (!parse_rule_selection(rest + 1, rs)) {
    report(327, flag);
    return;
  }
  if (!check_rule_selection(rs, flag, rest)) return;
  // Only switching rules on commits to an edition. A -misradontwarn given first records its -1 and
  // leaves the choice open for a later option.
  if (state == 1 && !misra_version) misra_version = rs.edition;
  set_rules(rs, state);
}

}  // namespace

void misrawarn_option(const char *rest) {
  misra_active = true;
  select_rules(rest, "-misrawarn", 1);
}

void misradontwarn_option(const char *rest) { select_rules(rest, "-misradontwarn", -1); }

void misra_select(long year) {
  // Asking again for the edition already in force is accepted; a different one is refused, even
  // when it was fixed by -misrawarn and not by -misra.
  if ((year != 1998 && year != 2004) || (misra_version && misra_version != year)) {
    report(328, message_int(year), "-misra", "");
    return;
  }
  misra_active = true;
  misra_version = static_cast<int>(year);
  if (year == 1998) {
    for (int &s : misra98_rules)
      if (s != -1) s = 1;
    return;
  }
  for (const Misra2004Rule &r : misra2004) {
    int &s = misra04_rules[(r.chapter - 1) * 17 + (r.rule - 1)];
    if (s != -1) s = 1;
  }
}
