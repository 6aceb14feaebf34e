// Token splits, digraphs, trigraphs, splices, line ends and the lexical
// errors that end a file.
#include "pp_fixture.h"

using namespace pptest;

namespace {

// C99_FLAGS with the bits 0x2100 cleared. Adding back 0x100 alone is enough to make // start a
// comment, which one of the splits below checks.
constexpr unsigned long C89_FLAGS = 0x5900F;

// One source text, the tokens it must give when joined by single blanks, and the flag word to run
// it under.
struct Split {
  const char *source;
  const char *tokens;
  unsigned long flags;
};

TEST(PPLexer, TokenSplits) {
  const Split cases[] = {
      {"a+++++b", "a ++ ++ + b", C99_FLAGS},
      {"1.2e+3x", "1.2e+3x", C99_FLAGS},
      {"0x1p-3", "0x1p-3", C99_FLAGS},
      {"1..2", "1..2", C99_FLAGS},
      {"x..y", "x . . y", C99_FLAGS},
      {"a...b", "a ... b", C99_FLAGS},
      {".5e-2.", ".5e-2.", C99_FLAGS},
      {"1+-2", "1 + - 2", C99_FLAGS},
      {"<::>", "[ ]", C99_FLAGS},
      {"<% %> %: %:%:", "{ } # ##", C99_FLAGS},
      {"%:%", "# %", C99_FLAGS},
      {"a<<=b>>=c->d", "a <<= b >>= c -> d", C99_FLAGS},
      {"x&&y||z&=w|=v^=u", "x && y || z &= w |= v ^= u", C99_FLAGS},
      {"a $ b", "a $ b", C99_FLAGS},
      {"a \\ b", "a \\ b", C99_FLAGS},
      {"x //y\n", "x", C99_FLAGS},
      {"x //y\n", "x / / y", C89_FLAGS},
      {"x //y\n", "x", C89_FLAGS | 0x100},
      {"a/**/b", "a b", C99_FLAGS},
      {"L\"w\" L'c' L x", "L\"w\" L'c' L x", C99_FLAGS},
      {"'\\'' \"a\\\"b\"", "'\\'' \"a\\\"b\"", C99_FLAGS},
      {"\\u00E9t\\U000000e9", "\\u00e9t\\u00e9", C99_FLAGS},
      {"ab\\\ncd", "abcd", C99_FLAGS},
      {"?\?=define X 1\nX", "1", C99_FLAGS},
      {"?\?( ?\?) ?\?< ?\?> ?\?' ?\?! ?\?-", "[ ] { } ^ | ~", C99_FLAGS},
      {"a ?\?? b", "a ? ? ? b", C99_FLAGS},
      {"x ?\?/\ny", "x y", C99_FLAGS},
      {"x ?\?/\ny", "x ? ? / y", C99_FLAGS & ~0x8000ul},
      {"%:define X 1\nX", "1", C99_FLAGS},
  };
  for (const Split &c : cases) {
    Result r = preprocess(c.source, c.flags);
    EXPECT_EQ(r.tokens, c.tokens) << c.source;
  }
}

// Files are read in chunks of 8192 bytes: names, numbers, blank runs and a
// splice are each cut by a chunk's end at some offset, and still come out
// whole, on the right lines.
TEST(PPLexer, TokensAcrossReadChunks) {
  // The comment is exactly pad bytes long (2 + pad - 4 + 2), so abcdef starts at offset pad. With
  // pad 8188, for example, the chunk boundary at 8192 falls between abcd and ef.
  for (size_t pad = 8170; pad < 8200; pad++) {
    std::string src = "/*" + std::string(pad - 4, 'x') + "*/" + "abcdef   \t 123.5e+7 xy\\\nz\nq";
    Result r = preprocess(src);
    ASSERT_EQ(r.tokens, "abcdef 123.5e+7 xyz q") << pad;
    std::vector<int64_t> lines;
    for (const Token &t : r.kinds) lines.push_back(t.line);
    EXPECT_EQ(lines, (std::vector<int64_t>{1, 1, 1, 3})) << pad;
  }
}

TEST(PPLexer, DigraphsReachTheParserAsTheirEquivalents) {
  Result r = preprocess("<: :> <% %>");
  // The kinds are compared because the joined string would look the same if digraphs had kinds of
  // their own with these spellings.
  ASSERT_EQ(r.kinds.size(), 4u);
  EXPECT_EQ(r.kinds[0].kind, TK_LBRACKET);
  EXPECT_EQ(r.kinds[1].kind, TK_RBRACKET);
  EXPECT_EQ(r.kinds[2].kind, TK_LBRACE);
  EXPECT_EQ(r.kinds[3].kind, TK_RBRACE);
}

TEST(PPLexer, LineEndsAllCountTheSame) {
  for (const char *src : {"a\nb\n\nc /* x\n */ d \\\ne\n", "a\r\nb\r\n\r\nc /* x\r\n */ d \\\r\ne\r\n",
                          "a\rb\r\rc /* x\r */ d \\\re\r"}) {
    Result r = preprocess(src);
    ASSERT_EQ(r.tokens, "a b c d e") << src;
    std::vector<int64_t> lines;
    for (const Token &t : r.kinds) lines.push_back(t.line);
    EXPECT_EQ(lines, (std::vector<int64_t>{1, 2, 4, 5, 6})) << src;
  }
}

TEST(PPLexer, TrigraphWarningNamesTheCharacter) {
  Result r = preprocess("?\?=\n", C99_FLAGS | 0x8);
  EXPECT_NE(r.messages.find("trigraph ?\?= encountered"), std::string::npos) << r.messages;
}

struct LexError {
  const char *source;
  const char *tokens;   // what reaches the parser
  const char *message;  // text that must be reported
};

TEST(PPLexer, LexicalErrorsEndTheFile) {
  // Where good text follows the fault, as with "int b;" in the first case, its absence from the
  // tokens shows that the input really ended.
  const LexError cases[] = {
      {"int a;\n\"abc\nint b;\n", "int a ;", "unfinished string at end of line"},
      {"a 'x\nb\n", "a", "unfinished string at end of line"},
      {"a \"abc", "a", "truncated token"},
      {"a /* never closed\nb\n", "a", "truncated comment"},
      {"a // no newline", "a", "unterminated // comment"},
      {"a @ b", "a", "illegal character '@'"},
  };
  for (const LexError &c : cases) {
    // Bit 0x40 is added for the illegal-character case alone. Without it stray bytes come through
    // as TK_BUNCH tokens, which HostileBytesNeverBreakTheLexer relies on.
    unsigned long flags = std::string(c.message).find("illegal") == 0 ? C99_FLAGS | 0x40 : C99_FLAGS;
    Result r = preprocess(c.source, flags);
    EXPECT_EQ(r.tokens, c.tokens) << c.source;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.source << "\n" << r.messages;
  }
}

TEST(PPLexer, UnfinishedStringInSkippedCodeIsQuiet) {
  // The apostrophe in don't opens a character constant that its line never closes. In a skipped
  // group neither that nor the #error may be reported.
  Result r = preprocess("#if 0\ndon't\n#error don't\n#endif\nok\n");
  EXPECT_EQ(r.tokens, "ok");
  EXPECT_EQ(r.messages, "");
}

TEST(PPLexer, MalformedUcnIsKeptAndWarned) {
  Result r = preprocess("a\\u12x");
  EXPECT_EQ(r.tokens, "a\\u12x");
  EXPECT_NE(r.messages.find("malformed identifier with UCN: 'a\\u12x'"), std::string::npos) << r.messages;
}

TEST(PPLexer, HostileBytesNeverBreakTheLexer) {
  std::string src = "a ";
  // The zero byte is appended as a char, because appending a C string would stop at it.
  src += '\0';
  src += " b \xff\xfe \xc3 \"\xe9\" c\n";
  Result r = preprocess(src);
  EXPECT_EQ(r.kinds.size(), 8u) << r.tokens;
  EXPECT_EQ(r.kinds[0].kind, TK_NAME);
  EXPECT_EQ(r.kinds[1].kind, TK_BUNCH);
  EXPECT_EQ(r.kinds[6].kind, TK_STRING);
}

TEST(PPLexer, MegabyteLinesAndTokens) {
  std::string name(3 << 20, 'x');
  std::string str = "\"" + std::string(2 << 20, 'y') + "\"";
  std::string spaces(1 << 20, ' ');
  Result r = preprocess(name + spaces + str + spaces + "z\n");
  ASSERT_EQ(r.kinds.size(), 3u);
  // Each run of a million blanks shrinks to one separator, so the 3 stands for two blanks and the
  // final z.
  EXPECT_EQ(r.tokens.size(), name.size() + str.size() + 3);
}

}  // namespace
