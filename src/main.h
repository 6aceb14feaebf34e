// The driver's interface to the rest of the compiler: the exit routine, the
// diagnostics entry points and where the input stands for message locations,
// the option tables and the run-wide settings derived from them.
// The driver (main*.cpp) owns everything declared here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Ends the run: leaves open blocks, flushes and closes outputs, exits 0 or 1.
[[noreturn]] void raus();

// Reports numbered message `msg` with the arguments of its format; -1 stands
// for the internal error 158.
void report(int msg, ...);

// The preprocessor's entry points: record `line` as the message line, then
// report the table entry whose text equals `text`.
void pp_error(long line, const char *text, ...);
void pp_warning(long line, const char *text, ...);

// Internal consistency failure (message 158) with the compiler's own position.
#define ierror(area) report(-1, 0, __LINE__, area)

// A file that includes the current one, and the line of its #include.
struct IncludeFrame {
  const char *file;
  long line;
};

// Where the input stands. The preprocessor keeps the pp_* fields, the line
// text and the include stack; the parser's token layer keeps the rest.
struct InputPosition {
  const char *pp_file = nullptr;  // preprocessor's current file name
  long pp_line = 0;               // line given to the last pp_error/pp_warning
  const char *line_text = nullptr;  // current source line, echoed as ">%s"
  const int *line_column = nullptr;  // where its last token starts, if known
  bool at_eof = false;            // input has ended: echo ">EOF"
  const char *parse_file = nullptr;  // parser's current file name
  long token_line = -1;           // line of the parser's current token
  bool from_token_file = false;   // input read from a cross-module token file
  const std::vector<IncludeFrame> *includers = nullptr;  // innermost first
};
extern InputPosition input_pos;

// ---------------------------------------------------------------------------
// The message table.

enum : uint32_t {
  MSG_ERROR = 0x001,         // printed as "error", counted
  MSG_WARNING = 0x002,       // printed as "warning"
  MSG_REQUIRED = 0x004,      // required by ISO C; cannot be switched off
  MSG_INTERNAL = 0x008,      // the internal-error message
  MSG_FATAL = 0x010,         // ends the run after printing
  MSG_OFF = 0x040,           // switched off: neither printed nor counted
  MSG_PREPROCESSOR = 0x080,  // located by the preprocessor's file and line
  MSG_NO_LOCATION = 0x100,   // command-line and set-up messages
  MSG_AT_FUNCTION = 0x200,   // located by the function being compiled
  MSG_AT_IC = 0x400,         // located by the IC being processed, if any
  MSG_NOSTOP = 0x800,        // never triggers the maximum-errors stop
};

struct Message {
  const char *text;  // printf format
  uint32_t flags;    // MSG_* bits; some change at run time
};

// Numbers the user may name (-dontwarn, -warn, pragmas) are below this.
constexpr int MSG_COUNT = 375;
// The front end's messages beyond the nameable ones (C11 forms).
enum : int {
  MSG_STATIC_ASSERT = 393,  // static assertion failed: "%s"
  MSG_NOT_SUPPORTED = 394,  // %s is not supported
  MSG_GENERIC_NO_MATCH = 395,
  MSG_BAD_ALIGNMENT = 396,
};
// Entries in the table: the numbered messages, then the preprocessor's
// texts reported only by text, then one empty entry that ends it.
extern Message messages[];
extern const int message_entries;

// Run-wide reporting state.
extern int errors;                          // counted errors so far
extern bool fatal_reported;  // a fatal message ended the run: status 1 even uncounted
extern long max_errors;                     // -maxerrors; 0 = no limit
extern const char *current_function_name;  // for MSG_AT_FUNCTION messages
// The IC being processed by the optimizer or the code generator, for
// MSG_AT_IC messages; `active` is false outside of them.
struct MessageIC {
  bool active = false;
  long line = 0;
  const char *file = nullptr;
};
extern MessageIC message_ic;

// Command-line switches of messages (the -dontwarn and -warn handlers).
void dontwarn_option(const char *rest);
void warn_option(const char *rest);
// The warning stack of the dontwarn/warn/popwarn pragmas: push saves the
// message's flags and switches it off (or on); pop restores the newest.
void warning_push(long msg, bool off);
void warning_pop();
// C99 mode makes a few messages required and on.
void c99_message_flags();
// A user's number as the int a message prints, saturated instead of wrapped.
inline int message_int(long long n) {
  return n > 2147483647 ? 2147483647 : n < -2147483647 - 1 ? -2147483647 - 1 : static_cast<int>(n);
}
// Index of the entry whose text is `text`, or -1.
int message_by_text(const char *text);

// ---------------------------------------------------------------------------
// Option tables: the driver's and the code generator's have this shape.

enum : uint32_t {
  OPT_SET = 1,      // the option was given
  OPT_STRING = 2,   // takes a text value
  OPT_VALUE = 4,    // takes a decimal number
  OPT_HANDLER = 8,  // the handler gets the rest of the argument
};

using OptionHandler = void (*)(const char *rest);
union OptionValue {
  const char *text;
  int64_t number;
  OptionHandler handler;
};

struct Option {
  const char *name;  // spelling without the leading '-'; nullptr never matches
  uint32_t kind;     // OPT_* bits
  OptionValue value;
};

// The driver's slots, in table order.
enum OptionSlot : int {
  SLOT_O, SLOT_OUTPUT, SLOT_IC1, SLOT_IC2, SLOT_DEBUG, SLOT_NOASM, SLOT_QUIET, SLOT_ANSI,
  SLOT_MAXERRORS, SLOT_DONTWARN, SLOT_WARN, SLOT_MAXOPTPASSES, SLOT_INLINE_SIZE, SLOT_PLUS,
  SLOT_CPP_COMMENTS, SLOT_NO_TRIGRAPHS, SLOT_NO_INLINE_PEEPHOLE, SLOT_FINAL, SLOT_E,
  SLOT_DONTKEEP_INITIALIZED_DATA, SLOT_STRIP_PATH, SLOT_FP_ASSOCIATIVE, SLOT_ISO,
  SLOT_NO_ALIAS_OPT, SLOT_NO_MULTIPLE_CCS, SLOT_UNROLL_SIZE, SLOT_DOUBLE_PUSH, SLOT_SPEED,
  SLOT_SIZE, SLOT_UNROLL_ALL, SLOT_STACK_CHECK, SLOT_INLINE_DEPTH, SLOT_G, SLOT_C99, SLOT_WPO,
  SLOT_CMD, SLOT_NOITRA, SLOT_MISRA, SLOT_COLORING, SLOT_DMALLOC, SLOT_DISABLE, SLOT_SOFT_FLOAT,
  SLOT_MISRAWARN, SLOT_MISRADONTWARN, SLOT_RESERVE_REG, SLOT_ECPP, SLOT_SHORT_PUSH,
  SLOT_UNSIGNED_CHAR, SLOT_OPENCL, SLOT_NO_INCLUDE_STACK, SLOT_DEPS, SLOT_DEPS_FOR_LIBS,
  SLOT_NO_CPP_WARN, SLOT_HASH_SIZE, SLOT_WARNINGS_AS_ERRORS, SLOT_CLIST_COPY_STACK,
  SLOT_CLIST_COPY_STATIC, SLOT_CLIST_COPY_POINTER, SLOT_INLINE_MEMCPY, SLOT_DEPOBJ, SLOT_C89,
  SLOT_FORCE_STATICS, SLOT_PREFER_STATICS, SLOT_RANGE_OPT, SLOT_MERGE_STRINGS, SLOT_SEC_PER_OBJ,
  SLOT_NO_EFF_ICS, SLOT_EARLY_EFF_ICS, SLOT_MASK_OPT, SLOT_NO_ARRAY_IDX_OPT,
  SLOT_NO_BINARY_CONSTANTS, SLOT_DEPFILE, SLOT_C11,
  USED_OPTION_SLOTS  // 73; the slots after these are empty
};

constexpr int OPTION_SLOTS = 80;
constexpr int CG_OPTION_SLOTS = 20;
extern Option options[OPTION_SLOTS];  // the driver's table, in slot order

// True when the driver's option in `slot` was given.
bool option_given(OptionSlot slot);

// Searches `table` for the option spelled by `arg` (after its '-') and
// applies it; false when no slot matches. `argi` may advance past a value
// taken from the next argument.
bool scan_option(Option *table, int slots, int argc, char **argv, int &argi);
// Scans the whole command line: options into the tables, input files into
// the marks; returns the number of input files.
int scan_command_line(int argc, char **argv, std::vector<char> &is_input);

// ---------------------------------------------------------------------------
// Run-wide settings, filled from the options before the first input.

extern long debug_flags;      // -debug bit mask of trace output
extern long opt_bits;         // optimizer bits (-O, -wpo, pragma opt)
extern bool whole_program;    // cross-module mode
extern bool c99;              // C99 mode (default on; -c89 turns it off)
extern bool c11;              // C11 keywords
extern bool ansi;             // ANSI/ISO strict mode
extern uint32_t pp_flags;     // preprocessor flag word
extern long maxoptpasses;     // -maxoptpasses
extern long inline_size_limit;   // -inline-size
extern long inline_depth;        // -inline-depth
extern long unroll_size;         // -unroll-size
extern long hash_size;           // -hash-size; 0 = no hash table
extern long clist_copy_stack;    // -clist-copy-stack
extern long clist_copy_static;   // -clist-copy-static
extern long clist_copy_pointer;  // -clist-copy-pointer
extern long inline_memcpy;       // -inline-memcpy
extern long coloring;            // -coloring
extern long disable_bits;        // -disable: optimizations switched off

extern bool noasm;               // -noasm: no assembly output
extern bool final_roots;         // -final: only main and entries are roots
extern bool pp_echo;             // -E: write preprocessed tokens
extern bool dontkeep_initialized_data;  // -dontkeep-initialized-data
extern bool strip_path;          // -strip-path: names in messages
extern bool fp_associative;      // -fp-associative
extern bool no_alias_opt;        // -no-alias-opt
extern bool no_multiple_ccs;     // -no-multiple-ccs
extern bool double_push;         // -double-push
extern bool opt_speed;           // -speed
extern bool opt_size;            // -size
extern bool unroll_all;          // -unroll-all
extern bool debug_info;          // -g
extern bool wpo;                 // -wpo: write a token file
extern bool unsigned_char;       // -unsigned-char
extern bool opencl;              // -opencl
extern bool no_include_stack;    // -no-include-stack
extern bool deps;                // -deps
extern bool deps_for_libs;       // -deps-for-libs
extern bool warnings_as_errors;  // -warnings-as-errors
extern bool force_statics;       // -force-statics
extern bool prefer_statics;      // -prefer-statics
extern bool range_opt;           // -range-opt
extern bool merge_strings;       // -merge-strings
extern bool mask_opt;            // -mask-opt
extern bool no_binary_constants; // -no-binary-constants (also -ansi)
extern bool ecpp;                // -ecpp (always refused)

// Run state.
extern const char *input_name;  // current input file (first one until then)
extern FILE *out;       // assembly or token-file output; none under -noasm
extern FILE *ic1_out;   // -ic1 dump
extern FILE *ic2_out;   // -ic2 dump
extern FILE *pp_out;    // -E output
extern FILE *deps_out;  // -deps output
extern FILE *cmd_in;    // -cmd list of input files
extern FILE *token_in;  // open token file while the input is one
extern bool exiting;               // raus has started
extern bool between_declarations;  // cleared by the parser inside one

// The name of an output file for input `name` with extension `ext`
// (nullptr keeps `name` as it is).
std::vector<char> output_name(const char *name, const char *ext);
// Opens an output file for writing, reporting failure on the error stream.
FILE *open_output(const char *name, const char *ext);

// The driver's own stages, in the order of a run.
void derive_settings(int inputs);  // the settings up to the input count check
void start_compiler();  // code generator, target tables, outputs, preprocessor
void compile_inputs(int argc, char **argv, const std::vector<char> &is_input);
// Opens the outputs under the current input name when start_compiler left
// them for the first name of the -cmd list.
void open_outputs_for_list();
bool detect_token_file(FILE *f);  // first byte 0: checks the magic, sets token_in
bool open_main_output(const char *name, const char *ext);  // opens `out`
void discard_main_output();  // removes the partial `out` of a failed run
[[noreturn]] void abort_startup();  // start-up failure: status 1 at once
void reserve_reg_option(const char *rest);  // -reserve-reg handler

// The compiler's process entry: runs the whole compilation and never returns.
[[noreturn]] void tarn_main(int argc, char **argv);

// ---------------------------------------------------------------------------
// MISRA rule selection.

extern int misra_version;  // 0 none, 1998 or 2004
extern bool misra_active;  // MISRA mode on
extern int misra98_rules[127];      // rule n at index n-1: 0 off, 1 on, -1 user-off
extern int misra04_rules[21 * 17];  // chapter c, rule r at (c-1)*17 + (r-1)
void misrawarn_option(const char *rest);
void misradontwarn_option(const char *rest);
void misra_select(long year);  // -misra=year

// ---------------------------------------------------------------------------
// Calls into areas whose headers have not landed yet (temporary definitions
// in src/pending_<area>.cpp); each moves to its owner's header when it lands.

// Code generator (target).
bool cg_init();                            // start-up; false on failure
extern const char *const cg_banner;        // its banner line
extern Option cg_options[CG_OPTION_SLOTS];  // its option table
extern const char *const cg_predefined_macros[];  // ends in an empty entry
void cg_debug_start(FILE *f);              // -g hooks
void cg_debug_end(FILE *f);
void cg_end_file(FILE *f);                 // end of the output file (may be none)
extern int reg_availability[];             // by register number 0..MAXR; 1 = reserved
extern int64_t param_offset_base;          // parameter-offset base
extern bool multiple_ccs;                  // multiple condition-code registers

// Core: set while leave_block runs, so that raus does not re-enter it.
extern bool leaving_block;

// Front end: the translation-unit loop over external declarations.
void translation_unit();
