// Conditional inclusion and #if arithmetic, #include search and once-only
// files, #line, #error/#warning, #pragma and '#' that starts no directive.
#include "pp_fixture.h"

using namespace pptest;

namespace {

// One row of the #if table. The condition is pasted behind "#if " and decides which of two marker
// words survives. An error stops the output before either, so the result is then empty.
struct IfCase {
  const char *condition;
  const char *result;  // "yes", "no", or "" after an error
  const char *message;  // text that must be reported, or ""
};

TEST(PPIf, Arithmetic) {
  // Values are 64 bits wide and wrap. In "-1 > 0u" the -1 turns into 18446744073709551615 and the
  // test holds, while "-1 > 0" stays signed and fails. An operand that is not evaluated may divide
  // by zero without a message, as in "0 && 1/0". Rows with both a result and a message are
  // warnings: the condition still gets its value.
  const IfCase cases[] = {
      {"1 + 2 * 3 == 7", "yes", ""},
      {"(1 + 2) * 3 == 9", "yes", ""},
      {"-1 > 0u", "yes", ""},
      {"-1 > 0", "no", ""},
      {"~0u == 0xffffffffffffffff", "yes", ""},
      {"0xffffffffffffffff == -1", "yes", ""},
      {"18446744073709551615 > 0", "yes", ""},
      {"9223372036854775807 + 1 < 0", "yes", ""},
      {"-9223372036854775807 - 1 < 0", "yes", ""},
      {"(-9223372036854775807 - 1) / -1 < 0", "yes", ""},
      {"-7 / 2 == -3 && -7 % 2 == -1", "yes", ""},
      {"7u / 2 == 3", "yes", ""},
      {"1 << 63 < 0", "yes", ""},
      {"1u << 63 > 0", "yes", ""},
      {"-16 >> 2 == -4", "yes", ""},
      {"1 << 64 == 0", "yes", ""},
      {"010 == 8 && 0x10 == 16 && 10UL == 10 && 5llu == 5 && 3LLu == 3", "yes", ""},
      {"2 > 1 > 0", "yes", ""},
      {"1 ? 2 : 0", "yes", ""},
      {"0 ? 1 : 0", "no", ""},
      {"(1 ? -1 : 0u) > 0", "yes", ""},
      {"!0 && !!5 && (3 & 6) == 2 && (3 | 4) == 7 && (3 ^ 1) == 2", "yes", ""},
      {"'a' == 97 && '\\n' == 10 && '\\0' == 0 && '\\x41' == 65 && '\\101' == 65", "yes", ""},
      {"L'a' == 97 && '\\377' < 0 && L'\\377' == 255", "yes", ""},
      {"'\\u0041' == 65", "yes", ""},
      {"'ab' == 'a'", "yes", "multicharacter constant"},
      {"undefined_name", "no", ""},
      {"defined X && X > 2", "no", ""},
      {"1/0", "", "division by 0"},
      {"1 % 0", "", "division by 0"},
      {"0 && 1/0", "no", ""},
      {"1 || 1/0", "yes", ""},
      {"1 ? 1 : 1/0", "yes", ""},
      {"0 && (1, 2)", "no", ""},
      {"(1, 0)", "no", "ISO C forbids evaluated comma operators in #if expressions"},
      {"", "", "void condition for a #if/#elif"},
      {"EMPTY", "", "void condition (after expansion) for a #if/#elif"},
      {"1 +", "", "truncated constant integral expression"},
      {"(1", "", "a right parenthesis was expected"},
      {"1 ? 2", "", "a colon was expected"},
      {"* 2", "", "rogue operator '*' in constant integral expression"},
      {"1 = 1", "", "trailing garbage in constant integral expression"},
      {"\"s\"", "", "invalid token in constant integral expression"},
      {"1.5", "", "invalid integer constant '1.5'"},
      {"08", "", "invalid integer constant '08'"},
      {"1uu", "", "invalid integer constant '1uu'"},
      {"0x", "", "invalid integer constant '0x'"},
      {"''", "", "empty character constant"},
      {"'\\q'", "", "invalid escape sequence '\\q'"},
      {"1 2", "", "trailing garbage in constant integral expression"},
  };
  for (const IfCase &c : cases) {
    // EMPTY is defined for every row, so that a condition which is empty from the start can be
    // told from one that becomes empty through expansion. The two have different messages.
    std::string src = std::string("#define EMPTY\n#if ") + c.condition + "\nyes\n#else\nno\n#endif\n";
    Result r = preprocess(src);
    EXPECT_EQ(r.tokens, c.result) << c.condition;
    // A row without a message demands complete silence, so an unexpected warning fails it too.
    if (*c.message)
      EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.condition << "\n" << r.messages;
    else
      EXPECT_EQ(r.messages, "") << c.condition;
  }
}

TEST(PPIf, DefinedOperator) {
  // D shows that a "defined" produced by macro expansion is still evaluated as the operator. The
  // second #if lacks the name after "defined", which is an error, so "bad" never comes out.
  Result r = preprocess(
      "#define X 3\n#define D defined(X)\n"
      "#if defined X && defined(X) && !defined Y && D\nyes\n#endif\n"
      "#if defined\nbad\n#endif\n");
  EXPECT_EQ(r.tokens, "yes");
  EXPECT_NE(r.messages.find("invalid token in constant integral expression"), std::string::npos);
}

TEST(PPIf, DeepParenthesesAreRejectedNotOverflowed) {
  // Nesting this deep must end in an ordinary message. A parser that recursed once per parenthesis
  // without a limit could exhaust the stack here.
  std::string open(200000, '(');
  Result r = preprocess("#if " + open + "1\n#endif\n");
  EXPECT_NE(r.messages.find("invalid token in constant integral expression"), std::string::npos);
}

// Also used by the #include and #line tables below. Only Structure reads an empty message as
// "nothing may be reported"; the other tables name a message in each row.
struct Conditional {
  const char *source;
  const char *tokens;
  const char *message;
};

TEST(PPConditionals, Structure) {
  // Once a group has been taken, a later #elif is not evaluated, so its 1/0 goes unnoticed. In
  // skipped groups nested conditionals are only matched up, and unknown directives, missing
  // includes and #error are ignored. The rows that keep their "x" despite a message show warnings;
  // those with no tokens show errors that end the output.
  const Conditional cases[] = {
      {"#ifdef A\na\n#elif 1\nb\n#else\nc\n#endif\n", "b", ""},
      {"#define A\n#ifdef A\na\n#elif 1/0\nb\n#endif\n", "a", ""},
      {"#ifndef A\na\n#endif\n", "a", ""},
      {"#if 0\n#if 1/0\n#else\nx\n#endif\n#elif 0\nb\n#elif 2\nc\n#else\nd\n#endif\n", "c", ""},
      {"#if 0\n#bogus\n#include <nothing>\n#error no\n#endif\nok\n", "ok", ""},
      {"#if 0\n#else\n#else\n#endif\nx\n", "", "rogue #else"},
      {"#if 0\n#else\n#elif 1\n#endif\nx\n", "", "rogue #elif"},
      {"#endif\nx\n", "", "unmatched #endif"},
      {"#else\nx\n", "", "rogue #else"},
      {"#elif 1\nx\n", "", "rogue #elif"},
      {"#if 1\n#else\n#else\n#endif\nx\n", "", "rogue #else"},
      {"#if 1\n#else\n#elif 1\n#endif\nx\n", "", "rogue #elif"},
      {"#if 1\na\n", "a", "unterminated #if construction (depth 1)"},
      {"#ifdef\nx\n", "", "unfinished #ifdef"},
      {"#ifndef\nx\n", "", "unfinished #ifndef"},
      {"#ifdef 3\nx\n", "", "illegal macro name for #ifdef"},
      {"#ifndef 3\nx\n", "", "illegal macro name for #ifndef"},
      {"#ifdef A B\n#endif\nx\n", "x", "trailing garbage in #ifdef"},
      {"#ifndef A B\n#endif\nx\n", "x", "trailing garbage in #ifndef"},
      {"#if 1\n#endif junk\nx\n", "x", "trailing garbage in preprocessing directive"},
  };
  for (const Conditional &c : cases) {
    Result r = preprocess(c.source);
    EXPECT_EQ(r.tokens, c.tokens) << c.source;
    if (*c.message)
      EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.source << "\n" << r.messages;
    else
      EXPECT_EQ(r.messages, "") << c.source;
  }
}

TEST(PPConditionals, DepthLimit) {
  std::string ok, over;
  // Exactly 63 open levels are accepted, and "x" comes out without a message.
  for (int i = 0; i < 63; i++) ok += "#if 1\n";
  ok += "x\n";
  for (int i = 0; i < 63; i++) ok += "#endif\n";
  Result r = preprocess(ok);
  EXPECT_EQ(r.tokens, "x");
  EXPECT_EQ(r.messages, "");
  // The 64th #if is refused before "x" is read, so no token appears. The levels are left open on
  // purpose, since the output ends at the error.
  for (int i = 0; i < 64; i++) over += "#if 1\n";
  Result deep = preprocess(over + "x\n");
  EXPECT_NE(deep.messages.find("too many levels of conditional inclusion (max 63)"), std::string::npos);
  EXPECT_EQ(deep.tokens, "");
}

TEST(PPInclude, SearchOrder) {
  Scratch s;
  s.write("dir/a.h", "dir_a\n");
  s.write("inc1/a.h", "inc1_a\n");
  s.write("inc1/b.h", "inc1_b\n#include_next <b.h>\n");
  s.write("inc2/b.h", "inc2_b\n");
  s.write("inc2/c.h", "inc2_c\n");
  // The quoted "a.h" is found beside the including file, while <a.h> passes that directory over
  // and takes inc1, the first -I directory. "b.h" is not in dir, so the search goes on to inc1.
  // Its #include_next then resumes behind inc1 and finds the copy in inc2.
  s.write("dir/b.c", "#include \"a.h\"\n#include <a.h>\n#include \"b.h\"\n#include <c.h>\n");
  Result r = s.run("dir/b.c", C99_FLAGS, {"-I" + s.path("inc1"), "-I" + s.path("inc2")});
  EXPECT_EQ(r.tokens, "dir_a inc1_a inc1_b inc2_b inc2_c");
  EXPECT_EQ(r.messages, "");
}

TEST(PPInclude, Forms) {
  Scratch s;
  s.write("h.h", "in_h\n");
  // Q and A expand to the quoted and the bracketed form. Junk after the name is only a warning, so
  // h.h is read three times. The missing file is an error, so "after" is not reached.
  s.write("t.c",
          "#define Q \"h.h\"\n#define A <h.h>\n#include Q\n#include A\n"
          "#include \"h.h\" junk\n#include \"missing.h\"\nafter\n");
  Result r = s.run("t.c", C99_FLAGS, {"-I" + s.path("")});
  EXPECT_EQ(r.tokens, "in_h in_h in_h");
  EXPECT_NE(r.messages.find("trailing garbage in #include"), std::string::npos);
  EXPECT_NE(r.messages.find("file 'missing.h' not found"), std::string::npos);
}

TEST(PPInclude, Errors) {
  const Conditional cases[] = {
      {"#include \"abc\n", "", "invalid '#include'"},
      {"#include <abc\n", "", "invalid '#include'"},
      {"#include abc\n", "", "macro expansion did not produce a valid filename for #include"},
      {"#include\n", "", "macro expansion did not produce a valid filename for #include"},
  };
  for (const Conditional &c : cases) {
    // The added "x" shows that these errors end the output: it would appear among the tokens if
    // reading went on.
    Result r = preprocess(std::string(c.source) + "x\n");
    EXPECT_EQ(r.tokens, c.tokens) << c.source;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.source << "\n" << r.messages;
  }
}

TEST(PPInclude, IncludedFromLinesAndReturnToTheIncluder) {
  Scratch s;
  s.write("inner.h", "inner\n#warning deep\n");
  s.write("outer.h", "\n#include \"inner.h\"\nouter\n");
  s.write("t.c", "#include \"outer.h\"\nmain __LINE__\n");
  Result r = s.run("t.c");
  // The 2 shows that line counting in t.c resumes where it was left, unaffected by the lines of
  // the headers.
  EXPECT_EQ(r.tokens, "inner outer main 2");
  EXPECT_NE(r.messages.find("#warning deep"), std::string::npos) << r.messages;
  // The line given is that of the #include, which is 2 because outer.h opens with a blank line.
  // The nearest includer has to come first.
  size_t outer = r.messages.find("included from file \"" + s.path("outer.h") + "\":2");
  size_t main = r.messages.find("included from file \"" + s.path("t.c") + "\":1");
  EXPECT_NE(outer, std::string::npos) << r.messages;
  EXPECT_NE(main, std::string::npos) << r.messages;
  EXPECT_LT(outer, main);
}

struct Guard {
  const char *header;
  bool once;  // the second include is skipped
};

TEST(PPInclude, GuardDetection) {
  // A file counts as guarded only if the #ifndef group encloses everything but comments. Nested
  // conditionals inside do no harm, but an #else to the guard, or a token or directive before or
  // after it, means the file is read again.
  const Guard cases[] = {
      {"/* c */\n#ifndef H\n#define H\nbody\n#endif\n// tail\n", true},
      {"#ifndef H\n#define H\n#if 1\nbody\n#endif\n#endif\n", true},
      {"#ifndef H\n#define H\nbody\n#else\n#endif\n", false},
      {"x\n#ifndef H\n#define H\nbody\n#endif\n", false},
      {"#ifndef H\n#define H\nbody\n#endif\nx\n", false},
      {"#ifndef H\n#define H\nbody\n#endif\n#define Z\n", false},
      {"#define Y\n#ifndef H\n#define H\nbody\n#endif\n", false},
  };
  for (const Guard &c : cases) {
    Scratch s;
    s.write("h.h", c.header);
    // The last two headers define Z or Y outside the guard, so both names are removed before the
    // second include. H stays defined, which keeps the guard in force.
    s.write("t.c", "#include \"h.h\"\n#undef Y\n#undef Z\n#include \"h.h\"\n");
    Result r = s.run("t.c");
    bool twice = r.tokens.find("body") != r.tokens.rfind("body");
    EXPECT_FALSE(twice) << c.header << r.tokens;  // the guard hides the body either way
    // Whether the file was read again shows in a trigraph warning from a
    // comment at its end, which does not disturb the guard.
    s.write("h.h", std::string(c.header) + "/* ?\?= */\n");
    Result w = s.run("t.c", C99_FLAGS | 0x8);
    size_t first = w.messages.find("trigraph"), last = w.messages.rfind("trigraph");
    // The first and last find agree when there is a single warning, so the header was read once.
    // Two warnings give different positions and mean a second reading.
    EXPECT_EQ(first == last, c.once) << c.header << w.messages;
  }
}

TEST(PPInclude, GuardIsReadAgainOnceTheMacroIsUndefined) {
  Scratch s;
  s.write("h.h", "#ifndef H\n#define H\nbody\n#endif\n");
  // The second include is skipped and the third is not, which gives two bodies. Remembering the
  // file alone would not do: the guard macro must still be defined at the time of the include.
  s.write("t.c", "#include \"h.h\"\n#include \"h.h\"\n#undef H\n#include \"h.h\"\n");
  EXPECT_EQ(s.run("t.c").tokens, "body body");
}

TEST(PPInclude, SelfInclusionEndsTheRunAtTheDepthLimit) {
  Scratch s;
  s.write("t.c", "#include \"t.c\"\n");
  // Reaching the depth limit ends the whole process, unlike the errors above, so this needs a
  // child process.
  EXPECT_EXIT(s.run("t.c", C99_FLAGS, {}, false), testing::ExitedWithCode(1), "too many nested includes");
}

TEST(PPLine, SetsLineAndFile) {
  // The number applies to the line after the directive, so __LINE__ there gives 10 itself. A #line
  // without a name keeps the file set earlier.
  Result r = preprocess("#line 10 \"x.c\"\n__LINE__ __FILE__\n#line 20\n__LINE__ __FILE__\n");
  EXPECT_EQ(r.tokens, "10 \"x.c\" 20 \"x.c\"");
  EXPECT_EQ(r.messages, "");
  // Both operands may come from macros: N gives the line and F the file name.
  Result m = preprocess("#define N 42\n#define F \"m.c\"\n#line N F\n__LINE__ __FILE__\n");
  EXPECT_EQ(m.tokens, "42 \"m.c\"");
}

TEST(PPLine, Errors) {
  // The largest accepted line is below 2147483648, and length counts too: 00000000001 is refused
  // although its value is 1. The last three rows are warnings, and reading goes on. There 0x10 is
  // taken as 0, and the wide string loses its L.
  const Conditional cases[] = {
      {"#line x\n", "", "not a valid number for #line"},
      {"#line\n", "", "not a valid number for #line"},
      {"#line 2147483648\n", "", "out-of-bound line number for #line"},
      {"#line 00000000001\n", "", "out-of-bound line number for #line"},
      {"#line 5 x\n", "", "not a valid filename for #line"},
      {"#line 0x10\n__LINE__\n", "0", "non-standard line number in #line"},
      {"#line 5 L\"w.c\"\n__FILE__\n", "\"w.c\"", "wide string for #line"},
      {"#line 5 \"a.c\" z\n__LINE__\n", "5", "trailing garbage in #line"},
  };
  for (const Conditional &c : cases) {
    Result r = preprocess(c.source);
    EXPECT_EQ(r.tokens, c.tokens) << c.source;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.source << "\n" << r.messages;
  }
}

TEST(PPDirectives, ErrorWarningPragmaAndRogueSharps) {
  // The text after #error must come out untouched. Its "%s" would be replaced or misread if the
  // line were used as a format. The error also ends the output, so "b" is missing, whereas
  // #warning lets it through.
  Result e = preprocess("a\n#error stop %s here\nb\n");
  EXPECT_EQ(e.tokens, "a");
  EXPECT_NE(e.messages.find("#error stop %s here"), std::string::npos) << e.messages;
  Result w = preprocess("a\n#warning careful\nb\n");
  EXPECT_EQ(w.tokens, "a b");
  EXPECT_NE(w.messages.find("#warning careful"), std::string::npos) << w.messages;
  Result p = preprocess("#pragma   opt 0  \nx\n#  pragma dontwarn 5\n");
  EXPECT_EQ(p.tokens, "#pragma opt 0 x #pragma dontwarn 5");
  ASSERT_EQ(p.kinds.size(), 3u);
  EXPECT_EQ(p.kinds[0].kind, TK_PRAGMA);
  EXPECT_EQ(p.kinds[0].line, 1);
  Result dropped = preprocess("#pragma opt 0\nx\n", C99_FLAGS & ~0x1000ul);
  EXPECT_EQ(dropped.tokens, "x");
  // An unknown directive is passed on as ordinary text, so foo is expanded to bar. A "#" alone on
  // its line is the null directive and leaves nothing.
  Result rogue = preprocess("#define foo bar\n#foo 1\n# 2\n#\nend\n");
  EXPECT_EQ(rogue.tokens, "# bar 1 # 2 end");
  // With 0x20 added such lines are reported and not passed on. An unknown name still lets "x"
  // through, but "#" before a number ends the output.
  Result strict = preprocess("#foo\nx\n", C99_FLAGS | 0x20);
  EXPECT_NE(strict.messages.find("unknown cpp directive '#foo'"), std::string::npos);
  EXPECT_EQ(strict.tokens, "x");
  Result strict2 = preprocess("# 2\nx\n", C99_FLAGS | 0x20);
  EXPECT_NE(strict2.messages.find("rogue '#'"), std::string::npos);
  EXPECT_EQ(strict2.tokens, "");
  // Only a "#" that comes first on its line can start a directive.
  Result middle = preprocess("a # b\n");
  EXPECT_EQ(middle.tokens, "a # b");
}

}  // namespace
