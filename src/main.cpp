// The compiler driver: scans the command line, turns the options into the
// run-wide settings in their fixed order, starts the code generator, opens
// the outputs and then compiles the input files. Every run ends in raus.
#include <cstring>

#include "machines/jrisc/machine.h"
#include "main.h"
#include "preprocessor/preprocessor.h"
#include "tarn.h"

namespace {

// Reads the union's number whether or not the option was given, so without an option_given check
// the result is whatever the table holds for that slot.
int64_t value_of(OptionSlot slot) { return options[slot].value.number; }
const char *text_of(OptionSlot slot) { return options[slot].value.text; }

// Only switches on: without the option, the setting keeps the value it already had.
void set_if_given(bool &setting, OptionSlot slot) {
  if (option_given(slot)) setting = true;
}

void print_banner() {
  std::printf("tarn 0.1, an optimizing C compiler for JRISC\n");
  std::printf("%s\n", cg_banner);
}

// Assigns the whole word, so it has to run before derive_settings adds the C99 bits. From 0x5900F,
// SLOT_NO_TRIGRAPHS leaves 0x5100F and SLOT_NO_CPP_WARN leaves 0x5900C. C99 mode later sets 0x100
// too, whatever the first test decides.
void derive_pp_flags() {
  pp_flags = 0x5900F;
  if (option_given(SLOT_PLUS) || option_given(SLOT_CPP_COMMENTS)) pp_flags |= 0x100;
  if (option_given(SLOT_NO_TRIGRAPHS)) pp_flags &= ~0x8000u;
  if (option_given(SLOT_NO_CPP_WARN)) pp_flags &= ~0x3u;
}

// Step 4: the switches and numbers that need nothing but copying.
void copy_simple_settings() {
  // These numbers are copied unconditionally, so the option table's initial values act as the
  // defaults.
  max_errors = value_of(SLOT_MAXERRORS);
  maxoptpasses = value_of(SLOT_MAXOPTPASSES);
  inline_size_limit = value_of(SLOT_INLINE_SIZE);
  unroll_size = value_of(SLOT_UNROLL_SIZE);
  inline_depth = value_of(SLOT_INLINE_DEPTH);
  coloring = value_of(SLOT_COLORING);
  disable_bits = value_of(SLOT_DISABLE);
  hash_size = value_of(SLOT_HASH_SIZE);
  struct { bool *setting; OptionSlot slot; } const flags[] = {
      {&noasm, SLOT_NOASM}, {&no_inline_peephole, SLOT_NO_INLINE_PEEPHOLE},
      {&final_roots, SLOT_FINAL}, {&pp_echo, SLOT_E},
      {&dontkeep_initialized_data, SLOT_DONTKEEP_INITIALIZED_DATA},
      {&strip_path, SLOT_STRIP_PATH}, {&fp_associative, SLOT_FP_ASSOCIATIVE},
      {&no_alias_opt, SLOT_NO_ALIAS_OPT}, {&no_multiple_ccs, SLOT_NO_MULTIPLE_CCS},
      {&double_push, SLOT_DOUBLE_PUSH}, {&opt_speed, SLOT_SPEED}, {&opt_size, SLOT_SIZE},
      {&unroll_all, SLOT_UNROLL_ALL}, {&debug_info, SLOT_G}, {&wpo, SLOT_WPO},
      {&dmalloc, SLOT_DMALLOC}, {&ecpp, SLOT_ECPP}, {&short_push, SLOT_SHORT_PUSH},
      {&unsigned_char, SLOT_UNSIGNED_CHAR}, {&opencl, SLOT_OPENCL},
      {&no_include_stack, SLOT_NO_INCLUDE_STACK}, {&deps, SLOT_DEPS},
      {&deps_for_libs, SLOT_DEPS_FOR_LIBS}, {&warnings_as_errors, SLOT_WARNINGS_AS_ERRORS},
      {&c11, SLOT_C11},
  };
  for (const auto &f : flags) set_if_given(*f.setting, f.slot);
  if (option_given(SLOT_C89)) c99 = false;
}

void derive_dialect() {
  if (!option_given(SLOT_ISO) && !option_given(SLOT_ANSI)) return;
  ansi = true;
  no_binary_constants = true;
  report(209);
}

// The value is a bit mask, not a level: 2 sets a single bit, while 3 sets bits 0x1 and 0x2. Values
// 2 to 9 are reported but kept as given.
void derive_opt_bits() {
  opt_bits = value_of(SLOT_O);
  if (opt_bits >= 2 && opt_bits <= 9)
    report(372, message_int(opt_bits), message_int(opt_bits));
  if (opt_bits & 0x4000) whole_program = true;
}

// Steps 9 and 10: modes that override limits.
void derive_modes() {
  if (wpo) {
    whole_program = true;
    // Sets every optimizer bit, replacing the value that derive_opt_bits took from the command
    // line.
    opt_bits = -1;
  }
  if (opt_size) {
    if (!option_given(SLOT_UNROLL_SIZE)) unroll_size = 0;
    // Takes the stack limit's slot for the pointer limit, given or not. A pointer limit given by
    // the user still replaces it in apply_after_codegen.
    clist_copy_pointer = value_of(SLOT_CLIST_COPY_STACK);
  }
  // Comes after the size branch, so with both modes on the limit is 256.
  if (opt_speed) clist_copy_pointer = 256;
  // Both sources of whole_program, bit 0x4000 and wpo, must be settled by now.
  keep_bodies = whole_program;
  asm_disabled = wpo;
}

void refuse_ecpp() {
  if (!ecpp) return;
  if (c99)
    report(333, "c99", "ecpp");
  else
    report(334, "EC++");
}

// Relies on the final whole_program, so it follows derive_modes. No inputs are accepted when a
// -cmd list can supply them.
void check_input_count(int inputs) {
  if (inputs > 1 && !whole_program) report(1);
  if (inputs == 0 && !option_given(SLOT_CMD)) report(6);
}

// Step 15: the user's limits and switches win over the code generator's.
void apply_after_codegen() {
  struct { long *setting; OptionSlot slot; } const numbers[] = {
      {&clist_copy_stack, SLOT_CLIST_COPY_STACK}, {&clist_copy_static, SLOT_CLIST_COPY_STATIC},
      {&clist_copy_pointer, SLOT_CLIST_COPY_POINTER}, {&inline_memcpy, SLOT_INLINE_MEMCPY},
  };
  // Copies only what was given; otherwise the values present after cg_init stay.
  for (const auto &n : numbers)
    if (option_given(n.slot)) *n.setting = value_of(n.slot);
  struct { bool *setting; OptionSlot slot; } const flags[] = {
      {&force_statics, SLOT_FORCE_STATICS}, {&prefer_statics, SLOT_PREFER_STATICS},
      {&range_opt, SLOT_RANGE_OPT}, {&merge_strings, SLOT_MERGE_STRINGS},
      {&mask_opt, SLOT_MASK_OPT}, {&no_binary_constants, SLOT_NO_BINARY_CONSTANTS},
  };
  for (const auto &f : flags) set_if_given(*f.setting, f.slot);
}

// The register table as the target set it up, before the non-optimizing
// mode took away the registers only the allocator may use.
int saved_reg_availability[MAXR + 1];

// Runs after cg_init and replaces zero entries with usable defaults. With optimizer bit 2 clear,
// registers marked 2 become 0, while those marked 1 stay reserved.
void adjust_target_tables() {
  if (!(opt_bits & 2)) {
    for (int r = 0; r <= MAXR; r++) {
      // Must precede the change below, or the original 2 would be lost. The copy is filled only in
      // this mode.
      saved_reg_availability[r] = reg_availability[r];
      if (reg_availability[r] == 2) reg_availability[r] = 0;
    }
  }
  if (stack_align == 0) stack_align = param_offset_base;
  for (int t = 0; t <= MAX_TYPE; t++)
    if (type_aligns[t] == 0) type_aligns[t] = 1;
  if (no_multiple_ccs) multiple_ccs = false;
}

// The name the dumps are derived from: the input, else the -o name.
const char *dump_base_name() {
  if (input_name) return input_name;
  if (option_given(SLOT_OUTPUT)) return text_of(SLOT_OUTPUT);
  report(374);
  return nullptr;
}

// A -o name is used as it stands, while an input name gets the extension. With neither, `opened`
// stays false and start-up is aborted. The dumps are opened even under -noasm.
void open_outputs() {
  if (!noasm) {
    const char *ext = wpo ? "o" : "asm";
    bool opened = false;
    if (option_given(SLOT_OUTPUT))
      opened = open_main_output(text_of(SLOT_OUTPUT), nullptr);
    else if (!input_name)
      report(374);
    else
      opened = open_main_output(input_name, ext);
    if (!opened) abort_startup();
  }
  // The length is explicit because the leading zero byte would end a C string; detect_token_file
  // looks for that first byte.
  if (wpo && out) std::fwrite("\0TARN", 1, 5, out);
  if (debug_info) cg_debug_start(out);
  if (option_given(SLOT_IC1))
    if (const char *base = dump_base_name()) ic1_out = open_output(base, "ic1");
  if (option_given(SLOT_IC2))
    if (const char *base = dump_base_name()) ic2_out = open_output(base, "ic2");
}

// With only a -cmd list to name the inputs (no input and no -o), the
// outputs are named after its first file: an empty list writes nothing.
bool outputs_deferred;

void open_cmd_list() {
  if (!option_given(SLOT_CMD)) return;
  cmd_in = std::fopen(text_of(SLOT_CMD), "r");
  if (!cmd_in) report(7, text_of(SLOT_CMD));
}

}  // namespace

// The order matters: derive_modes overrides values set by copy_simple_settings and
// derive_opt_bits, and refuse_ecpp needs the final c99.
void derive_settings(int inputs) {
  if (!option_given(SLOT_QUIET)) print_banner();
  debug_flags = value_of(SLOT_DEBUG);
  derive_pp_flags();
  copy_simple_settings();
  derive_dialect();
  derive_opt_bits();
  if (option_given(SLOT_MISRA)) misra_select(value_of(SLOT_MISRA));
  if (hash_size > 0) create_hash_table(static_cast<size_t>(hash_size));
  derive_modes();
  refuse_ecpp();
  if (c99) {
    c99_message_flags();
    pp_flags |= 0x2100;
  }
  check_input_count(inputs);
}

void start_compiler() {
  if (!cg_init()) abort_startup();
  apply_after_codegen();
  adjust_target_tables();
  asm_init();
  // A -o name makes waiting needless, since open_outputs then needs no input name.
  outputs_deferred = !input_name && option_given(SLOT_CMD) && !option_given(SLOT_OUTPUT);
  if (!outputs_deferred) open_outputs();
  pp_init();
  open_cmd_list();
}

void open_outputs_for_list() {
  if (!outputs_deferred) return;
  // Cleared first, so later calls return at once and the outputs are opened only once.
  outputs_deferred = false;
  open_outputs();
}

// The marks share argv's indexes, so compile_inputs can walk both together. Entry 0, the program
// name, stays unmarked.
int scan_command_line(int argc, char **argv, std::vector<char> &is_input) {
  is_input.assign(argc > 0 ? argc : 0, 0);
  int inputs = 0;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (arg[0] != '-') {
      is_input[i] = 1;
      if (inputs++ == 0) input_name = arg;
      continue;
    }
    // Passed over here without a table search, so they are not reported as unknown.
    if (arg[1] == 'D' || arg[1] == 'I') continue;
    // May advance `i` past a separate value, which keeps that value from being counted as an
    // input. The driver's table is searched first and wins if both tables match.
    if (scan_option(options, OPTION_SLOTS, argc, argv, i)) continue;
    if (scan_option(cg_options, CG_OPTION_SLOTS, argc, argv, i)) continue;
    report(5, arg);
  }
  return inputs;
}

void tarn_main(int argc, char **argv) {
  std::vector<char> is_input;
  int inputs = scan_command_line(argc, argv, is_input);
  derive_settings(inputs);
  start_compiler();
  compile_inputs(argc, argv, is_input);
  // Cross-module generation after the last input joins here.
  raus();
}
