// Scanning of literal token texts: numeric constants, character constants
// and string literals. These work on the token's text alone and know nothing
// of trees or scopes; parse_expr.cpp turns their results into nodes and
// reports the collected messages at the current token.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the numeric scanner needs to know about the dialect and the target.
struct NumberDialect {
  bool c99 = true;
  bool binary = true;  // 0b/0B constants accepted
  uint64_t int_max = 0x7fffffff;
  uint64_t uint_max = 0xffffffff;
  uint64_t long_max = 0x7fffffff;
  uint64_t ulong_max = 0xffffffff;
  uint64_t llong_max = 0x7fffffffffffffffull;
};

// Integer type chosen for a constant (UNSIGNED is kept apart from the code so
// that this header stays free of the type records).
enum class NumKind { Int, Long, LongLong, Float, Double, LongDouble };

struct NumberScan {
  NumKind kind = NumKind::Int;
  bool is_unsigned = false;
  uint64_t bits = 0;        // integer value in the widest unsigned integer
  long double fvalue = 0;   // floating constants
  std::vector<int> messages;  // message numbers to report, in order
  bool is_float() const {
    return kind == NumKind::Float || kind == NumKind::Double ||
           kind == NumKind::LongDouble;
  }
};

NumberScan scan_number(const std::string &text, const NumberDialect &d);

// Decoded characters of a string or character literal token (quotes and a
// leading L included in `text`). Adjacent string tokens are decoded one after
// the other into the same result. A narrow piece gives bytes, a wide (L)
// piece wchar_t values of 32 bits; once a piece is wide the whole literal is.
struct LiteralScan {
  std::vector<uint32_t> chars;
  std::vector<int> messages;
  bool wide = false;
};

void scan_literal(const std::string &text, LiteralScan &out);

// Value of a character constant built from its decoded characters: each
// further character shifts the value left by one char (8 bits); characters
// are sign-extended unless plain char is unsigned. Message 72 is appended when
// there is more than one character.
// A wide constant (L'x') is the wchar_t (int) value of its last character.
int64_t char_constant_value(LiteralScan &lit, bool unsigned_char);
