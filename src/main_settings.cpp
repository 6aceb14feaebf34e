// The run-wide settings and run state that the driver fills from the command
// line and the rest of the compiler reads.
#include "main.h"

long debug_flags;
long opt_bits;
bool whole_program;
bool c99 = true;
bool c11;
bool ansi;
uint32_t pp_flags;
long maxoptpasses = 30;
long inline_size_limit = 100;
long inline_depth = 1;
long unroll_size = 200;
long hash_size = 1000;
long clist_copy_stack = 6;
long clist_copy_static = 6;
long clist_copy_pointer = 20;
long inline_memcpy = 1024;
long coloring;
long disable_bits;

bool noasm;
bool final_roots;
bool pp_echo;
bool dontkeep_initialized_data;
bool strip_path;
bool fp_associative;
bool no_alias_opt;
bool no_multiple_ccs;
bool double_push;
bool opt_speed;
bool opt_size;
bool unroll_all;
bool debug_info;
bool wpo;
bool unsigned_char;
bool opencl;
bool no_include_stack;
bool deps;
bool deps_for_libs;
bool warnings_as_errors;
bool force_statics;
bool prefer_statics;
bool range_opt;
bool merge_strings;
bool mask_opt;
bool no_binary_constants;
bool ecpp;

const char *input_name;
FILE *out;
FILE *ic1_out;
FILE *ic2_out;
FILE *pp_out;
FILE *deps_out;
FILE *cmd_in;
FILE *token_in;
bool exiting;
bool between_declarations = true;
