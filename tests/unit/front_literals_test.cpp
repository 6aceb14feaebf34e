// Numeric, character and string literal scanning against the JRISC limits
// (32-bit int and long, 64-bit long long).
#include <gtest/gtest.h>

#include "parse_expr_literals.h"

namespace {

// Sets just these two switches; the other settings keep the defaults of NumberDialect. Binary
// constants are on unless a case turns them off.
NumberDialect dialect(bool c99, bool binary = true) {
  NumberDialect d;
  d.c99 = c99;
  d.binary = binary;
  return d;
}

// What one scan must give. `bits` is the raw 64-bit pattern, so signedness is compared on its own,
// and an empty `messages` means that the scan must be silent.
struct IntCase {
  const char *text;
  bool c99;
  NumKind kind;
  bool is_unsigned;
  uint64_t bits;
  std::vector<int> messages;
};

// The type depends on the value, base, suffix and dialect together. 2147483648 is one more than a
// 32-bit int holds: C89 makes it long, while C99 goes on to long long because long has 32 bits
// too. In hexadecimal the same value stops earlier, at unsigned int.
TEST(FrontLiterals, IntegerConstantTypes) {
  const IntCase cases[] = {
      {"0", true, NumKind::Int, false, 0, {}},
      {"2147483647", true, NumKind::Int, false, 2147483647, {}},
      {"2147483648", false, NumKind::Long, false, 2147483648u, {}},
      {"2147483648", true, NumKind::LongLong, false, 2147483648u, {}},
      {"0x80000000", true, NumKind::Int, true, 0x80000000u, {}},
      {"0x80000000", false, NumKind::Int, true, 0x80000000u, {}},
      {"4294967296u", true, NumKind::LongLong, true, 4294967296ull, {}},
      {"4294967295u", true, NumKind::Int, true, 4294967295u, {}},
      {"4294967296u", false, NumKind::Long, true, 4294967296ull, {211}},  // C89 limit is ULONG_MAX
      {"0x100000000", true, NumKind::LongLong, false, 0x100000000ull, {}},
      {"0xffffffffffffffff", true, NumKind::LongLong, true, ~0ull, {}},
      {"18446744073709551616", true, NumKind::Int, false, 0, {211}},  // wraps
      {"10l", true, NumKind::Long, false, 10, {}},
      {"0xffffffffL", true, NumKind::Long, true, 0xffffffffu, {}},
      {"5ll", true, NumKind::LongLong, false, 5, {}},
      {"5LL", true, NumKind::LongLong, false, 5, {}},
      {"5ull", true, NumKind::LongLong, true, 5, {}},
      {"5llu", true, NumKind::LongLong, true, 5, {}},
      {"5ul", true, NumKind::Long, true, 5, {}},
      {"5LU", true, NumKind::Long, true, 5, {}},
      {"017", true, NumKind::Int, false, 15, {}},
      {"0b101", true, NumKind::Int, false, 5, {}},
      {"0x7fffffff", true, NumKind::Int, false, 0x7fffffff, {}},
  };
  for (const IntCase &c : cases) {
    // The dialect belongs in the trace because some texts occur twice with different results.
    SCOPED_TRACE(std::string(c.text) + (c.c99 ? " c99" : " c89"));
    NumberScan r = scan_number(c.text, dialect(c.c99));
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.is_unsigned, c.is_unsigned);
    EXPECT_EQ(r.bits, c.bits);
    EXPECT_EQ(r.messages, c.messages);
  }
}

// Only the messages are compared here; the kind and value left by a malformed number are not
// pinned down.
TEST(FrontLiterals, MalformedNumbers) {
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"09", {232}},        // 9 is no octal digit
      {"5lul", {232}},      // l twice
      {"5uu", {232}},
      {"12abc", {232}},
      {"0x1.8", {75}},      // hexadecimal floating constant needs p
      {"1e", {75}},
      {"1.5q", {232}},
  };
  for (auto &[text, msgs] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(scan_number(text, dialect(true)).messages, msgs);
  }
  // ll is no suffix in C89: the second l is left over.
  EXPECT_EQ(scan_number("5ll", dialect(false)).messages, std::vector<int>{232});
  // Without binary constants 0b1 is an octal 0 followed by garbage.
  EXPECT_EQ(scan_number("0b1", dialect(true, false)).messages, std::vector<int>{232});
}

// A leading 0 means octal only for integers: 012.5 is twelve and a half, and the 9 in 09.5 is
// accepted. A p exponent counts in powers of two, so 0x1.8p1 is 1.5 * 2 = 3.
TEST(FrontLiterals, FloatingConstants) {
  struct {
    const char *text;
    NumKind kind;
    long double value;
  } cases[] = {
      {"0x1p3", NumKind::Double, 8.0L},
      {"0x1.8p1", NumKind::Double, 3.0L},
      {"1.5", NumKind::Double, 1.5L},
      {"012.5", NumKind::Double, 12.5L},
      {"09.5", NumKind::Double, 9.5L},
      {"1e3", NumKind::Double, 1000.0L},
      {"25e-2", NumKind::Double, 0.25L},
      {"2.5f", NumKind::Float, 2.5L},
      {"2.5L", NumKind::LongDouble, 2.5L},
      {".5", NumKind::Double, 0.5L},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    NumberScan r = scan_number(c.text, dialect(true));
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.kind, c.kind);
    // The tolerance leaves room for rounding while the decimal exponent is applied.
    EXPECT_NEAR((double)r.fvalue, (double)c.value, 1e-12);
  }
  // A huge exponent ends quickly with an infinite value, not a long loop.
  NumberScan big = scan_number("1e999999999999", dialect(true));
  EXPECT_TRUE(big.is_float());
  // Infinity passes this test, and so would a finite long double above the bound.
  EXPECT_GT(big.fvalue, 1e300L);
}

TEST(FrontLiterals, StringEscapes) {
  LiteralScan s;
  // After the C++ escapes are resolved the scanner sees "a\n\x41\101\?\"" with its quotes.
  // Hexadecimal 41 and octal 101 both give 'A'.
  scan_literal("\"a\\n\\x41\\101\\?\\\"\"", s);
  EXPECT_EQ(std::string(s.chars.begin(), s.chars.end()), "a\nAA?\"");
  EXPECT_TRUE(s.messages.empty());

  LiteralScan bad;
  // An unknown escape reports 71 and keeps its letter. \x1ff needs nine bits, so it reports 364
  // and keeps the low eight, 0xff.
  scan_literal("\"\\q\\x1ff\"", bad);
  EXPECT_EQ(bad.messages, (std::vector<int>{71, 364}));
  EXPECT_EQ(bad.chars, (std::vector<uint32_t>{'q', 0xff}));

  LiteralScan open;
  scan_literal("\"abc", open);
  EXPECT_EQ(open.messages, std::vector<int>{74});

  LiteralScan wide;
  scan_literal("L\"ab\"", wide);
  // The count covers the two characters alone; no terminating zero is stored.
  EXPECT_EQ(wide.chars.size(), 2u);
  EXPECT_TRUE(wide.wide);

  // Escapes in a wide literal reach 32 bits; a narrow piece joins it.
  LiteralScan joined;
  // Both calls use the same LiteralScan, so the second piece is appended to the first. The narrow
  // \400 is 256 and was already cut to the byte 0 when its piece was scanned; joining a wide piece
  // does not bring the 0x100 back.
  scan_literal("\"\\400\"", joined);
  scan_literal("L\"\\400\\x263a\\xffffffff\"", joined);
  EXPECT_TRUE(joined.wide);
  EXPECT_EQ(joined.chars, (std::vector<uint32_t>{0x00, 0x100, 0x263a, 0xffffffffu}));
  EXPECT_TRUE(joined.messages.empty());
  LiteralScan over;
  // Nine hexadecimal digits need more than 32 bits, the limit of a wide element.
  scan_literal("L\"\\x123456789\"", over);
  EXPECT_EQ(over.messages, std::vector<int>{364});
}

// Universal character names: a code point in a wide literal, its UTF-8
// bytes in a narrow one; UTF-8 source text in a wide literal is one code
// point per character.
TEST(FrontLiterals, UniversalCharacterNames) {
  LiteralScan wide;
  scan_literal("L\"\\u00fc\\U0001F600\\u20ac$\"", wide);
  EXPECT_EQ(wide.chars, (std::vector<uint32_t>{0xfc, 0x1f600, 0x20ac, '$'}));
  EXPECT_TRUE(wide.messages.empty());
  LiteralScan narrow;
  scan_literal("\"\\u00fc\\u20ac\\U0001F600\"", narrow);
  // The three names take two, three and four bytes in turn.
  EXPECT_EQ(narrow.chars, (std::vector<uint32_t>{0xc3, 0xbc, 0xe2, 0x82, 0xac, 0xf0, 0x9f, 0x98, 0x80}));
  LiteralScan source;
  // The final 0xff cannot start a UTF-8 sequence and is stored as its own value instead of being
  // dropped.
  scan_literal("L\"gr\xc3\xbc\xc3\x9f \xe2\x82\xac\xff\"", source);
  EXPECT_EQ(source.chars, (std::vector<uint32_t>{'g', 'r', 0xfc, 0xdf, ' ', 0x20ac, 0xff}));
  LiteralScan narrow_source;
  scan_literal("\"\xc3\xbc\"", narrow_source);
  EXPECT_EQ(narrow_source.chars, (std::vector<uint32_t>{0xc3, 0xbc}));
  // Too few digits, the basic character set, surrogates, beyond U+10FFFF.
  for (const char *bad : {"L\"\\u12\"", "L\"\\u0041\"", "L\"\\ud800\"", "L\"\\U00110000\""}) {
    LiteralScan b;
    scan_literal(bad, b);
    EXPECT_EQ(b.messages, std::vector<int>{71}) << bad;
  }
}

TEST(FrontLiterals, CharacterConstants) {
  LiteralScan ab;
  scan_literal("'ab'", ab);
  // The first character ends up in the higher byte: 97 * 256 + 98 = 24930. Message 72 does not
  // stop the value from being formed.
  EXPECT_EQ(char_constant_value(ab, false), 'a' * 256 + 'b');
  EXPECT_EQ(ab.messages, std::vector<int>{72});

  LiteralScan high;
  scan_literal("'\\377'", high);
  // The second argument says whether plain char is unsigned: byte 255 reads as -1 when it is
  // signed and as 255 otherwise.
  EXPECT_EQ(char_constant_value(high, false), -1);
  LiteralScan high_u;
  scan_literal("'\\377'", high_u);
  EXPECT_EQ(char_constant_value(high_u, true), 255);

  LiteralScan wide;
  scan_literal("L'\\400'", wide);
  EXPECT_EQ(char_constant_value(wide, false), 256);
  LiteralScan wide_neg;
  scan_literal("L'\\xffffffff'", wide_neg);
  // The unsigned char switch has no effect on a wide constant, whose 32 bits are read as a signed
  // value.
  EXPECT_EQ(char_constant_value(wide_neg, true), -1);
}

}  // namespace
