// Literal scanning: turns the text of number, character and string tokens into
// values. The integer type of a constant follows the value, its base and its
// suffix against the target's limits; floating constants are computed in the
// host's long double. Nothing here reports directly: message numbers are
// collected so the caller reports them at the token's position.
#include "parse_expr_literals.h"

#include <cctype>

namespace {

enum { MSG_WRONG_NUMBER = 75, MSG_OUT_OF_RANGE = 211, MSG_UNSIGNED_SIZE = 212,
       MSG_ILLEGAL_NUMBER = 232, MSG_BAD_ESCAPE = 71, MSG_QUOTE_EXPECTED = 74,
       MSG_HEX_OVERFLOW = 364, MSG_MULTI_CHAR = 72 };

// Exponent steps beyond this cannot change a long double any more (the value
// is already infinite or zero), so a huge exponent does not loop for ages.
constexpr long max_exponent_steps = 6000;

struct Cursor {
  const std::string &s;
  size_t i = 0;
  int at(size_t k = 0) const { return i + k < s.size() ? (unsigned char)s[i + k] : 0; }
};

int digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Accumulates digits of `base`; sets `overflow` when the value passes `limit`.
uint64_t scan_digits(Cursor &c, int base, uint64_t limit, bool &overflow) {
  uint64_t v = 0;
  while (digit_value(c.at()) < base) {
    uint64_t d = digit_value(c.at());
    if (v > (limit - d) / base) overflow = true;
    v = v * base + d;
    c.i++;
  }
  return v;
}

struct Suffix {
  bool u = false, l = false, ll = false;
};

Suffix scan_int_suffix(Cursor &c, bool c99) {
  Suffix sfx;
  for (;;) {
    int ch = c.at();
    if ((ch == 'u' || ch == 'U') && !sfx.u) {
      sfx.u = true;
      c.i++;
    } else if ((ch == 'l' || ch == 'L') && !sfx.l && !sfx.ll) {
      if (c99 && c.at(1) == ch) {
        sfx.ll = true;
        c.i += 2;
      } else {
        sfx.l = true;
        c.i++;
      }
    } else {
      return sfx;
    }
  }
}

// The type of an integer constant: the first of the candidate types that
// holds the value, following C's table with the dialect's quirks.
void choose_int_type(NumberScan &r, const Suffix &sfx, bool decimal,
                     const NumberDialect &d) {
  uint64_t v = r.bits;
  auto pick = [&](NumKind k, bool u) { r.kind = k; r.is_unsigned = u; };
  if (sfx.ll) {
    if (decimal && !sfx.u) return pick(NumKind::LongLong, false);
    return pick(NumKind::LongLong, sfx.u || v > d.llong_max);
  }
  if (sfx.u) {
    if (!sfx.l && v <= d.uint_max) return pick(NumKind::Int, true);
    if (d.c99 && v > d.ulong_max) return pick(NumKind::LongLong, true);
    return pick(NumKind::Long, true);
  }
  if (sfx.l) {
    if (decimal) {
      if (d.c99 && v > d.long_max) return pick(NumKind::LongLong, false);
      return pick(NumKind::Long, false);
    }
    if (v <= d.long_max) return pick(NumKind::Long, false);
    if (v <= d.ulong_max || !d.c99) return pick(NumKind::Long, true);
    return pick(NumKind::LongLong, v > d.llong_max);
  }
  if (v <= d.int_max) return pick(NumKind::Int, false);
  if (decimal) {
    if (d.c99 && v > d.long_max) return pick(NumKind::LongLong, false);
    return pick(NumKind::Long, false);
  }
  if (v <= d.uint_max) return pick(NumKind::Int, true);
  if (v <= d.long_max) return pick(NumKind::Long, false);
  if (!d.c99 || v <= d.ulong_max) {
    r.messages.push_back(MSG_UNSIGNED_SIZE);
    return pick(NumKind::Long, true);
  }
  pick(NumKind::LongLong, v > d.llong_max);
}

long double scale(long double v, long double factor, long count, bool divide) {
  if (count > max_exponent_steps) count = max_exponent_steps;
  for (long k = 0; k < count; k++) v = divide ? v / factor : v * factor;
  return v;
}

// Exponent part "e+12" or "p-3": returns false when no digits follow.
bool scan_exponent(Cursor &c, long double &v, long double factor) {
  c.i++;
  bool neg = false;
  if (c.at() == '+' || c.at() == '-') neg = c.s[c.i++] == '-';
  if (!isdigit(c.at())) return false;
  long e = 0;
  while (isdigit(c.at())) {
    if (e < max_exponent_steps) e = e * 10 + (c.at() - '0');
    c.i++;
  }
  v = scale(v, factor, e, neg);
  return true;
}

void scan_float_suffix(Cursor &c, NumberScan &r) {
  r.kind = NumKind::Double;
  if (c.at() == 'f' || c.at() == 'F') {
    r.kind = NumKind::Float;
    c.i++;
  } else if (c.at() == 'l' || c.at() == 'L') {
    r.kind = NumKind::LongDouble;
    c.i++;
  }
}

void scan_hex_float(Cursor &c, NumberScan &r, uint64_t int_part) {
  long double v = (long double)int_part;
  if (c.at() == '.') {
    c.i++;
    long double f = 1.0L / 16;
    for (; digit_value(c.at()) < 16; c.i++, f /= 16) v += f * digit_value(c.at());
  }
  if (c.at() != 'p' && c.at() != 'P') {
    r.messages.push_back(MSG_WRONG_NUMBER);
  } else if (!scan_exponent(c, v, 2.0L)) {
    r.messages.push_back(MSG_WRONG_NUMBER);
  }
  r.fvalue = v;
}

void scan_decimal_float(Cursor &c, NumberScan &r, size_t digits_start) {
  // A leading 0 does not make a floating constant octal: rescan as decimal.
  c.i = digits_start;
  long double v = 0;
  for (; isdigit(c.at()); c.i++) v = v * 10 + (c.at() - '0');
  if (c.at() == '.') {
    c.i++;
    long double f = 0.1L;
    for (int n = 0; isdigit(c.at()); c.i++, n++) {
      if (n < 35) v += f * (c.at() - '0');
      f /= 10;
    }
  }
  if (c.at() == 'e' || c.at() == 'E') {
    if (!scan_exponent(c, v, 10.0L)) r.messages.push_back(MSG_WRONG_NUMBER);
  } else if (c.at() == 'p' || c.at() == 'P') {
    if (!scan_exponent(c, v, 2.0L)) r.messages.push_back(MSG_WRONG_NUMBER);
  }
  r.fvalue = v;
}

bool starts_float(int ch, int base) {
  if (ch == '.' || ch == 'p' || ch == 'P') return true;
  return base != 16 && (ch == 'e' || ch == 'E');
}

}  // namespace

NumberScan scan_number(const std::string &text, const NumberDialect &d) {
  NumberScan r;
  Cursor c{text};
  int base = 10;
  if (c.at() == '0' && (c.at(1) == 'x' || c.at(1) == 'X')) {
    base = 16;
    c.i = 2;
  } else if (c.at() == '0' && (c.at(1) == 'b' || c.at(1) == 'B') && d.binary) {
    base = 2;
    c.i = 2;
  } else if (c.at() == '0') {
    base = 8;
  }
  size_t digits_start = c.i;
  bool overflow = false;
  uint64_t limit = d.c99 ? ~0ull : d.ulong_max;
  // Octal digits are scanned as decimal ones so that 09.5 still reaches the
  // floating rescan; a stray 8 or 9 in an integer is left over below.
  r.bits = scan_digits(c, base == 8 ? 10 : base, limit, overflow);
  if (starts_float(c.at(), base)) {
    if (base == 16)
      scan_hex_float(c, r, r.bits);
    else
      scan_decimal_float(c, r, digits_start);
    scan_float_suffix(c, r);
    if (c.i < text.size()) r.messages.push_back(MSG_ILLEGAL_NUMBER);
    return r;
  }
  if (base == 8) {
    c.i = digits_start;
    overflow = false;
    r.bits = scan_digits(c, 8, limit, overflow);
  }
  if (overflow) r.messages.push_back(MSG_OUT_OF_RANGE);
  Suffix sfx = scan_int_suffix(c, d.c99);
  if (c.i < text.size()) r.messages.push_back(MSG_ILLEGAL_NUMBER);
  choose_int_type(r, sfx, base == 10, d);
  return r;
}

namespace {

int simple_escape(int ch) {
  switch (ch) {
    case '"': case '\'': case '?': case '\\': return ch;
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
  }
  return -1;
}

// A code point as the literal's characters: itself in a wide literal, its
// UTF-8 bytes in a narrow one (the execution character set).
void push_code_point(uint32_t cp, bool wide, LiteralScan &out) {
  if (wide || cp < 0x80) {
    out.chars.push_back(cp);
    return;
  }
  int extra = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
  static const uint32_t lead[] = {0, 0xc0, 0xe0, 0xf0};
  out.chars.push_back(lead[extra] | cp >> (6 * extra));
  for (int k = extra - 1; k >= 0; k--) out.chars.push_back(0x80 | (cp >> (6 * k) & 0x3f));
}

// A universal character name \uXXXX or \UXXXXXXXX at s[i] (the 'u' or
// 'U'); returns the index after it. Too few digits, a surrogate, a value
// beyond U+10FFFF or one of the basic character set is an illegal escape.
size_t decode_ucn(const std::string &s, size_t i, bool wide, LiteralScan &out) {
  size_t want = s[i] == 'u' ? 4 : 8, n = 0;
  uint32_t cp = 0;
  for (i++; n < want && i < s.size() && digit_value((unsigned char)s[i]) < 16; n++, i++)
    cp = cp * 16 + digit_value((unsigned char)s[i]);
  bool basic = cp < 0xa0 && cp != 0x24 && cp != 0x40 && cp != 0x60;
  if (n < want || basic || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) {
    out.messages.push_back(MSG_BAD_ESCAPE);
    return i;
  }
  push_code_point(cp, wide, out);
  return i;
}

// The source character at s[i] of a wide literal: a UTF-8 sequence is one
// code point (the source character set is UTF-8); any other byte stands
// for itself. Returns the index after it.
size_t decode_source_char(const std::string &s, size_t i, LiteralScan &out) {
  unsigned char c = s[i];
  int extra = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : 0;
  uint32_t cp = c & (0x3f >> extra);
  if (extra == 0 || i + extra >= s.size()) {
    out.chars.push_back(c);
    return i + 1;
  }
  for (int k = 1; k <= extra; k++) {
    unsigned char b = s[i + k];
    if ((b & 0xc0) != 0x80) {
      out.chars.push_back(c);
      return i + 1;
    }
    cp = cp << 6 | (b & 0x3f);
  }
  out.chars.push_back(cp);
  return i + 1 + extra;
}

// Decodes one escape sequence after the backslash at s[i] into a character
// of `mask` (0xff, or 0xffffffff in a wide literal); returns the index after it.
size_t decode_escape(const std::string &s, size_t i, uint32_t mask, LiteralScan &out) {
  i++;
  int ch = i < s.size() ? (unsigned char)s[i] : 0;
  if (ch == 'u' || ch == 'U') return decode_ucn(s, i, mask != 0xffu, out);
  if (int v = simple_escape(ch); v >= 0) {
    out.chars.push_back(v);
    return i + 1;
  }
  if (ch >= '0' && ch <= '7') {
    uint32_t v = 0;
    for (int n = 0; n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; n++, i++)
      v = v * 8 + (s[i] - '0');
    out.chars.push_back(v & mask);
    return i;
  }
  if (ch == 'x') {
    uint64_t v = 0;
    bool over = false;
    for (i++; i < s.size() && digit_value((unsigned char)s[i]) < 16; i++) {
      v = v * 16 + digit_value((unsigned char)s[i]);
      if (v > mask) over = true;
      v &= 0xfffffffffULL;  // keeps the low bits without ever overflowing
    }
    if (over) out.messages.push_back(MSG_HEX_OVERFLOW);
    out.chars.push_back((uint32_t)v & mask);
    return i;
  }
  out.messages.push_back(MSG_BAD_ESCAPE);
  if (i < s.size()) out.chars.push_back(ch);
  return i + 1;
}

}  // namespace

void scan_literal(const std::string &text, LiteralScan &out) {
  size_t i = 0;
  bool wide = i < text.size() && text[i] == 'L';
  if (wide) {
    i++;
    out.wide = true;
  }
  if (i >= text.size()) {
    out.messages.push_back(MSG_QUOTE_EXPECTED);
    return;
  }
  uint32_t mask = wide ? 0xffffffffu : 0xffu;
  char quote = text[i++];
  while (i < text.size() && text[i] != quote) {
    if (text[i] == '\\')
      i = decode_escape(text, i, mask, out);
    else if (wide)
      i = decode_source_char(text, i, out);
    else
      out.chars.push_back((unsigned char)text[i++]);
  }
  if (i >= text.size()) out.messages.push_back(MSG_QUOTE_EXPECTED);
}

int64_t char_constant_value(LiteralScan &lit, bool unsigned_char) {
  int64_t v = 0;
  if (lit.chars.size() > 1) lit.messages.push_back(MSG_MULTI_CHAR);
  if (lit.wide) return lit.chars.empty() ? 0 : (int64_t)(int32_t)lit.chars.back();
  for (unsigned char ch : lit.chars) {
    int64_t c = unsigned_char ? ch : (int64_t)(signed char)ch;
    v = (int64_t)((uint64_t)v << 8) + c;
  }
  return v;
}
