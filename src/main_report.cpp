// Reporting: turns a message number and its arguments into the location line,
// the text and the include-stack lines on the error stream, counts errors and
// ends the run at the error limit or after a fatal message. Also the switches
// that change message flags: -dontwarn/-warn, the warning stack of the
// pragmas and C99 mode.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "main.h"

InputPosition input_pos;
int errors;
long max_errors = 10;
const char *current_function_name = "shouldn't happen!";
MessageIC message_ic;
bool fatal_reported;

namespace {

constexpr int INTERNAL_ERROR = 158;

// What step 3 of reporting decided about one message.
struct Verdict {
  bool shown;
  bool warning_as_error;
  const char *class_word;
};

Verdict classify(uint32_t flags) {
  Verdict v{true, false, ""};
  if (flags & MSG_WARNING) {
    if (flags & MSG_OFF) v.shown = false;
    v.warning_as_error = warnings_as_errors;
    v.class_word = "warning";
  } else if (flags & MSG_OFF) {
    v.shown = false;
  }
  if (flags & MSG_ERROR) v.class_word = "error";
  return v;
}

const char *shown_file_name(const char *name) {
  if (!name) return "";
  if (!strip_path) return name;
  const char *base = name;
  for (const char *p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  return base;
}

void echo_source_line() {
  if (input_pos.at_eof) {
    std::fputs(">EOF\n", stderr);
    return;
  }
  const char *text = input_pos.line_text ? input_pos.line_text : "";
  size_t len = std::strlen(text);
  if (len && text[len - 1] == '\n') len--;
  // A long line is shown as the 79 characters around the token.
  constexpr size_t shown = 79;
  if (len > shown) {
    size_t column = input_pos.line_column && *input_pos.line_column > 0 ? *input_pos.line_column : 0;
    size_t start = column > shown / 2 ? column - shown / 2 : 0;
    if (start > len - shown) start = len - shown;
    text += start;
    len = shown;
  }
  std::fprintf(stderr, ">%.*s\n", static_cast<int>(len), text);
}

// Writes the location line; true when it was the source-position form,
// which is followed by the include-stack lines.
bool write_location(int msg, uint32_t flags, const char *class_word) {
  if (input_pos.from_token_file || (flags & MSG_NO_LOCATION)) {
    std::fprintf(stderr, "%s %d: ", class_word, msg);
    return false;
  }
  if ((flags & MSG_AT_IC) && message_ic.active && message_ic.line != 0) {
    std::fprintf(stderr, "%s %d in line %d of \"%s\": ", class_word, msg,
                 static_cast<int>(message_ic.line), message_ic.file ? message_ic.file : "");
    return false;
  }
  if (flags & (MSG_AT_FUNCTION | MSG_AT_IC)) {
    std::fprintf(stderr, "%s %d in function \"%s\": ", class_word, msg, current_function_name);
    return false;
  }
  echo_source_line();
  bool pp = flags & MSG_PREPROCESSOR;
  const char *file = pp ? input_pos.pp_file : input_pos.parse_file;
  long line = pp ? input_pos.pp_line : input_pos.token_line;
  std::fprintf(stderr, "%s %d in line %d of \"%s\": ", class_word, msg, static_cast<int>(line),
               shown_file_name(file));
  return true;
}

void write_include_stack() {
  if (no_include_stack || !input_pos.includers) return;
  for (const IncludeFrame &f : *input_pos.includers)
    std::fprintf(stderr, "\tincluded from file \"%s\":%ld\n", f.file ? f.file : "", f.line);
}

void count_error(uint32_t flags) {
  errors++;
  if (max_errors <= 0 || errors < max_errors || (flags & MSG_NOSTOP)) return;
  std::fputs("Maximum number of errors reached!\n", stderr);
  if (!exiting) raus();
}

void vreport(int msg, va_list ap) {
  if (max_errors > 0 && errors >= max_errors) return;
  if (msg == -1) msg = INTERNAL_ERROR;
  if (msg < 0 || msg >= message_entries) return ierror("main");  // the caller's fault
  uint32_t flags = messages[msg].flags;
  Verdict v = classify(flags);
  if (!v.shown) return;
  bool with_stack = write_location(msg, flags, v.class_word);
  std::vfprintf(stderr, messages[msg].text, ap);
  std::fputc('\n', stderr);
  if (with_stack) write_include_stack();
  if (v.warning_as_error)
    std::fprintf(stderr, "warning %d treated as error [-warnings-as-errors]\n", msg);
  if ((flags & MSG_ERROR) || v.warning_as_error) count_error(flags);
  if (flags & MSG_FATAL) {
    fatal_reported = true;
    std::fputs("aborting...\n", stderr);
    if (!exiting) raus();
  }
}

// A text that no entry carries is the preprocessor's fault, not the user's.
void unknown_text(const char *text) {
  std::printf("%s\n", text);
  ierror("main");
}

// A directive text without an entry of its own ("#error ...") becomes
// #warning or #error with the caller's formatted text after the word.
void report_directive_text(const char *text, va_list ap) {
  va_list measure;
  va_copy(measure, ap);
  int size = std::vsnprintf(nullptr, 0, text, measure);
  va_end(measure);
  std::vector<char> formatted(size > 0 ? size + 1 : 1, '\0');
  std::vsnprintf(formatted.data(), formatted.size(), text, ap);
  bool warning = text[1] == 'w';
  const char *rest = formatted.data() + 1;
  const char *word = warning ? "warning" : "error";
  if (std::strncmp(rest, word, std::strlen(word)) == 0) rest += std::strlen(word);
  report(warning ? 325 : 292, rest);
}

void vreport_text(long line, const char *text, va_list ap) {
  input_pos.pp_line = line;
  int msg = message_by_text(text);
  if (msg >= 0) return vreport(msg, ap);
  if (text[0] == '#') return report_directive_text(text, ap);
  unknown_text(text);
}

constexpr uint32_t unswitchable = MSG_REQUIRED | MSG_FATAL;

// Reads the message number at `p`; a number the user may not name is message
// 159 and false (the report ends the run unless raus is already running).
bool checked_number(const char *p, char **end, long &n) {
  n = std::strtol(p, end, 10);
  if (n < MSG_COUNT) return true;
  report(159, message_int(n));
  return false;
}

bool has_value(const char *rest, const char *flag) {
  if (*rest == '=') return true;
  report(4, flag);
  return false;
}

// Pragma-pushed entries: the message and its flags before the push.
struct SavedFlags {
  int msg;
  uint32_t flags;
};
constexpr int WARNING_STACK_SIZE = 128;
SavedFlags warning_stack[WARNING_STACK_SIZE];  // run-wide, like the flags it saves
int warning_depth;

}  // namespace

void report(int msg, ...) {
  va_list ap;
  va_start(ap, msg);
  vreport(msg, ap);
  va_end(ap);
}

void pp_error(long line, const char *text, ...) {
  va_list ap;
  va_start(ap, text);
  vreport_text(line, text, ap);
  va_end(ap);
}

void pp_warning(long line, const char *text, ...) {
  va_list ap;
  va_start(ap, text);
  vreport_text(line, text, ap);
  va_end(ap);
}

int message_by_text(const char *text) {
  for (int i = 0; i < message_entries; i++)
    if (std::strcmp(messages[i].text, text) == 0) return i;
  return -1;
}

void dontwarn_option(const char *rest) {
  if (!has_value(rest, "-dontwarn")) return;
  const char *p = rest + 1;
  for (;;) {
    char *end;
    long n;
    if (!checked_number(p, &end, n)) return;
    if (n < 0) {
      for (int i = 0; i < message_entries; i++)
        if (!(messages[i].flags & unswitchable)) messages[i].flags |= MSG_OFF;
      return;
    }
    if (messages[n].flags & unswitchable)
      report(160, message_int(n));
    else
      messages[n].flags |= MSG_OFF;
    p = std::strchr(end, ',');
    if (!p) return;
    p++;
  }
}

void warn_option(const char *rest) {
  if (!has_value(rest, "-warn")) return;
  char *end;
  long n;
  if (!checked_number(rest + 1, &end, n)) return;
  if (n >= 0) {
    messages[n].flags &= ~MSG_OFF;
    return;
  }
  for (int i = 0; i < message_entries; i++) messages[i].flags &= ~MSG_OFF;
}

void warning_push(long msg, bool off) {
  // A negative number would index outside the table; treat it as unknown.
  if (msg < 0 || msg >= MSG_COUNT) {
    report(159, message_int(msg));
    return;
  }
  if (warning_depth == WARNING_STACK_SIZE) {
    ierror("main");
    return;
  }
  warning_stack[warning_depth++] = {static_cast<int>(msg), messages[msg].flags};
  if (off)
    messages[msg].flags |= MSG_OFF;
  else
    messages[msg].flags &= ~MSG_OFF;
}

void warning_pop() {
  if (warning_depth == 0) {
    report(303);
    return;
  }
  const SavedFlags &s = warning_stack[--warning_depth];
  messages[s.msg].flags = s.flags;
}

void c99_message_flags() {
  for (int msg : {67, 155, 156, 161}) {
    messages[msg].flags &= ~MSG_OFF;
    messages[msg].flags |= MSG_REQUIRED;
  }
}
