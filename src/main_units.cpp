// The translation-unit loop: takes the input files from the command line and
// the -cmd list, opens each one, tells token files from C source, writes the
// start of the dependency line, starts the preprocessor with the -D/-I
// arguments and the predefined macros, and runs the parser over the unit.
#include <cctype>
#include <cstring>
#include <deque>
#include <string>

#include "main.h"
#include "preprocessor/preprocessor.h"
#include "tarn.h"
#include "tokens.h"

namespace {

// The compiler's own macros, defined after -D and the code generator's.
const char *const predefined_macros[] = {
    "__TARN__",
    "__entry=__vattr(\"entry\")",
    "__str(x)=#x",
    "__asm(x)=do{static void inline_assembly()=x;inline_assembly();}while(0)",
    "__regsused(x)=__vattr(\"regused(\"x\")\")",
    "__varsused(x)=__vattr(\"varused(\"x\")\")",
    "__varsmodified(x)=__vattr(\"varchanged(\"x\")\")",
    "__noreturn=__vattr(\"noreturn()\")",
    "__alwaysreturn=__vattr(\"alwaysreturn()\")",
    "__nosidefx=__vattr(\"nosidefx()\")",
    "__stack(x)=__vattr(__str(stack1(x)))",
    "__stack2(x)=__vattr(__str(stack2(x)))",
    "__noinline=__vattr(\"noinline()\")",
};

// Names read from the -cmd list; they must outlive their unit because
// messages and the preprocessor keep pointers to them.
std::deque<std::string> listed_names;

// The next name of the -cmd list, or nullptr at its end or an empty name.
const char *next_listed_name() {
  char line[1024];
  if (!cmd_in || !std::fgets(line, sizeof line, cmd_in)) return nullptr;
  char *p = line;
  while (std::isspace(static_cast<unsigned char>(*p))) p++;
  if (*p == '"') p++;
  size_t len = std::strlen(p);
  if (len && p[len - 1] == '\n') p[--len] = '\0';
  if (len && p[len - 1] == '"') p[--len] = '\0';
  if (len == 0) return nullptr;
  listed_names.emplace_back(p);
  return listed_names.back().c_str();
}

void write_dependency_target() {
  if (option_given(SLOT_DEPFILE))
    deps_out = open_output(options[SLOT_DEPFILE].value.text, nullptr);
  else
    deps_out = open_output(input_name, "dep");
  if (!deps_out) return;
  if (option_given(SLOT_DEPOBJ)) {
    std::fprintf(deps_out, "%s: %s", options[SLOT_DEPOBJ].value.text, input_name);
    return;
  }
  size_t stem = std::strcspn(input_name, ".");
  std::fprintf(deps_out, "%.*s.o: %s", static_cast<int>(stem), input_name, input_name);
}

// Starts the preprocessor on the open source file with the command line's
// -D/-I arguments and all predefined macros; MISRA checks stay out of it.
void start_preprocessor(FILE *f, int argc, char **argv) {
  bool misra = misra_active;
  misra_active = false;
  pp_start_file(f, input_name, pp_flags);
  for (int i = 1; i < argc; i++)
    if (argv[i][0] == '-' && (argv[i][1] == 'D' || argv[i][1] == 'I')) pp_apply_option(argv[i]);
  for (const char *const *m = cg_predefined_macros; **m; m++) define_option(*m);
  for (const char *m : predefined_macros) define_option(m);
  if (c11)
    define_option("__STDC_VERSION__=201112L");
  else if (c99)
    define_option("__STDC_VERSION__=199901L");
  if (opt_speed) define_option("__OPTSPEED__");
  if (opt_size) define_option("__OPTSIZE__");
  misra_active = misra;
}

void close_unit(FILE *f) {
  std::fclose(f);
  token_in = nullptr;
  input_pos.from_token_file = false;
  if (pp_out) std::fclose(pp_out);
  pp_out = nullptr;
  if (deps_out) {
    std::fputc('\n', deps_out);
    std::fclose(deps_out);
  }
  deps_out = nullptr;
  pp_end_file();
}

void compile_unit(int argc, char **argv) {
  if (debug_flags & 1) std::printf("starting translation-unit <%s>\n", input_name);
  FILE *f = std::fopen(input_name, "r");
  if (!f) {
    report(7, input_name);
    return;
  }
  bool tokens = detect_token_file(f);
  if (deps) write_dependency_target();
  if (pp_echo) pp_out = open_output(input_name, "i");
  if (!tokens) start_preprocessor(f, argc, argv);
  tokens_start_file();  // fetches the first token
  enter_block();
  translation_unit();
  close_unit(f);
}

}  // namespace

// A first byte 0 marks a token file; its magic must follow. Messages from
// here on have no source position.
bool detect_token_file(FILE *f) {
  int c = std::getc(f);
  if (c != 0) {
    if (c != EOF) std::ungetc(c, f);
    return false;
  }
  token_in = f;
  input_pos.from_token_file = true;
  for (const char *m = "TARN"; *m; m++)
    if (std::getc(f) != *m) report(300);
  return true;
}

void compile_inputs(int argc, char **argv, const std::vector<char> &is_input) {
  for (int i = 1; i < argc; i++) {
    if (!is_input[i]) continue;
    input_name = argv[i];
    compile_unit(argc, argv);
  }
  while (const char *name = next_listed_name()) {
    input_name = name;
    open_outputs_for_list();
    compile_unit(argc, argv);
  }
}
