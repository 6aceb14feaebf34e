// Constant conversion between every pair of kinds through the value
// registers, checked against an independent model of C's conversions with
// the target's widths, plus the edge cases that models get wrong.
#include <cmath>
#include <cstring>

#include "core_test_util.h"

namespace {

struct Kind {
  const char *name;
  int type;
  int bits;  // integer width; 0 for floating kinds
  bool is_unsigned;
};

const Kind kinds[] = {
    {"C", CHAR, 8, false},           {"UC", CHAR | UNSIGNED, 8, true},   {"S", SHORT, 16, false},
    {"US", SHORT | UNSIGNED, 16, true}, {"I", INT, 32, false},           {"UI", INT | UNSIGNED, 32, true},
    {"L", LONG, 32, false},          {"UL", LONG | UNSIGNED, 32, true},  {"LL", LLONG, 64, false},
    {"ULL", LLONG | UNSIGNED, 64, true}, {"M", MAX_INT, 64, false},      {"UM", MAX_INT | UNSIGNED, 64, true},
    {"P", POINTER, 32, true},        {"F", FLOAT, 0, false},             {"D", DOUBLE, 0, false},
    {"LD", LDOUBLE, 0, false},
};

// The model: a value is a long double (exact for every 64-bit integer).
ConstValue encode(const Kind &k, long double v) {
  ConstValue c;
  memset(&c, 0, sizeof c);
  if (k.bits == 0) {
    if ((k.type & NQ) == FLOAT) {
      float f = static_cast<float>(v);
      uint32_t bits;
      memcpy(&bits, &f, 4);
      for (int i = 0; i < 4; i++) c.vfloat[i] = static_cast<unsigned char>(bits >> (24 - 8 * i));
    } else {
      double d = static_cast<double>(v);
      uint64_t bits;
      memcpy(&bits, &d, 8);
      for (int i = 0; i < 8; i++) c.vdouble[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    }
    return c;
  }
  // Integers: reduce modulo 2^bits, store in host order at the kind's width.
  uint64_t u = v < 0 ? static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
  switch (k.bits) {
    case 8: c.vuchar = static_cast<uint8_t>(u); break;
    case 16: c.vushort = static_cast<uint16_t>(u); break;
    case 32: c.vuint = static_cast<uint32_t>(u); break;
    default: c.vumax = u; break;
  }
  return c;
}

// What C gives for converting the value `v` (already of the source kind) to `to`.
long double model_convert(long double v, const Kind &to) {
  if (to.bits == 0) {
    if ((to.type & NQ) == FLOAT) return static_cast<float>(v);
    return static_cast<double>(v);
  }
  long double i = std::trunc(v);
  long double range = std::ldexp(1.0L, to.bits);
  long double r = std::fmod(i, range);
  if (r < 0) r += range;
  if (!to.is_unsigned && r >= range / 2) r -= range;
  return r;
}

// Values exactly representable in the source kind (floats: small enough to
// convert to every integer kind without leaving its range... for the signed
// 8-bit kinds too).
const long double samples[] = {0, 1, -1, 100, -100, 127, 97.75L, -3.5L};

TEST(Constants, EveryPairOfKinds) {
  for (const Kind &from : kinds) {
    for (const Kind &to : kinds) {
      for (long double s : samples) {
        long double v = model_convert(s, from);  // the sample as the source kind holds it
        if (to.bits && from.bits == 0 && to.is_unsigned && std::trunc(v) < 0) continue;  // undefined in C
        ConstValue src = encode(from, v);
        ConstValue got = convert_const(src, from.type, to.type);
        ConstValue want = encode(to, model_convert(v, to));
        EXPECT_EQ(memcmp(&got, &want, sizeof got), 0)
            << from.name << " " << static_cast<double>(v) << " -> " << to.name;
      }
    }
  }
}

ConstValue from_double(double d) {
  set_max_float(d);
  ConstValue c;
  store_const(&c, DOUBLE);
  return c;
}

TEST(Constants, FloatImagesAreBigEndian) {
  set_max_int(1);
  ConstValue f;
  store_const(&f, FLOAT);
  EXPECT_EQ(f.vfloat[0], 0x3F);
  EXPECT_EQ(f.vfloat[1], 0x80);
  EXPECT_EQ(f.vfloat[2], 0x00);
  EXPECT_EQ(f.vfloat[3], 0x00);
  ConstValue d = from_double(-2.0);
  const unsigned char want[8] = {0xC0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(d.vdouble, want, 8), 0);
}

TEST(Constants, EdgeCases) {
  ConstValue c;
  c = convert_const(from_double(1e19), DOUBLE, LLONG | UNSIGNED);
  EXPECT_EQ(c.vullong, 10000000000000000000ull);
  c = convert_const(from_double(18446744073709549568.0), DOUBLE, LLONG | UNSIGNED);
  EXPECT_EQ(c.vullong, 18446744073709549568ull);
  c = convert_const(from_double(9223372036854775808.0), DOUBLE, MAX_INT | UNSIGNED);
  EXPECT_EQ(c.vumax, 9223372036854775808ull);

  ConstValue minus_one = encode(kinds[4], -1);  // int -1
  EXPECT_EQ(convert_const(minus_one, INT, INT | UNSIGNED).vuint, 4294967295u);
  EXPECT_EQ(convert_const(minus_one, INT, LLONG | UNSIGNED).vullong, UINT64_MAX);
  EXPECT_EQ(convert_const(minus_one, INT, POINTER).vpointer, 0xFFFFFFFFu);
  EXPECT_EQ(convert_const(minus_one, INT, CHAR | UNSIGNED).vuchar, 255);
  ConstValue uminus = encode(kinds[5], 4294967295.0L);  // unsigned int max
  EXPECT_EQ(convert_const(uminus, INT | UNSIGNED, LLONG).vllong, 4294967295ll);
  EXPECT_EQ(convert_const(uminus, INT | UNSIGNED, INT).vint, -1);

  ConstValue big = encode(kinds[4], 70000);
  EXPECT_EQ(convert_const(big, INT, SHORT).vshort, 4464);
  EXPECT_EQ(convert_const(encode(kinds[4], 300), INT, CHAR).vchar, 44);
  EXPECT_EQ(convert_const(encode(kinds[4], 200), INT, CHAR).vchar, -56);
  EXPECT_EQ(convert_const(encode(kinds[2], -32768), SHORT, INT | UNSIGNED).vuint, 4294934528u);

  // Truncation toward zero.
  EXPECT_EQ(convert_const(from_double(-2.75), DOUBLE, INT).vint, -2);
  EXPECT_EQ(convert_const(from_double(2.999), DOUBLE, SHORT | UNSIGNED).vushort, 2);
}

TEST(Constants, BoolQualifiedCharIsATruthValue) {
  struct Case {
    ConstValue value;
    int type;
    uint8_t want;
  };
  const int b = CHAR | UNSIGNED | BOOL_QUAL;
  Case cases[] = {
      {from_double(0.5), DOUBLE, 1},
      {from_double(0.0), DOUBLE, 0},
      {encode(kinds[4], 256), INT, 1},  // an unsigned char would be 0
      {encode(kinds[4], 0), INT, 0},
      {encode(kinds[12], 0x1000), POINTER, 1},
  };
  for (const Case &c : cases) EXPECT_EQ(convert_const(c.value, c.type, b).vuchar, c.want) << c.type;
}

TEST(Constants, UndefinedHostConversionsSaturate) {
  EXPECT_EQ(convert_const(from_double(1e30), DOUBLE, LLONG).vllong, INT64_MAX);
  EXPECT_EQ(convert_const(from_double(-1e30), DOUBLE, LLONG).vllong, INT64_MIN);
  EXPECT_EQ(convert_const(from_double(1e30), DOUBLE, LLONG | UNSIGNED).vullong, UINT64_MAX);
  EXPECT_EQ(convert_const(from_double(NAN), DOUBLE, INT).vint, 0);
  ConstValue f = convert_const(from_double(1e300), DOUBLE, FLOAT);
  load_const(&f, FLOAT);
  EXPECT_TRUE(std::isinf(max_float_value));
}

TEST(Constants, LongDoubleKeepsItsImage) {
  ConstValue d = from_double(3.25);
  ConstValue ld = convert_const(d, DOUBLE, LDOUBLE);
  EXPECT_EQ(memcmp(&d, &ld, sizeof d), 0);
}

TEST(Constants, IntegerAccessorsLeaveRegistersAlone) {
  set_max_int(12345);
  ConstValue c;
  int_to_const(&c, SHORT | UNSIGNED, 70000);
  EXPECT_EQ(const_int_bits(&c, SHORT | UNSIGNED), 4464);
  int_to_const(&c, CHAR, -1);
  EXPECT_EQ(const_int_bits(&c, CHAR), -1);
  EXPECT_EQ(const_int_bits(&c, CHAR | UNSIGNED), 255);
  EXPECT_EQ(max_int_value, 12345);
  EXPECT_TRUE(const_is_zero(&(c = from_double(-0.0)), DOUBLE));
}

}  // namespace
