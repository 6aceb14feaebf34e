// The assembly emitter. All assembly text goes through a ring of four line
// buffers so that the peephole can rewrite the newest lines before they
// reach the file: a line is written only when its buffer is needed again,
// or at asm_flush. A line too long for a buffer bypasses the window and is
// written straight through, so no text is ever cut or overruns a buffer.
// Lines for the main output then gather in one large buffer, written out
// when it fills and at asm_flush.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "supp_internal.h"

AsmWindow asm_window;
bool (*asm_peephole)(AsmWindow *w, int newest, int count);
bool asm_disabled;

namespace {

int complete_lines;  // closed lines in the window, oldest at asm_window.first
bool direct_line;    // the current line overflowed and goes straight to the stream

int ring_next(int i) { return (i + 1) % ASM_WINDOW; }
int ring_prev(int i) { return (i + ASM_WINDOW - 1) % ASM_WINDOW; }

// Lines leaving the window for the main output gather here and reach it
// in large writes rather than one call (and one stream lock) per line.
// Everything this file writes goes through put_out; nothing else writes to
// that stream between flushes. Other streams (the tests', standard output,
// which traces share) are written at once.
char out_buffer[1 << 16];
size_t out_length;
FILE *gathered;  // the stream out_buffer holds text for

void drain_out() {
  if (out_length) fwrite(out_buffer, 1, out_length, gathered);
  out_length = 0;
}

void put_out(FILE *f, const char *text, size_t length) {
  if (f != gathered || f == stdout || length > sizeof out_buffer) {
    drain_out();
    fwrite(text, 1, length, f);
    return;
  }
  if (length > sizeof out_buffer - out_length) drain_out();
  memcpy(out_buffer + out_length, text, length);
  out_length += length;
}

void put_out(FILE *f, const char *text) { put_out(f, text, strlen(text)); }

void write_oldest(FILE *f) {
  put_out(f, asm_window.lines[asm_window.first]);
  asm_window.first = ring_next(asm_window.first);
  complete_lines--;
}

void run_peephole() {
  while (asm_peephole && complete_lines > 0 && asm_peephole(&asm_window, asm_window.current, complete_lines)) {
  }
}

// The current line is complete: let the peephole see it and move on.
void close_line(FILE *f) {
  AsmWindow &w = asm_window;
  w.lines[w.current][w.pos] = '\0';
  complete_lines++;
  run_peephole();
  if (complete_lines == ASM_WINDOW) write_oldest(f);
  w.current = (w.first + complete_lines) % ASM_WINDOW;
  w.pos = 0;
}

// Flush the window and write the partial line directly from now on.
void start_direct_line(FILE *f) {
  AsmWindow &w = asm_window;
  w.lines[w.current][w.pos] = '\0';
  std::string partial = w.lines[w.current];
  while (complete_lines > 0) write_oldest(f);
  put_out(f, partial.c_str());
  w.current = w.first;
  w.pos = 0;
  direct_line = true;
}

void put_char(FILE *f, char c) {
  if (direct_line) {
    put_out(f, &c, 1);
    if (c == '\n') direct_line = false;
    return;
  }
  AsmWindow &w = asm_window;
  if (w.pos == ASM_LINE_SIZE - 1) {
    start_direct_line(f);
    put_char(f, c);
    return;
  }
  w.lines[w.current][w.pos++] = c;
  if (c == '\n') close_line(f);
}

// The text in runs up to each newline, copied whole where it fits the line.
void put_text(FILE *f, const char *text, size_t length) {
  const char *end = text + length;
  while (text < end) {
    const char *nl = static_cast<const char *>(memchr(text, '\n', end - text));
    size_t run = (nl ? nl + 1 : end) - text;
    AsmWindow &w = asm_window;
    if (direct_line || run > static_cast<size_t>(ASM_LINE_SIZE - 1 - w.pos)) {
      for (size_t i = 0; i < run; i++) put_char(f, text[i]);  // the rare long line
    } else {
      memcpy(w.lines[w.current] + w.pos, text, run);
      w.pos += static_cast<int>(run);
      if (nl) close_line(f);
    }
    text += run;
  }
}

void put_text(FILE *f, const char *text) { put_text(f, text, strlen(text)); }

bool emitting(FILE *f) { return f && !asm_disabled; }

}  // namespace

void asm_gather_output(FILE *f) {
  drain_out();
  gathered = f;
}

void asm_init() {
  memset(&asm_window, 0, sizeof asm_window);
  complete_lines = 0;
  direct_line = false;
}

int asm_format(char *buf, size_t size, const char *format, va_list ap) {
  va_list again;
  va_copy(again, ap);  // for vsnprintf, should a conversion be beyond format_walk
  // Locals only, so that the loop keeps them in registers.
  char *d = buf, *end = size ? buf + size - 1 : buf;
  size_t lost = 0;  // characters past the buffer, counted for the result
  bool plain = format_walk(format, ap, [&](char c) {
    if (d < end) *d++ = c;
    else lost++;
  });
  if (!plain) {
    int n = vsnprintf(buf, size, format, again);  // flags, widths, other conversions
    va_end(again);
    return n;
  }
  va_end(again);
  if (size) *d = '\0';
  return static_cast<int>(d - buf + lost);
}

void asm_emit(FILE *f, const char *format, ...) {
  if (!emitting(f)) return;
  char piece[ASM_LINE_SIZE];
  va_list ap;
  va_start(ap, format);
  int n = asm_format(piece, sizeof piece, format, ap);
  va_end(ap);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof piece) {
    put_text(f, piece);
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');  // a piece longer than a line
  va_start(ap, format);
  vsnprintf(big.data(), big.size(), format, ap);
  va_end(ap);
  put_text(f, big.c_str());
}

void asm_emit_text(FILE *f, const char *text, size_t length) {
  if (emitting(f)) put_text(f, text, length);
}

void asm_emit_char(FILE *f, int c) {
  if (emitting(f)) put_char(f, static_cast<char>(c));
}

void asm_emit_number(FILE *f, int64_t value, bool is_unsigned) {
  if (is_unsigned) asm_emit(f, "%llu", static_cast<unsigned long long>(value));
  else asm_emit(f, "%lld", static_cast<long long>(value));
}

void asm_emit_const(FILE *f, const ConstValue *value, int type) {
  if (is_float_code(type)) {
    asm_emit(f, "fp-constant");
    return;
  }
  bool is_unsigned = (type & UNSIGNED) || (type & NQ) == POINTER || (type & NQ) == BOOL;
  asm_emit_number(f, const_int_bits(value, type), is_unsigned);
}

void asm_flush(FILE *f) {
  if (f) {
    while (complete_lines > 0) write_oldest(f);
    drain_out();
  }
  complete_lines = 0;
  asm_window.first = asm_window.current = asm_window.pos = 0;
  direct_line = false;
}

void asm_drop_last() {
  if (complete_lines == 0) return;
  complete_lines--;
  asm_window.current = ring_prev(asm_window.current);
  asm_window.pos = 0;
}

void asm_emit_inline(FILE *f, const char *text) {
  if (!emitting(f)) return;
  if (no_inline_peephole) {
    asm_flush(f);
    put_out(f, text);
    put_out(f, "\n", 1);
    drain_out();
    return;
  }
  put_text(f, text);
  put_char(f, '\n');
}
