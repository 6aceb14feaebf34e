// The JRISC target's face to the driver and the front end: its option table
// and the settings derived from it, the banner, the predefined macros, the
// declaration keywords and memory spaces, and the start/end hooks.
#include <cstdio>

#include "machines/jrisc/machine.h"

static Option flag(const char *name) { return {name, 0, {}}; }
static Option number(const char *name) { return {name, OPT_VALUE, {}}; }

// Slot order is CgOption's; the remaining slots are empty and never match.
Option cg_options[CG_OPTION_SLOTS] = {
    number("sp"),
    number("fp"),
    number("volatile-gprs"),
    flag("no-peephole"),
    flag("gpumain"),
    flag("gpulocal"),
    flag("dspmain"),
    flag("dsplocal"),
    number("gpr-args"),
    flag("gpuvars"),
    flag("dspvars"),
    flag("no-delayed-popping"),
    number("workaround"),
    flag("hwmodu"),
    flag("n-flag-compares"),  // signed order from the N flag alone (values never overflow)
};

const char *const cg_banner = "JRISC code generator for the Jaguar GPU and DSP";

const char *const cg_predefined_macros[] = {
    "__section(x)=__vattr(\"section(\"#x\")\")",
    "__gpubank(x)=__gpulocal __vattr(\"bank(\"#x\")\")",
    "__dspbank(x)=__dsplocal __vattr(\"bank(\"#x\")\")",
    "__JRISC__",
    // The sizes, limits and types that portable code and the headers in
    // include/ test: the values of the type tables in machine.cpp.
    "__CHAR_BIT__=8",
    "__SIZEOF_SHORT__=2",
    "__SIZEOF_INT__=4",
    "__SIZEOF_LONG__=4",
    "__SIZEOF_LONG_LONG__=8",
    "__SIZEOF_POINTER__=4",
    "__SIZEOF_SIZE_T__=4",
    "__SIZEOF_PTRDIFF_T__=4",
    "__SIZEOF_WCHAR_T__=4",
    "__SIZEOF_FLOAT__=4",
    "__SIZEOF_DOUBLE__=8",
    "__SIZEOF_LONG_DOUBLE__=8",
    "__SCHAR_MAX__=127",
    "__SHRT_MAX__=32767",
    "__INT_MAX__=2147483647",
    "__LONG_MAX__=2147483647L",
    "__LONG_LONG_MAX__=9223372036854775807LL",
    "__WCHAR_MAX__=2147483647",
    "__WCHAR_MIN__=(-__WCHAR_MAX__-1)",
    "__SIZE_MAX__=4294967295U",
    "__PTRDIFF_MAX__=2147483647",
    "__INTMAX_MAX__=9223372036854775807LL",
    "__UINTMAX_MAX__=18446744073709551615ULL",
    "__INTPTR_MAX__=2147483647",
    "__UINTPTR_MAX__=4294967295U",
    "__SIZE_TYPE__=unsigned int",
    "__PTRDIFF_TYPE__=int",
    "__WCHAR_TYPE__=int",
    "__INTMAX_TYPE__=long long int",
    "__UINTMAX_TYPE__=long long unsigned int",
    "__INT8_TYPE__=signed char",
    "__INT16_TYPE__=short int",
    "__INT32_TYPE__=int",
    "__INT64_TYPE__=long long int",
    "__UINT8_TYPE__=unsigned char",
    "__UINT16_TYPE__=short unsigned int",
    "__UINT32_TYPE__=unsigned int",
    "__UINT64_TYPE__=long long unsigned int",
    "__INTPTR_TYPE__=int",
    "__UINTPTR_TYPE__=unsigned int",
    "__ILP32__=1",
    "__ORDER_LITTLE_ENDIAN__=1234",
    "__ORDER_BIG_ENDIAN__=4321",
    "__ORDER_PDP_ENDIAN__=3412",
    "__BYTE_ORDER__=__ORDER_BIG_ENDIAN__",
    "__BIGGEST_ALIGNMENT__=8",
    "",
};

const char *const attr_keywords[ATTR_KEYWORD_COUNT] = {
    "__interrupt", "__68k", "__gpumain", "__gpulocal", "__dspmain", "__dsplocal", "__blocal",
};

const Var *target_function;

static bool given(CgOption slot) { return cg_options[slot].kind & OPT_SET; }
static int64_t value_of(CgOption slot) { return cg_options[slot].value.number; }

// A numeric option that must lie in lo..hi; false (after the message) if not.
static bool take_number(CgOption slot, int64_t lo, int64_t hi, int *setting) {
  if (!given(slot)) return true;
  int64_t v = value_of(slot);
  if (v < lo || v > hi) {
    char text[96];
    snprintf(text, sizeof text, "option -%s=%lld out of range %lld..%lld", cg_options[slot].name,
             (long long)v, (long long)lo, (long long)hi);
    report(324, text);
    return false;
  }
  *setting = (int)v;
  return true;
}

// Of several default spaces the one later in slot order wins.
static void take_spaces() {
  static const struct { CgOption slot; int space; } code[] = {
      {CG_GPUMAIN, SPACE_GPU_MAIN}, {CG_GPULOCAL, SPACE_GPU_LOCAL},
      {CG_DSPMAIN, SPACE_DSP_MAIN}, {CG_DSPLOCAL, SPACE_DSP_LOCAL},
  };
  for (const auto &c : code)
    if (given(c.slot)) target_opts.code_space = c.space;
  if (given(CG_GPUVARS)) target_opts.data_space = SPACE_GPU_LOCAL;
  if (given(CG_DSPVARS)) target_opts.data_space = SPACE_DSP_LOCAL;
}

// Reads the option table into target_opts (called by cg_init).
bool apply_target_options() {
  target_opts = TargetSettings{};
  bool ok = take_number(CG_SP, FIRST_GPR, LAST_GPR, &target_opts.sp_reg) &&
            take_number(CG_FP, FIRST_GPR, LAST_GPR, &target_opts.fp_reg) &&
            take_number(CG_VOLATILE_GPRS, 0, LAST_GPR, &target_opts.volatile_gprs) &&
            take_number(CG_GPR_ARGS, 0, LAST_GPR, &target_opts.gpr_args);
  if (!ok) return false;
  if (target_opts.sp_reg == target_opts.fp_reg) {
    report(324, "stack pointer and frame pointer must be different registers");
    return false;
  }
  take_spaces();
  target_opts.no_peephole = given(CG_NO_PEEPHOLE);
  target_opts.no_delayed_popping = given(CG_NO_DELAYED_POPPING);
  target_opts.hwmodu = given(CG_HWMODU);
  if (given(CG_WORKAROUND)) target_opts.workaround = (uint64_t)value_of(CG_WORKAROUND);
  return true;
}

// The space keyword of a declaration; a later one in keyword order wins.
static int keyword_space(uint64_t bits) {
  if (bits & ATTR_DSPLOCAL) return SPACE_DSP_LOCAL;
  if (bits & ATTR_DSPMAIN) return SPACE_DSP_MAIN;
  if (bits & ATTR_GPULOCAL) return SPACE_GPU_LOCAL;
  if (bits & ATTR_GPUMAIN) return SPACE_GPU_MAIN;
  return SPACE_NONE;
}

int function_space(const Var *fn) {
  int space = fn ? keyword_space(fn->attr_bits) : SPACE_NONE;
  return space ? space : target_opts.code_space;
}

int current_code_space() { return function_space(target_function); }

// Only word-sized scalars take the default data space.
static bool takes_default_data_space(const Type *t) {
  int code = t ? t->flags & NQ : 0;
  return code == INT || code == LONG || code == FLOAT || code == POINTER;
}

int var_space(const Var *v) {
  if (v->type && (v->type->flags & NQ) == FUNCTION) return function_space(v);
  if (int space = keyword_space(v->attr_bits)) return space;
  if (v->attr_bits & ATTR_BLOCAL) return current_code_space();
  return takes_default_data_space(v->type) ? target_opts.data_space : SPACE_NONE;
}

void cg_debug_start(FILE *) {}
void cg_debug_end(FILE *) { current_section = SEC_UNKNOWN; }
void cg_end_file(FILE *) { current_section = SEC_UNKNOWN; }

bool target_pragma(const char *) { return false; }
