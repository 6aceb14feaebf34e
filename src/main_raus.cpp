// The exit routine: every end of a run comes here. It reports an unfinished
// declaration and the error count, leaves the open blocks (which writes the
// pending data), flushes and closes the outputs and sets the exit status. A
// failed run removes the assembly or token file it was writing, so that no
// partial file passes for a finished one; dumps, -E and dependency files stay.
#include <cstdlib>

#include "declaration.h"
#include "main.h"
#include "tarn.h"

namespace {

void close_stream(FILE *&f) {
  if (f) std::fclose(f);
  f = nullptr;
}

void leave_open_blocks() {
  // A fatal message while a block was being left must not re-enter it.
  if (leaving_block) return;
  while (nesting_level >= 0) leave_block();
}

// The dependency line and the -E text of the unit being compiled.
void finish_side_files() {
  if (deps_out) std::fputc('\n', deps_out);
  close_stream(deps_out);
  close_stream(pp_out);
}

}  // namespace

void raus() {
  exiting = true;
  if (debug_flags & 1) std::printf("raus()\n");
  if (!between_declarations) std::fputs("unexpected end of file\n", stderr);
  if (errors) std::fprintf(stderr, "%d error%s found!\n", errors, errors > 1 ? "s" : "");
  if (debug_info) cg_debug_end(out);
  free_open_ic();  // a run that ends inside a function
  drop_pending_dims(-1);  // or inside a parameter list
  leave_open_blocks();
  if (!wpo) cg_end_file(out);
  if (out) asm_flush(out);
  close_stream(cmd_in);
  close_stream(out);
  close_stream(ic1_out);
  close_stream(ic2_out);
  finish_side_files();
  std::fflush(stdout);
  // A fatal message that is no error (a corrupted token file) still fails.
  bool failed = errors != 0 || !between_declarations || fatal_reported;
  if (failed) discard_main_output();
  std::exit(failed ? 1 : 0);
}

void abort_startup() {
  std::fflush(stdout);
  std::exit(1);
}
