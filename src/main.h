// The driver's interface to the rest of the compiler: the exit routine, the
// diagnostics entry points and where the input stands for message locations.
// The driver (main*.cpp) owns everything declared here and extends it with the
// run-wide settings.
#pragma once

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
  bool at_eof = false;            // input has ended: echo ">EOF"
  const char *parse_file = nullptr;  // parser's current file name
  long token_line = -1;           // line of the parser's current token
  bool from_token_file = false;   // input read from a cross-module token file
  const std::vector<IncludeFrame> *includers = nullptr;  // innermost first
};
extern InputPosition input_pos;
