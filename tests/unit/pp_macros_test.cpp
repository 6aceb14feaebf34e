// Macro definition, -D arguments, stringizing, pasting, variadic macros,
// special macros and the rules of rescanning.
#include "pp_fixture.h"

using namespace pptest;

namespace {

struct Expansion {
  const char *source;
  const char *tokens;
};

// Runs each case on its own, so macros of one source are not seen by the next. An empty message
// text is required too: a case that expands correctly but draws a warning fails.
void expect_expansions(const std::vector<Expansion> &cases) {
  for (const Expansion &c : cases) {
    Result r = preprocess(c.source);
    EXPECT_EQ(r.tokens, c.tokens) << c.source;
    EXPECT_EQ(r.messages, "") << c.source;
  }
}

TEST(PPMacros, StringizingAndPasting) {
  // Arguments of # and ## are used unexpanded, so S(E) gives "E" and P(E,E) gives EE; going
  // through X first gives "1". An empty argument pastes as nothing: Q(2) is 212 but Q() is just 1.
  // Stringizing keeps a digraph's own spelling, and a ## made by pasting is an ordinary token, not
  // an operator.
  expect_expansions({
      {"#define S(x) #x\nS( a  \"b\\n\" )", "\"a \\\"b\\\\n\\\"\""},
      {"#define S(x) #x\nS()", "\"\""},
      {"#define S(x) #x\nS(  a\n  +\tb  )", "\"a + b\""},
      {"#define S(x) #x\nS('\"' \"\\\\\")", "\"'\\\"' \\\"\\\\\\\\\\\"\""},
      {"#define S(x) # x\nS(<: %:)", "\"<: %:\""},
      {"#define S(x) #x\n#define E 1\nS(E)", "\"E\""},
      {"#define S(x) #x\n#define X(x) S(x)\n#define E 1\nX(E)", "\"1\""},
      {"#define P(a,b) a##b\nP(x,y) P(1,e) P(<,<=) P(%:,%:)", "xy 1e <<= ##"},
      {"#define P(a,b) a ## b\nP(,) P(x,) P(,y)", "x y"},
      {"#define P(a,b) a##b\n#define xy done\nP(x,y)", "done"},
      {"#define P(a,b) a##b\n#define E 1\nP(E,E)", "EE"},
      {"#define Q(a) a ## 1 ## a\nQ(2) Q()", "212 1"},
      {"#define OBJ x ## y\nOBJ", "xy"},
      {"#define P(a,b) a##b\nP(L, \"s\") P(L, 'c')", "L\"s\" L'c'"},
      {"#define H # ## #\nH", "##"},
  });
}

TEST(PPMacros, InvalidPasteKeepsBothTokens) {
  Result r = preprocess("#define paste(a,b) a##b\npaste(+,-) paste(/,/)");
  // A failed paste leaves its two operands as separate tokens, and the two slashes must not turn
  // into the start of a comment.
  EXPECT_EQ(r.tokens, "+ - / /");
  EXPECT_NE(r.messages.find("operator '##' produced the invalid token '+-'"), std::string::npos);
  EXPECT_NE(r.messages.find("operator '##' produced the invalid token '//'"), std::string::npos);
}

TEST(PPMacros, ObjectAndFunctionLike) {
  // A function-like name is a call only if the next token is an opening parenthesis, even one on a
  // later line: in "F F (1) F\n(2)" the first F stays and the other two expand. Commas inside
  // inner parentheses do not split arguments. A variadic macro may be called without its variable
  // part, as in F(1), with no message.
  expect_expansions({
      {"#define F (x)\nF", "( x )"},
      {"#define F(x) x\nF F (1) F\n(2)", "F 1 2"},
      {"#define F() empty\nF() F( )", "empty empty"},
      {"#define F(x,...) __VA_ARGS__\nF(1,2,3)|F(1)|F(1,)", "2 , 3 | |"},
      {"#define F(...) [__VA_ARGS__]\nF() F(a,(b,c),d)", "[ ] [ a , ( b , c ) , d ]"},
      {"#define F(a,b) a|b\nF((1,2),[3 4])", "( 1 , 2 ) | [ 3 4 ]"},
      {"#define F(a) a\nF(\n1\n)", "1"},
  });
}

TEST(PPMacros, RecursionStopsAndPaintsForGood) {
  // A name met during its own expansion is marked and stays unexpanded later on. In t(t)(1) the
  // inner t is marked, so the (1) after it does not make a call. In f(2)(9) the trailing g takes
  // (9) from outside f's replacement, so f may expand once more, giving 2 * 9 * g. G_0(42) uses
  // NIL twice, and the second use must expand because the first has already ended.
  expect_expansions({
      {"#define X X+1\nX", "X + 1"},
      {"#define A B\n#define B A\nA B", "A B"},
      {"#define f(a) a*g\n#define g(a) f(a)\nf(2)(9)", "2 * 9 * g"},
      {"#define f(x) x\n#define g f(g)\ng", "g"},
      {"#define t(a) a\nt(t)(1)", "t ( 1 )"},
      {"#define h(x) x(h)\nh(h)", "h ( h )"},
      {"#define NIL(x) x\n#define G_0(arg) NIL(G_1)(arg)\n#define G_1(arg) NIL(arg)\nG_0(42)", "42"},
  });
}

TEST(PPMacros, Redefinition) {
  // The amount of white space between tokens does not count, so both pairs are the same definition
  // and stay silent.
  Result same = preprocess("#define A 1\n#define A  1\n#define F(x)  x+1\n#define F(x) x+1\nA F(2)");
  EXPECT_EQ(same.messages, "");
  EXPECT_EQ(same.tokens, "1 2 + 1");
  Result differs = preprocess("#define A 1\n#define A 2\nA");
  EXPECT_NE(differs.messages.find("macro 'A' redefined unidentically"), std::string::npos);
  // Changing a macro from function-like to object-like is a difference even when the replacement
  // is the same.
  Result kind = preprocess("#define A(x) 1\n#define A 1\n");
  EXPECT_NE(kind.messages.find("redefined unidentically"), std::string::npos);
  // After #undef the new definition is a first one, so it must not be reported.
  Result undef = preprocess("#define A 1\n#undef A\n#define A 2\nA");
  EXPECT_EQ(undef.tokens, "2");
  EXPECT_EQ(undef.messages, "");
}

struct DefineError {
  const char *line;
  const char *message;
};

TEST(PPMacros, DefineErrorsLeaveTheTableAndEndTheInput) {
  const DefineError cases[] = {
      {"#define\n", "missing macro name"},
      {"#define 3 x\n", "missing macro name"},
      {"#define __LINE__ 3\n", "trying to redefine the special macro __LINE__"},
      {"#define defined 1\n", "trying to redefine the special macro defined"},
      {"#define F(a\n", "truncated macro definition"},
      {"#define F(a,) a\n", "void macro argument"},
      {"#define F(,a) a\n", "void macro argument"},
      {"#define F(...,a) a\n", "'...' must end the macro argument list"},
      {"#define F(a b) a\n", "missing comma in macro argument list"},
      {"#define F(a...) a\n", "missing comma before '...'"},
      {"#define F(1) a\n", "invalid macro argument"},
      {"#define F(a,a) a\n", "duplicate macro argument"},
      {"#define F(a) __VA_ARGS__\n", "'__VA_ARGS__' is forbidden in macros with a fixed number of arguments"},
      {"#define F(a) ## a\n", "operator '##' may neither begin nor end a macro"},
      {"#define F a ##\n", "operator '##' may neither begin nor end a macro"},
      {"#define F(a) # b\n", "operator '#' not followed by a macro argument"},
      {"#define F(a) a ## ## a\n", "quad sharp"},
      {"#undef\n", "unfinished #undef"},
      {"#undef 1\n", "illegal macro name for #undef"},
      {"#undef __FILE__\n", "trying to undef special macro __FILE__"},
  };
  for (const DefineError &c : cases) {
    // Every faulty directive is followed by a line of ordinary text. The empty token string shows
    // that none of it is delivered, neither F(1) nor after.
    Result r = preprocess(std::string(c.line) + "F(1) after\n");
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.line << r.messages;
    EXPECT_EQ(r.tokens, "") << c.line;
  }
}

TEST(PPMacros, ParameterLimits) {
  std::string params, args;
  // Builds 254 names, p0 to p253, which is one more than the maximum of 253, and 254 arguments
  // that are all 1.
  for (int i = 0; i < 254; i++) {
    params += (i ? ",p" : "p") + std::to_string(i);
    args += i ? ",1" : "1";
  }
  Result over = preprocess("#define F(" + params + ") p0\n");
  EXPECT_NE(over.messages.find("more arguments to macro than the ISO limit (127)"), std::string::npos);
  EXPECT_NE(over.messages.find("too many arguments in macro definition (max 253)"), std::string::npos);
  // Cutting at the last comma drops p253 and leaves 253 parameters, p0 to p252.
  std::string p253 = params.substr(0, params.rfind(','));
  // Each "1," takes two characters and the last 1 has no comma, so 252 arguments take 2 * 252 - 1
  // = 503 characters. The ",9" added below becomes argument 253, which is bound to p252.
  std::string a252 = args.substr(0, 2 * 252 - 1);
  Result ok = preprocess("#define F(" + p253 + ") p252\nF(" + a252 + ",9)");
  EXPECT_EQ(ok.tokens, "9");
  // Going over the ISO limit of 127 is only reported; the call still expands.
  EXPECT_NE(ok.messages.find("macro call with 253 arguments (ISO specifies 127 max)"), std::string::npos);
  EXPECT_EQ(ok.messages.find("too many arguments in macro definition"), std::string::npos);
}

TEST(PPMacros, CallErrors) {
  // A call with the wrong number of arguments is dropped as a whole and reading goes on with x. A
  // call still open when the text ends leaves only what came before it.
  Result few = preprocess("#define F(a,b) a b\nF(1) x");
  EXPECT_NE(few.messages.find("not enough arguments to macro"), std::string::npos);
  EXPECT_EQ(few.tokens, "x");
  Result many = preprocess("#define F(a) a\nF(1,2) x");
  EXPECT_NE(many.messages.find("too many arguments to macro"), std::string::npos);
  EXPECT_EQ(many.tokens, "x");
  Result eof = preprocess("#define F(a) a\nbefore F(1, (2");
  EXPECT_NE(eof.messages.find("unfinished macro call"), std::string::npos);
  EXPECT_EQ(eof.tokens, "before");
}

TEST(PPMacros, FileEndingInsideAMacroCallOfAnInclude) {
  Scratch s;
  s.write("h.h", "#define F(a) a\nF(1,\n");
  s.write("t.c", "#include \"h.h\"\n2)\n");
  // The call opens in h.h and its closing parenthesis stands in t.c. The end of the included file
  // ends the call with an error, and the rest of t.c is not delivered either.
  Result r = s.run("t.c");
  EXPECT_NE(r.messages.find("unfinished macro call"), std::string::npos);
  EXPECT_EQ(r.tokens, "");
}

TEST(PPMacros, CommandLineDefinitions) {
  // A bare -DA defines A as 1, and repeating it is silent. -DC= gives C an empty replacement, so
  // it vanishes from the output. The D in the text has no parenthesis after it and comes out
  // unchanged.
  Result r = preprocess("A B C D", C99_FLAGS, {"-DA", "-DB=2", "-DC=", "-DA", "-DD(x)=x"});
  EXPECT_EQ(r.tokens, "1 2 D");
  EXPECT_EQ(r.messages, "");
  // A conflicting second definition is reported, and the first value, 2, stays in force.
  Result again = preprocess("X", C99_FLAGS, {"-DX=2", "-DX"});
  EXPECT_NE(again.messages.find("macro X already defined"), std::string::npos);
  EXPECT_EQ(again.tokens, "2");
  Result empty = preprocess("", C99_FLAGS, {"-D", "-D=3"});
  EXPECT_NE(empty.messages.find("void macro name"), std::string::npos);
  // Options do not come from a source line, so their messages carry line -1.
  EXPECT_NE(empty.messages.find("line -1"), std::string::npos) << empty.messages;
}

TEST(PPMacros, SpecialMacros) {
  Result r = preprocess("__LINE__\n#define L __LINE__\n\nL __STDC__ __STDC_HOSTED__\n");
  EXPECT_EQ(r.tokens, "1 4 1 1");
  Result file = preprocess("__FILE__");
  EXPECT_EQ(file.tokens.front(), '"');
  EXPECT_NE(file.tokens.find("/t.c\""), std::string::npos) << file.tokens;
  Result dates = preprocess("__DATE__ __TIME__ __AMIGADATE__");
  ASSERT_EQ(dates.kinds.size(), 3u);
  // Only the lengths are fixed, as the values change with the clock: 13 and 10 characters for date
  // and time with their quotes, 12 for the third, and two separating blanks.
  EXPECT_EQ(dates.tokens.size(), 13 + 1 + 10 + 1 + 12) << dates.tokens;
}

TEST(PPMacros, PragmaOperator) {
  Result r = preprocess("a _Pragma(\"opt 0\") b _Pragma(L\"x \\\"y\\\" \\\\z\") c");
  EXPECT_EQ(r.tokens, "a #pragma opt 0 b #pragma x \"y\" \\z c");
  ASSERT_EQ(r.kinds.size(), 5u);
  EXPECT_EQ(r.kinds[1].kind, TK_PRAGMA);
  Result bad = preprocess("_Pragma(opt) _Pragma(\"a\" \"b\") x");
  EXPECT_NE(bad.messages.find("invalid argument to _Pragma"), std::string::npos);
  EXPECT_EQ(bad.tokens, "x");
  // With 0x1000 cleared the operator is still consumed but delivers no token. In C89 mode _Pragma
  // is an ordinary name.
  Result off = preprocess("_Pragma(\"x\") y", C99_FLAGS & ~0x1000ul);
  EXPECT_EQ(off.tokens, "y");
  Result c89 = preprocess("_Pragma(\"x\")", 0x5900F);
  EXPECT_EQ(c89.tokens, "_Pragma ( \"x\" )");
}

TEST(PPMacros, DeepExpansionStaysLinear) {
  std::string src;
  for (int i = 1; i <= 300; i++)
    src += "#define M" + std::to_string(i) + "(x) M" + std::to_string(i - 1) + "(x)+x\n";
  src += "#define M0(x) x\nM300(1)\n";
  Result r = preprocess(src);
  EXPECT_EQ(r.messages, "");
  // Each of the 300 levels adds a + and a 1 around the single 1 that M0 leaves, so there are 2 *
  // 300 + 1 tokens.
  EXPECT_EQ(r.kinds.size(), 601u);
}

// Wraps 1 in depth calls of F, each the argument of the next one out: depth 2 gives F(F(1)).
std::string nested_calls(int depth) {
  std::string src = "#define F(x) x\n";
  for (int i = 0; i < depth; i++) src += "F(";
  src += "1";
  for (int i = 0; i < depth; i++) src += ")";
  return src;
}

TEST(PPMacros, DeeplyNestedArguments) {
  Result r = preprocess(nested_calls(250));
  EXPECT_EQ(r.messages, "");
  EXPECT_EQ(r.tokens, "1");
}

TEST(PPMacros, ArgumentsNestedBeyondTheLimitStopTheInput) {
  // Depth 300 passes the limit of 256, which depth 250 above stays under. The whole call is lost,
  // including the innermost 1.
  Result r = preprocess(nested_calls(300));
  EXPECT_NE(r.messages.find("error 392"), std::string::npos) << r.messages;
  EXPECT_NE(r.messages.find("macro arguments nested too deeply (max 256)"), std::string::npos);
  EXPECT_EQ(r.tokens, "");
}

}  // namespace
