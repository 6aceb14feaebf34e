// The parser's token layer: the exact -E echo, push-back, skip over pragma
// tokens, copies of tokens and keywords.
#include <cstring>

#include "pp_fixture.h"
#include "tokens.h"

using namespace pptest;

namespace {

// Starts the layer on t.c with `text`; the echo goes to a temporary stream.
class PPTokenLayer : public testing::Test {
 protected:
  void start(const std::string &text) {
    scratch_.write("t.c", text);
    in_ = fopen(scratch_.path("t.c").c_str(), "rb");
    pp_out = tmpfile();
    between_declarations = true;
    pp_init();
    pp_start_file(in_, "t.c", C99_FLAGS);
    tokens_start_file();
  }
  std::string echo() {
    while (!end_of_input) advance_token();
    fflush(pp_out);
    rewind(pp_out);
    std::string s;
    for (int c; (c = fgetc(pp_out)) != EOF;) s += (char)c;
    return s;
  }
  void TearDown() override {
    pp_end_file();
    if (pp_out) fclose(pp_out);
    pp_out = nullptr;
    if (in_) fclose(in_);
  }
  Scratch scratch_;
  FILE *in_ = nullptr;
};

TEST_F(PPTokenLayer, EchoFormat) {
  start("int a;\n\n\nb\n#line 7 \"x.h\"\nc\n#line 2000000 \"x.h\"\nd\n");
  EXPECT_EQ(echo(),
            "\n#line 1 \"t.c\"\n int a ;\n\n\n b"
            "\n#line 7 \"x.h\"\n c"
            "\n#line 2000000 \"x.h\"\n d");
}

TEST_F(PPTokenLayer, EchoOfPragmasAndKindsWithoutText) {
  start("#pragma opt 0\n<: ... ## \n");
  EXPECT_EQ(echo(), "\n#line 1 \"t.c\"\n#pragma opt 0\n [ ... ##");
}

TEST_F(PPTokenLayer, PushBackDeliversTheTokenAgain) {
  start("a b c");
  ASSERT_STREQ(token.text, "a");
  advance_token();
  Token saved;
  copy_token(&saved, &token);  // b
  advance_token();             // c
  push_back_token(saved);
  free_token(&saved);
  EXPECT_STREQ(token.text, "b");
  advance_token();
  EXPECT_STREQ(token.text, "c");
  EXPECT_EQ(advance_token(), 1);
  EXPECT_TRUE(end_of_input);
  EXPECT_EQ(token_count, 3);
}

TEST_F(PPTokenLayer, SkipPassesOverPragmas) {
  start("#pragma one\n#pragma two\nx");
  EXPECT_EQ(token.kind, TK_PRAGMA);
  skip();
  EXPECT_EQ(token.kind, TK_NAME);
  EXPECT_STREQ(token.text, "x");
  EXPECT_STREQ(token_file, "t.c");
}

TEST(PPTokenCopies, TextIsDuplicatedOnlyForTextKinds) {
  char text[] = "name";
  Token src{TK_NAME, 5, text}, dst;
  copy_token(&dst, &src);
  text[0] = 'X';
  EXPECT_STREQ(dst.text, "name");
  EXPECT_EQ(dst.line, 5);
  free_token(&dst);
  Token op{TK_PLUS, 1, text};
  copy_token(&dst, &op);
  EXPECT_EQ(dst.text, nullptr);
}

TEST(PPKeywords, DialectWords) {
  EXPECT_TRUE(is_keyword("while"));
  EXPECT_TRUE(is_keyword("volatile"));
  EXPECT_FALSE(is_keyword("main"));
  bool saved = c99;
  c99 = true;
  EXPECT_TRUE(is_keyword("restrict"));
  EXPECT_TRUE(is_keyword("_Bool"));
  c99 = false;
  EXPECT_FALSE(is_keyword("inline"));
  c99 = saved;
}

// Each word is found at its first entry; prefixes, extensions and other
// words are not found, also in a table that fills more than the first size.
TEST(PPKeywords, WordIndexFindsFirstEntries) {
  static const char *const words[] = {"int", "char", "int", "a", "ab", "abc", "x1", "x2", "x3",
                                      "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12"};
  WordIndex index(words, [](const char *w) { return w; });
  EXPECT_EQ(index.find("int"), 0);
  EXPECT_EQ(index.find("char"), 1);
  EXPECT_EQ(index.find("abc"), 5);
  EXPECT_EQ(index.find("x12"), 17);
  for (const char *absent : {"", "in", "intx", "abcd", "x13", "X1", "Int"})
    EXPECT_EQ(index.find(absent), -1) << absent;
}

}  // namespace
