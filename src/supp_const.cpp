// Constant conversion. A constant is 8 bytes read by its arithmetic type
// (code + UNSIGNED): integers in host byte order with the target's widths,
// floating values as the target's big-endian IEEE-754 images. load_const
// reads one into the widest-type value registers, from which every narrower
// register is derived; store_const writes the register of a type back.
// Conversions that C leaves undefined on the host (out-of-range floating to
// integer, NaN) saturate here instead, so folding never invokes undefined
// behaviour in the compiler itself.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "supp_internal.h"

// Converts constants by way of one shared set of global registers. A load puts the same constant
// into the signed, unsigned and floating registers of greatest width, narrows these into the
// others, and a store then picks the register that matches the target type. Each load overwrites
// the previous constant, and convert_const and const_is_zero load too, so a caller must store or
// read a value before using either. const_int_bits and int_to_const work on the constant directly
// and leave the registers alone.
int64_t max_int_value;
uint64_t max_uint_value;
double max_float_value;
int8_t char_value;
uint8_t uchar_value;
int16_t short_value;
uint16_t ushort_value;
int32_t int_value;
uint32_t uint_value;
int32_t long_value;
uint32_t ulong_value;
int64_t llong_value;
uint64_t ullong_value;
// The two floating registers hold big-endian target images, not host values, and can be copied
// into a constant byte by byte.
unsigned char float_value[4];
unsigned char double_value[8];

namespace {

// Powers of two are exact as doubles, while INT64_MAX would round up to 2^63; the range checks
// therefore compare against these with >=.
constexpr double TWO_63 = 9223372036854775808.0;
constexpr double TWO_64 = 18446744073709551616.0;

// Sizes 4 and 8 are swapped in one step on a little-endian host; everything else takes the loop.
// The bytes 3F 80 00 00 give 0x3F800000, the bits of 1.0f.
uint64_t read_big_endian(const unsigned char *bytes, int n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n == 8) {
      uint64_t v;
      memcpy(&v, bytes, 8);
      return __builtin_bswap64(v);
    }
    if (n == 4) {
      uint32_t v;
      memcpy(&v, bytes, 4);
      return __builtin_bswap32(v);
    }
  }
  uint64_t v = 0;
  for (int i = 0; i < n; i++) v = (v << 8) | bytes[i];
  return v;
}

void write_big_endian(unsigned char *bytes, uint64_t v, int n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n == 8) {
      uint64_t b = __builtin_bswap64(v);
      memcpy(bytes, &b, 8);
      return;
    }
    if (n == 4) {
      uint32_t b = __builtin_bswap32(static_cast<uint32_t>(v));
      memcpy(bytes, &b, 4);
      return;
    }
  }
  // Filling from the last byte backwards puts the low byte at the end and drops whatever lies
  // above `n` bytes.
  for (int i = n - 1; i >= 0; i--, v >>= 8) bytes[i] = static_cast<unsigned char>(v);
}

double double_from_image(const unsigned char image[8]) {
  uint64_t bits = read_big_endian(image, 8);
  double d;
  memcpy(&d, &bits, 8);
  return d;
}

double double_from_float_image(const unsigned char image[4]) {
  uint32_t bits = static_cast<uint32_t>(read_big_endian(image, 4));
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

void double_image(unsigned char image[8], double d) {
  uint64_t bits;
  memcpy(&bits, &d, 8);
  write_big_endian(image, bits, 8);
}

// Casting a finite double outside float's range is undefined in C++, so such values become an
// infinity of the same sign. Infinities and NaN pass through the cast.
float to_float(double d) {
  if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return d > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(d);
}

void float_image(unsigned char image[4], double d) {
  float f = to_float(d);
  uint32_t bits;
  memcpy(&bits, &f, 4);
  write_big_endian(image, bits, 4);
}

int64_t double_to_signed(double d) {
  if (std::isnan(d)) return 0;
  if (d >= TWO_63) return INT64_MAX;
  // Exactly -2^63 is representable and goes on to the cast, which truncates toward zero: -1.9
  // gives -1.
  if (d < -TWO_63) return INT64_MIN;
  return static_cast<int64_t>(d);
}

uint64_t double_to_unsigned(double d) {
  if (std::isnan(d)) return 0;
  if (d >= TWO_64) return UINT64_MAX;
  // The upper half of the range does not fit int64_t, so 2^63 is subtracted and put back as the
  // top bit: 2^63 + 2048 becomes 2048 with bit 63 set.
  if (d >= TWO_63) return static_cast<uint64_t>(d - TWO_63) | (uint64_t{1} << 63);
  return static_cast<uint64_t>(double_to_signed(d));  // negative values wrap
}

// Narrowing keeps the low bits, so 300 leaves 44 in both char registers. Signed registers come
// from max_int_value and unsigned ones from max_uint_value, which can differ after a floating
// load: 1e19 saturates the first at INT64_MAX but is exact in the second.
void derive_registers() {
  char_value = static_cast<int8_t>(max_int_value);
  short_value = static_cast<int16_t>(max_int_value);
  int_value = static_cast<int32_t>(max_int_value);
  long_value = static_cast<int32_t>(max_int_value);
  llong_value = max_int_value;
  uchar_value = static_cast<uint8_t>(max_uint_value);
  ushort_value = static_cast<uint16_t>(max_uint_value);
  uint_value = static_cast<uint32_t>(max_uint_value);
  ulong_value = static_cast<uint32_t>(max_uint_value);
  ullong_value = max_uint_value;
  float_image(float_value, max_float_value);
  double_image(double_value, max_float_value);
}

// The integer registers get the same 64 bits either way; signedness matters for the floating one,
// where all ones is -1.0 or about 1.8e19. Narrow signed values must arrive sign-extended.
void load_integer(uint64_t bits, bool is_unsigned) {
  max_int_value = static_cast<int64_t>(bits);
  max_uint_value = bits;
  max_float_value = is_unsigned ? static_cast<double>(bits) : static_cast<double>(max_int_value);
}

void load_floating(double d) {
  max_float_value = d;
  max_int_value = double_to_signed(d);
  max_uint_value = double_to_unsigned(d);
}

}  // namespace

void load_const(const ConstValue *v, int type) {
  bool u = type & UNSIGNED;
  switch (type & NQ) {
    // Going through int64_t extends the sign: a signed char of -1 becomes 64 one bits, while an
    // unsigned 255 stays 255.
    case CHAR: load_integer(u ? v->vuchar : static_cast<uint64_t>(int64_t{v->vchar}), u); break;
    case BOOL: load_integer(v->vuchar, true); break;
    case SHORT: load_integer(u ? v->vushort : static_cast<uint64_t>(int64_t{v->vshort}), u); break;
    case INT:
    case LONG:
    case ENUM: load_integer(u ? v->vuint : static_cast<uint64_t>(int64_t{v->vint}), u); break;
    case LLONG:
    case MAX_INT: load_integer(v->vumax, u); break;
    case POINTER: load_integer(v->vpointer, true); break;
    case FLOAT: load_floating(double_from_float_image(v->vfloat)); break;
    default: load_floating(double_from_image(v->vdouble)); break;  // DOUBLE, LDOUBLE, others
  }
  derive_registers();
}

// Unlike set_max_uint, a negative value stays negative in the floating register.
void set_max_int(int64_t v) {
  load_integer(static_cast<uint64_t>(v), false);
  derive_registers();
}

void set_max_uint(uint64_t v) {
  load_integer(v, true);
  derive_registers();
}

void set_max_float(double v) {
  load_floating(v);
  derive_registers();
}

namespace {

// All three are tested because 0.5 truncates to 0 in the integer registers and is still true as a
// boolean.
bool any_register_set() { return max_int_value != 0 || max_uint_value != 0 || max_float_value != 0; }

}  // namespace

void store_const(ConstValue *dest, int type) {
  bool u = type & UNSIGNED;
  // Bytes that the type does not use stay zero.
  memset(dest, 0, sizeof *dest);
  switch (type & NQ) {
    case CHAR:
      // An unsigned char marked BOOL_QUAL stores truth, not the low byte: 256 gives 1 here and 0
      // in the plain case below.
      if (u && (type & BOOL_QUAL))
        dest->vuchar = any_register_set() ? 1 : 0;
      else if (u)
        dest->vuchar = uchar_value;
      else
        dest->vchar = char_value;
      break;
    case BOOL: dest->vuchar = any_register_set() ? 1 : 0; break;
    case SHORT:
      if (u) dest->vushort = ushort_value;
      else dest->vshort = short_value;
      break;
    case INT:
    case ENUM:
      if (u) dest->vuint = uint_value;
      else dest->vint = int_value;
      break;
    case LONG:
      if (u) dest->vulong = ulong_value;
      else dest->vlong = long_value;
      break;
    case LLONG:
      if (u) dest->vullong = ullong_value;
      else dest->vllong = llong_value;
      break;
    case MAX_INT:
      if (u) dest->vumax = max_uint_value;
      else dest->vmax = max_int_value;
      break;
    case POINTER: dest->vpointer = ulong_value; break;
    case FLOAT: memcpy(dest->vfloat, float_value, 4); break;
    case DOUBLE: memcpy(dest->vdouble, double_value, 8); break;
    // No register exists for this type; it is written in the same 8-byte format as DOUBLE.
    case LDOUBLE: double_image(dest->vldouble, max_float_value); break;
    default: dest->vmax = max_int_value; break;
  }
}

// Converting -1 from signed char to unsigned short gives 65535, and 3.7 from DOUBLE to INT gives
// 3.
ConstValue convert_const(ConstValue value, int from, int to) {
  load_const(&value, from);
  ConstValue result;
  store_const(&result, to);
  return result;
}

bool const_is_zero(const ConstValue *value, int type) {
  load_const(value, type);
  // The integer registers would call 0.5 zero, so floating types are tested in their own; -0.0
  // counts as zero.
  if (is_float_code(type)) return max_float_value == 0;
  return max_uint_value == 0;
}

// Extends by the type's signedness: the byte 0xFF is 255 as unsigned char and -1 as signed. An
// unsigned 64-bit value keeps its bits, so its maximum comes back as -1. Floating types give 0.
int64_t const_int_bits(const ConstValue *v, int type) {
  bool u = type & UNSIGNED;
  switch (type & NQ) {
    case CHAR: return u ? v->vuchar : v->vchar;
    case BOOL: return v->vuchar;
    case SHORT: return u ? v->vushort : v->vshort;
    case INT:
    case LONG:
    case ENUM: return u ? int64_t{v->vuint} : int64_t{v->vint};
    case LLONG:
    case MAX_INT: return v->vmax;
    case POINTER: return v->vpointer;
    default: return 0;
  }
}

// Signedness is ignored because the stored bits are the same: -1 as SHORT is 0xFFFF, and the
// reader's type decides whether that means -1 or 65535. Bits above the type's width are lost.
void int_to_const(ConstValue *dest, int type, int64_t v) {
  memset(dest, 0, sizeof *dest);
  switch (type & NQ) {
    case CHAR:
    case BOOL: dest->vuchar = static_cast<uint8_t>(v); break;
    case SHORT: dest->vushort = static_cast<uint16_t>(v); break;
    case INT:
    case LONG:
    case ENUM:
    case POINTER: dest->vuint = static_cast<uint32_t>(v); break;
    default: dest->vmax = v; break;
  }
}
