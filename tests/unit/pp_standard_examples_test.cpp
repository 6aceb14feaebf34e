// The macro examples of C99 6.10.3.5 (3 to 7), compared token by token with
// the results the standard gives.
#include "pp_fixture.h"

using namespace pptest;

namespace {

// The standard's expected text, split into tokens the same way.
std::string tokens_of(const std::string &text) { return preprocess(text).tokens; }

TEST(PPStandardExamples, Example3) {
  // x is 2 at the time of the calls, so f(y+1) gives f(2 * (y+1)) and the inner f stays. In
  // t(t(g)(0) + t)(1) the last t was met while t was being expanded, so it stays t and does not
  // take (1). h expands to the open call g(~ and finds its closing parenthesis in the text after
  // it.
  Result r = preprocess(
      "#define x 3\n"
      "#define f(a) f(x * (a))\n"
      "#undef x\n"
      "#define x 2\n"
      "#define g f\n"
      "#define z z[0]\n"
      "#define h g(~\n"
      "#define m(a) a(w)\n"
      "#define w 0,1\n"
      "#define t(a) a\n"
      "#define p() int\n"
      "#define q(x) x\n"
      "#define r(x,y) x ## y\n"
      "#define str(x) # x\n"
      "f(y+1) + f(f(z)) % t(t(g)(0) + t)(1);\n"
      "g(x+(3,4)-w) | h 5) & m\n"
      "(f)^m(m);\n"
      "p() i[q()] = { q(1), r(2,3), r(4,), r(,5), r(,) };\n"
      "char c[2][6] = { str(hello), str() };\n");
  EXPECT_EQ(r.messages, "");
  // The expected text goes through the preprocessor as well, so differences in spacing and line
  // breaks do not matter. It holds no definitions and is a run of its own, so names such as f and
  // t in it are left alone.
  EXPECT_EQ(r.tokens, tokens_of("f(2 * (y+1)) + f(2 * (f(2 * (z[0])))) % f(2 * (0)) + t(1);\n"
                                "f(2 * (2+(3,4)-0,1)) | f(2 * (~ 5)) & f(2 * (0,1))^m(0,1);\n"
                                "int i[] = { 1, 23, 4, 5, };\n"
                                "char c[2][6] = { \"hello\", \"\" };\n"));
}

TEST(PPStandardExamples, Example4) {
  // The folder must hold vers2.h, because xstr(INCFILE(2).h) expands to "vers2.h" and is then
  // really included. The header's single name marks the place in the output where that happened.
  Scratch s;
  s.write("vers2.h", "included_vers2\n");
  s.write("t.c",
          "#define str(s) # s\n"
          "#define xstr(s) str(s)\n"
          "#define debug(s, t) printf(\"x\" # s \"= %d, x\" # t \"= %s\", \\\n"
          " x ## s, x ## t)\n"
          "#define INCFILE(n) vers ## n\n"
          "#define glue(a, b) a ## b\n"
          "#define xglue(a, b) glue(a, b)\n"
          "#define HIGHLOW \"hello\"\n"
          "#define LOW LOW \", world\"\n"
          "debug(1, 2);\n"
          "fputs(str(strncmp(\"abc\\0d\", \"abc\", '\\4') // this goes away\n"
          " == 0) str(: @\\n), s);\n"
          "#include xstr(INCFILE(2).h)\n"
          "glue(HIGH, LOW);\n"
          "xglue(HIGH, LOW)\n");
  Result r = s.run("t.c");
  EXPECT_EQ(r.messages, "");
  // glue pastes its arguments as written, so HIGH and LOW make HIGHLOW, which is "hello". xglue
  // expands LOW first, to LOW ", world", and only then pastes, so ", world" follows.
  EXPECT_EQ(r.tokens, tokens_of("printf(\"x\" \"1\" \"= %d, x\" \"2\" \"= %s\", x1, x2);\n"
                                "fputs(\"strncmp(\\\"abc\\\\0d\\\", \\\"abc\\\", '\\\\4') == 0\" \": @\\n\", s);\n"
                                "included_vers2\n"
                                "\"hello\";\n"
                                "\"hello\" \", world\"\n"));
}

TEST(PPStandardExamples, Example5) {
  Result r = preprocess(
      "#define t(x,y,z) x ## y ## z\n"
      "int j[] = { t(1,2,3), t(,4,5), t(6,,7), t(8,9,),\n"
      " t(10,,), t(,11,), t(,,12), t(,,) };\n");
  EXPECT_EQ(r.messages, "");
  // An empty argument adds nothing to the paste: t(6,,7) is 67 and t(10,,) is 10. With all three
  // empty nothing is left, so the list ends in a comma.
  EXPECT_EQ(r.tokens, tokens_of("int j[] = { 123, 45, 67, 89,\n 10, 11, 12, };\n"));
}

TEST(PPStandardExamples, Example6ValidRedefinitions) {
  // A comment counts as white space, and the second FUNC_LIKE runs over three lines, by a splice
  // and then by a comment with a line end in it. None of this makes the definitions differ.
  Result r = preprocess(
      "#define OBJ_LIKE (1-1)\n"
      "#define OBJ_LIKE /* white space */ (1-1) /* other */\n"
      "#define FUNC_LIKE(a) ( a )\n"
      "#define FUNC_LIKE( a )( /* note the white space */ \\\n"
      " a /* other stuff on this line\n"
      " */ )\n"
      "OBJ_LIKE FUNC_LIKE(b)\n");
  // Only the redefinition message is ruled out here; the other tests of valid examples require no
  // message at all.
  EXPECT_EQ(r.messages.find("redefined"), std::string::npos) << r.messages;
  EXPECT_EQ(r.tokens, "( 1 - 1 ) ( b )");
}

TEST(PPStandardExamples, Example6InvalidRedefinitions) {
  // In turn these change the tokens, the white space between tokens (1-1 has none), the
  // parameter's name alone, and the name together with its use. The last would expand the same way
  // but still counts as different.
  const char *invalid[] = {
      "#define OBJ_LIKE (0)\n",
      "#define OBJ_LIKE (1 - 1)\n",
      "#define FUNC_LIKE(b) ( a )\n",
      "#define FUNC_LIKE(b) ( b )\n",
  };
  for (const char *redefinition : invalid) {
    // Each bad line follows both valid definitions in a fresh run, so one case cannot cause the
    // message of another.
    Result r = preprocess(std::string("#define OBJ_LIKE (1-1)\n#define FUNC_LIKE(a) ( a )\n") +
                          redefinition + "OBJ_LIKE FUNC_LIKE(c)\n");
    EXPECT_NE(r.messages.find("redefined unidentically"), std::string::npos) << redefinition;
  }
}

TEST(PPStandardExamples, Example7) {
  // #__VA_ARGS__ makes one string of all the variable arguments with the commas between them,
  // while plain __VA_ARGS__ passes them on as separate arguments.
  Result r = preprocess(
      "#define debug(...) fprintf(stderr, __VA_ARGS__)\n"
      "#define showlist(...) puts(#__VA_ARGS__)\n"
      "#define report(test, ...) ((test)?puts(#test):\\\n"
      " printf(__VA_ARGS__))\n"
      "debug(\"Flag\");\n"
      "debug(\"X = %d\\n\", x);\n"
      "showlist(The first, second, and third items.);\n"
      "report(x>y, \"x is %d but y is %d\", x, y);\n");
  EXPECT_EQ(r.messages, "");
  EXPECT_EQ(r.tokens, tokens_of("fprintf(stderr, \"Flag\" );\n"
                                "fprintf(stderr, \"X = %d\\n\", x );\n"
                                "puts( \"The first, second, and third items.\" );\n"
                                "((x>y)?puts(\"x>y\"):\n printf(\"x is %d but y is %d\", x, y));\n"));
}

}  // namespace
