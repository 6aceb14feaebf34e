// Character layer and tokenizer.
//
// Characters: CR, LF and CR LF end a line; trigraphs are replaced (flag
// PP_TRIGRAPHS); a backslash before a line end splices the lines. Each
// logical character carries the line it was read on, so look-ahead never
// disturbs token line numbers.
// Tokens: maximal munch over the kinds of preprocessor.h. White space and
// comments come back as TK_NONE/TK_COMMENT, line ends as TK_NEWLINE, the end
// of the source as TK_END_OF_FILE. A lexical error is reported and ends the
// source: from then on only TK_END_OF_FILE is returned.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "preprocessor/pp_state.h"

namespace {

constexpr size_t STREAM_CHUNK = 8192;

void lex_message(SourceFile &f, bool error, int64_t line, const char *text, int arg = 0) {
  if (f.quiet) return;
  if (error)
    pp_error(line, text, arg);
  else
    pp_warning(line, text, arg);
}

int next_byte(SourceFile &f) {
  if (f.pos < f.fill) return (unsigned char)f.buf[f.pos++];
  if (!f.stream) return EOF;
  f.buf.resize(STREAM_CHUNK);
  f.fill = fread(f.buf.data(), 1, STREAM_CHUNK, f.stream);
  f.pos = 0;
  if (f.fill == 0) return EOF;
  return (unsigned char)f.buf[f.pos++];
}

// A physical character with CR and CR LF folded into LF.
int physical_char(SourceFile &f) {
  int c = next_byte(f);
  if (c != '\r') return c;
  int d = next_byte(f);
  if (d != '\n' && d != EOF) f.pos--;  // the byte is still in the buffer
  return '\n';
}

int raw_peek(SourceFile &f, int k) {
  while (f.nraw <= k) f.raw_ahead[f.nraw++] = physical_char(f);
  return f.raw_ahead[k];
}

int raw_get(SourceFile &f) {
  if (f.nraw == 0) return physical_char(f);
  int c = f.raw_ahead[0];
  f.nraw--;
  memmove(f.raw_ahead, f.raw_ahead + 1, f.nraw * sizeof(int));
  return c;
}

int trigraph_value(int c) {
  switch (c) {
    case '=': return '#';
    case '/': return '\\';
    case '\'': return '^';
    case '(': return '[';
    case ')': return ']';
    case '!': return '|';
    case '<': return '{';
    case '>': return '}';
    case '-': return '~';
  }
  return 0;
}

int trigraph_char(SourceFile &f) {
  int c = raw_get(f);
  if (c != '?' || !(f.flags & PP_TRIGRAPHS) || raw_peek(f, 0) != '?') return c;
  int third = raw_peek(f, 1);
  int r = trigraph_value(third);
  if (!r) return c;
  raw_get(f);
  raw_get(f);
  if (f.flags & PP_COUNT_TRIGRAPHS) f.trigraphs++;
  if (f.flags & PP_WARN_TRIGRAPHS) lex_message(f, false, f.phys_line, ppmsg::TRIGRAPH, third);
  return r;
}

// Makes the rest of the current physical line readable in the buffer
// (bounded: a longer line is cut in the message copy anyway).
void buffer_rest_of_line(SourceFile &f) {
  while (f.stream && f.buf.find('\n', f.pos) >= f.fill && f.fill - f.pos < SourceFile::LINE_COPY) {
    f.buf.erase(0, f.pos);
    f.fill -= f.pos;
    f.pos = 0;
    f.buf.resize(f.fill + STREAM_CHUNK);
    size_t n = fread(f.buf.data() + f.fill, 1, STREAM_CHUNK, f.stream);
    f.fill += n;
    f.buf.resize(f.fill);
    if (n == 0) break;
  }
}

// At the first character of a line the whole line is copied for messages
// (so that the echo shows what follows the token too); the characters read
// of it are counted for the token columns.
void keep_line_copy(SourceFile &f, int c) {
  if (!(f.flags & PP_KEEP_LINE)) return;
  if (f.line_closed) {
    f.line_closed = false;
    f.line_len = 0;
    buffer_rest_of_line(f);
    int n = 0;
    auto add = [&](int ch) {
      if (ch == '\n' || ch == EOF) return false;
      if (ch != '\r') f.line_copy[n++] = (char)ch;
      return n < SourceFile::LINE_COPY - 1;  // the rest of a longer line is cut
    };
    if (add(c)) {
      bool open = true;
      for (int i = 0; open && i < f.nraw; i++) open = add(f.raw_ahead[i]);
      const char *b = f.buf.data();
      const void *nl = open ? memchr(b + f.pos, '\n', f.fill - f.pos) : nullptr;
      size_t stop = nl ? static_cast<const char *>(nl) - b : f.fill;
      if (open && !memchr(b + f.pos, '\r', stop - f.pos)) {  // the usual line: one copy
        size_t k = std::min(stop - f.pos, static_cast<size_t>(SourceFile::LINE_COPY - 1 - n));
        memcpy(f.line_copy + n, b + f.pos, k);
        n += (int)k;
        open = false;
      }
      for (size_t i = f.pos; open && i < f.fill; i++) open = add((unsigned char)b[i]);
    }
    f.line_copy[n] = 0;
  }
  if (c == '\n' || c == EOF)
    f.line_closed = true;
  else
    f.line_len++;
}

LChar logical_char(SourceFile &f) {
  int c;
  for (;;) {
    c = trigraph_char(f);
    if (c != '\\' || raw_peek(f, 0) != '\n') break;
    raw_get(f);
    f.phys_line++;
  }
  LChar r{c, f.phys_line};
  if (c == '\n') f.phys_line++;
  keep_line_copy(f, c);
  return r;
}

// Letters and digits of the "C" locale, the only one the compiler runs in.
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ident_start(int c) { return is_letter(c) || c == '_'; }
bool is_ident_char(int c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

// The fast path of the character layer: true when the bytes at the read
// position are logical characters by themselves, as long as they are none of
// line end, CR, backslash (splice) and '?' (trigraph): nothing is read
// ahead and the current line's message copy has been taken.
[[gnu::always_inline]] inline bool plain_position(const SourceFile &f) {
  return (f.nahead | f.nraw) == 0 && !(f.line_closed && (f.flags & PP_KEEP_LINE));
}

[[gnu::always_inline]] inline bool plain_byte(int c) { return c != '\n' && c != '\r' && c != '\\' && c != '?'; }

// The next byte when it is a plain logical character by itself; -1 when the
// character layer must be asked.
[[gnu::always_inline]] inline int plain_next(const SourceFile &f) {
  if (!plain_position(f) || f.pos >= f.fill) return -1;
  int c = (unsigned char)f.buf[f.pos];
  return plain_byte(c) ? c : -1;
}

// Consumes `n` plain bytes.
[[gnu::always_inline]] inline void take_plain(SourceFile &f, size_t n) {
  f.pos += n;
  if (f.flags & PP_KEEP_LINE) f.line_len += (int)n;
}

}  // namespace

LChar lex_peek_char(SourceFile &f, int k) {
  if (k == 0) {
    int c = plain_next(f);
    if (c >= 0) return LChar{c, f.phys_line};
  }
  while (f.nahead <= k) f.ahead[f.nahead++] = logical_char(f);
  return f.ahead[k];
}

LChar lex_get_char(SourceFile &f) {
  int plain = plain_next(f);
  if (plain >= 0) {
    take_plain(f, 1);
    return LChar{plain, f.phys_line};
  }
  if (f.nahead == 0) return logical_char(f);
  LChar c = f.ahead[0];
  f.nahead--;
  memmove(f.ahead, f.ahead + 1, f.nahead * sizeof(LChar));
  return c;
}

int64_t lex_line(SourceFile &f) { return f.nahead ? f.ahead[0].line : f.phys_line; }

// The next line read gets number `line`.
void lex_set_line(SourceFile &f, int64_t line) {
  int64_t delta = line - lex_line(f);
  for (int i = 0; i < f.nahead; i++) f.ahead[i].line += delta;
  f.phys_line += delta;
}

void source_open_text(SourceFile &f, std::string text, unsigned long flags) {
  f.buf = std::move(text);
  f.fill = f.buf.size();
  f.flags = flags;
}

void source_open_stream(SourceFile &f, FILE *in, unsigned long flags) {
  f.stream = in;
  f.flags = flags;
}

namespace {

int peekc(SourceFile &f, int k = 0) {
  if (k == 0) {
    int c = plain_next(f);
    if (c >= 0) return c;
  }
  return lex_peek_char(f, k).c;
}

int getc_(SourceFile &f) {
  int c = plain_next(f);
  if (c < 0) return lex_get_char(f).c;
  take_plain(f, 1);
  return c;
}

// The source ends after a lexical error.
int lex_fail(SourceFile &f) {
  f.lex_error = true;
  return TK_END_OF_FILE;
}

bool take(SourceFile &f, int c) {
  if (peekc(f) != c) return false;
  getc_(f);
  return true;
}

// Appends the run of plain bytes at the read position for which `in_run`
// holds to `text` (or drops it when `text` is null), in one step.
template <class Pred>
void take_run(SourceFile &f, std::string *text, Pred in_run) {
  if (!plain_position(f)) return;
  size_t p = f.pos;
  while (p < f.fill && in_run((unsigned char)f.buf[p])) p++;
  if (text) text->append(f.buf, f.pos, p - f.pos);
  take_plain(f, p - f.pos);
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

int lex_space(SourceFile &f) {
  take_run(f, nullptr, is_blank);
  for (int c = peekc(f); c == ' ' || c == '\t' || c == '\v' || c == '\f'; c = peekc(f)) getc_(f);
  return TK_NONE;
}

int lex_block_comment(SourceFile &f, int64_t line) {
  getc_(f);  // the '*'
  for (;;) {
    int c = getc_(f);
    if (c == EOF) {
      lex_message(f, false, line, ppmsg::TRUNCATED_COMMENT);
      return lex_fail(f);
    }
    if (c == '*' && peekc(f) == '/') {
      getc_(f);
      return TK_COMMENT;
    }
  }
}

int lex_line_comment(SourceFile &f, int64_t line) {
  for (;;) {
    int c = peekc(f);
    if (c == '\n') return TK_COMMENT;
    if (c == EOF) {
      lex_message(f, false, line, ppmsg::UNTERMINATED_LINE_COMMENT);
      return TK_COMMENT;
    }
    getc_(f);
  }
}

// A string or character constant; the opening quote is already in t.text.
int lex_quoted(SourceFile &f, PPToken &t, int quote) {
  for (;;) {
    int c = peekc(f);
    if (c == '\n' || c == EOF) {
      if (f.lenient) return quote == '"' ? TK_STRING : TK_CHAR;
      bool eol = c == '\n';
      lex_message(f, true, lex_line(f), eol ? ppmsg::UNFINISHED_STRING : ppmsg::TRUNCATED_TOKEN);
      return lex_fail(f);
    }
    t.text += (char)getc_(f);
    if (c == quote) return quote == '"' ? TK_STRING : TK_CHAR;
    if (c == '\\' && peekc(f) != '\n' && peekc(f) != EOF) t.text += (char)getc_(f);
  }
}

// Writes \U0000xxxx as \uxxxx and hexadecimal digits in lower case, so that
// equal names compare equal. Returns false for a UCN with missing digits.
bool normalise_ucns(std::string &s) {
  std::string out;
  bool ok = true;
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i++];
      continue;
    }
    size_t want = s[i + 1] == 'u' ? 4 : 8, n = 0;
    while (n < want && i + 2 + n < s.size() && isxdigit((unsigned char)s[i + 2 + n])) n++;
    if (n < want) {
      ok = false;
      out.append(s, i, 2 + n);
      i += 2 + n;
      continue;
    }
    std::string digits = s.substr(i + 2, want);
    for (char &d : digits) d = (char)tolower((unsigned char)d);
    if (want == 8 && digits.compare(0, 4, "0000") == 0) digits.erase(0, 4);
    out += digits.size() == 4 ? "\\u" : "\\U";
    out += digits;
    i += 2 + want;
  }
  s = std::move(out);
  return ok;
}

bool ucn_follows(SourceFile &f) {
  if (peekc(f) != '\\') return false;
  int c = peekc(f, 1);
  return c == 'u' || c == 'U';
}

int lex_identifier(SourceFile &f, PPToken &t) {
  bool ucn = t.text[0] == '\\';
  for (;;) {
    take_run(f, &t.text, is_ident_char);
    if (is_ident_char(peekc(f))) {
      t.text += (char)getc_(f);
    } else if (ucn_follows(f)) {
      t.text += (char)getc_(f);
      t.text += (char)getc_(f);
      ucn = true;
    } else {
      break;
    }
  }
  if (ucn && !normalise_ucns(t.text) && (f.flags & PP_WARN) && !f.quiet)
    pp_warning(t.line, ppmsg::MALFORMED_UCN, t.text.c_str());
  return TK_NAME;
}

int lex_number(SourceFile &f, PPToken &t) {
  for (;;) {
    take_run(f, &t.text, [](int c) { return is_ident_char(c) || c == '.'; });
    int c = peekc(f);
    char prev = t.text.back();
    bool sign = (c == '+' || c == '-') && strchr("eEpP", prev);
    if (!is_ident_char(c) && c != '.' && !sign) return TK_NUMBER;
    t.text += (char)getc_(f);
  }
}

// Operators and punctuators; `c` has been read.
int lex_punctuator(SourceFile &f, int c) {
  switch (c) {
    case '/': return take(f, '=') ? TK_SLASH_EQ : TK_SLASH;
    case '-':
      if (take(f, '-')) return TK_MINUS_MINUS;
      if (take(f, '=')) return TK_MINUS_EQ;
      return take(f, '>') ? TK_ARROW : TK_MINUS;
    case '+':
      if (take(f, '+')) return TK_PLUS_PLUS;
      return take(f, '=') ? TK_PLUS_EQ : TK_PLUS;
    case '<':
      if (take(f, '<')) return take(f, '=') ? TK_LSHIFT_EQ : TK_LSHIFT;
      if (take(f, '=')) return TK_LE;
      if (take(f, ':')) return TK_DIG_LBRACKET;
      return take(f, '%') ? TK_DIG_LBRACE : TK_LT;
    case '>':
      if (take(f, '>')) return take(f, '=') ? TK_RSHIFT_EQ : TK_RSHIFT;
      return take(f, '=') ? TK_GE : TK_GT;
    case '=': return take(f, '=') ? TK_EQ : TK_ASSIGN;
    case '~': return TK_TILDE;
    case '!': return take(f, '=') ? TK_NE : TK_NOT;
    case '&':
      if (take(f, '&')) return TK_AND_AND;
      return take(f, '=') ? TK_AMP_EQ : TK_AMP;
    case '|':
      if (take(f, '|')) return TK_OR_OR;
      return take(f, '=') ? TK_PIPE_EQ : TK_PIPE;
    case '%':
      if (take(f, '=')) return TK_PERCENT_EQ;
      if (take(f, '>')) return TK_DIG_RBRACE;
      if (!take(f, ':')) return TK_PERCENT;
      if (peekc(f) == '%' && peekc(f, 1) == ':') {
        getc_(f);
        getc_(f);
        return TK_DIG_DSHARP;
      }
      return TK_DIG_SHARP;
    case '*': return take(f, '=') ? TK_STAR_EQ : TK_STAR;
    case '^': return take(f, '=') ? TK_CARET_EQ : TK_CARET;
    case '{': return TK_LBRACE;
    case '}': return TK_RBRACE;
    case '[': return TK_LBRACKET;
    case ']': return TK_RBRACKET;
    case '(': return TK_LPAREN;
    case ')': return TK_RPAREN;
    case ',': return TK_COMMA;
    case '?': return TK_QUESTION;
    case ';': return TK_SEMICOLON;
    case ':': return take(f, '>') ? TK_DIG_RBRACKET : TK_COLON;
    case '.':
      if (peekc(f) == '.' && peekc(f, 1) == '.') {
        getc_(f);
        getc_(f);
        return TK_ELLIPSIS;
      }
      return TK_DOT;
    case '#': return take(f, '#') ? TK_DSHARP : TK_SHARP;
  }
  return TK_NONE;
}

int lex_other(SourceFile &f, PPToken &t, int c) {
  int k = lex_punctuator(f, c);
  if (k != TK_NONE) return k;
  if ((f.flags & PP_ILLEGAL_ERROR) && c != '\\') {
    lex_message(f, true, t.line, ppmsg::ILLEGAL_CHAR, c);
    return lex_fail(f);
  }
  t.text = (char)c;
  return TK_BUNCH;
}

int lex_dispatch(SourceFile &f, PPToken &t) {
  int c = plain_next(f);
  if (c >= 0) {
    take_plain(f, 1);
    t.line = f.phys_line;
  } else {
    LChar lc = lex_get_char(f);
    c = lc.c;
    t.line = lc.line;
  }
  if (c == EOF) return TK_END_OF_FILE;
  if (c == '\n') return TK_NEWLINE;
  if (c == ' ' || c == '\t' || c == '\v' || c == '\f') return lex_space(f);
  if (c == '/' && peekc(f) == '*') return lex_block_comment(f, t.line);
  if (c == '/' && peekc(f) == '/' && (f.flags & PP_LINE_COMMENTS)) return lex_line_comment(f, t.line);
  if (c == 'L' && (peekc(f) == '"' || peekc(f) == '\'')) {
    int q = getc_(f);
    t.text.assign(1, 'L');
    t.text += (char)q;
    return lex_quoted(f, t, q);
  }
  if (c == '"' || c == '\'') {
    t.text = (char)c;
    return lex_quoted(f, t, c);
  }
  if (is_ident_start(c) || (c == '\\' && (peekc(f) == 'u' || peekc(f) == 'U'))) {
    t.text = (char)c;
    if (c == '\\') t.text += (char)getc_(f);
    return lex_identifier(f, t);
  }
  if (isdigit(c) || (c == '.' && isdigit(peekc(f)))) {
    t.text = (char)c;
    return lex_number(f, t);
  }
  return lex_other(f, t, c);
}

}  // namespace

int lex(SourceFile &f, PPToken &t) {
  t.text.clear();
  t.space = false;
  t.noexpand = false;
  if (f.lex_error) {
    t.line = lex_line(f);
    return t.kind = TK_END_OF_FILE;
  }
  f.token_column = f.line_len > f.nahead ? f.line_len - f.nahead : 0;
  return t.kind = lex_dispatch(f, t);
}

bool lex_skip_blanks(SourceFile &f) {
  if (f.lex_error || plain_next(f) < 0 || !is_blank(plain_next(f))) return false;
  take_run(f, nullptr, is_blank);
  return true;
}

// The spelling of a token as it appears in source.
std::string token_text(const PPToken &t) {
  if (token_has_text(t.kind)) return t.text;
  if (t.kind == TK_PLACEMARKER || t.kind >= TK_END_OF_FILE) return "";
  return token_spelling(t.kind);
}

// Lexes `text` quietly; true when it is exactly one token (the result of ##).
bool relex_single(const std::string &text, unsigned long flags, PPToken &out) {
  SourceFile f;
  source_open_text(f, text, flags & ~(PP_TRIGRAPHS | PP_KEEP_LINE | PP_ILLEGAL_ERROR));
  f.quiet = true;
  int k = lex(f, out);
  if (k == TK_END_OF_FILE || k == TK_NONE || k == TK_COMMENT || k == TK_NEWLINE || f.lex_error)
    return false;
  PPToken rest;
  return lex(f, rest) == TK_END_OF_FILE && !f.lex_error;
}
