// The parser's token layer: keeps the current token and one pushed-back
// token over next_token, echoes tokens for -E, traces them under debug bit
// 2, passes pragma tokens to do_pragma in skip, and writes the dependency
// line for included files.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "main.h"
#include "tokens.h"

Token token;
const char *token_file = "";
bool end_of_input = false;
long token_count = 0;

namespace {

constexpr long ECHO_MAX_BLANK_LINES = 1000;  // larger gaps get a #line marker

// Owned texts of the current and the pushed-back token when they do not come
// straight from the preprocessor.
struct Held {
  Token tok;
  std::string text;
};

std::string current_file;  // storage of token_file
unsigned long file_changes_seen = ~0ul;  // pp_file_changes() when current_file was taken
std::string current_text;
Held pushed;
bool has_pushed = false;

// The -E echo position.
std::string echo_file;
bool echo_started = false;
long echo_line = 0;

// Names already written to the dependency line in this run.
std::unordered_set<std::string> written_dependencies;  // each path is written once

const char *display_text(const Token &t) {
  if (token_has_text(t.kind)) return t.text ? t.text : "";
  return token_spelling(t.kind);
}

void echo_line_marker(const Token &t) {
  fprintf(pp_out, "\n#line %d \"%s\"\n", (int)t.line, token_file);
  echo_file = token_file;
  echo_line = t.line;
  echo_started = true;
}

void echo_token(const Token &t) {
  if (!pp_out) return;
  if (!echo_started || echo_file != token_file || t.line - echo_line > ECHO_MAX_BLANK_LINES) {
    echo_line_marker(t);
  } else {
    for (; echo_line < t.line; echo_line++) fputc('\n', pp_out);
  }
  if (t.kind == TK_PRAGMA) fputs("#pragma", pp_out);
  fprintf(pp_out, " %s", display_text(t));
}

void take_file_name() {
  if (pp_file_changes() == file_changes_seen) return;
  file_changes_seen = pp_file_changes();
  const char *name = pp_file_name();
  if (current_file == name) return;
  current_file = name;
  token_file = current_file.c_str();
  input_pos.parse_file = token_file;
}

void make_current(const Token &t) {
  token = t;
  input_pos.token_line = (long)t.line;
}

}  // namespace

void tokens_start_file() {
  end_of_input = false;
  token_count = 0;
  has_pushed = false;
  echo_started = false;
  current_file.clear();
  file_changes_seen = ~0ul;
  take_file_name();
  advance_token();
}

int advance_token() {
  if (has_pushed) {
    has_pushed = false;
    current_text.swap(pushed.text);
    Token t = pushed.tok;
    if (token_has_text(t.kind)) t.text = current_text.c_str();
    make_current(t);
    return 0;
  }
  Token t;
  if (end_of_input || next_token(&t)) {
    end_of_input = true;
    input_pos.at_eof = true;
    make_current(Token{});
    if (!between_declarations) raus();
    return 1;
  }
  token_count++;
  take_file_name();
  if (debug_flags & 2) printf("current token (type %d): %s\n", t.kind, display_text(t));
  echo_token(t);
  make_current(t);
  return 0;
}

void push_back_token(const Token &tok) {
  if (has_pushed) ierror("main");
  pushed.tok = token;
  pushed.text = token_has_text(token.kind) && token.text ? token.text : "";
  has_pushed = true;
  std::string text = token_has_text(tok.kind) && tok.text ? tok.text : "";
  current_text.swap(text);
  Token t = tok;
  t.text = token_has_text(tok.kind) ? current_text.c_str() : nullptr;
  make_current(t);
}

namespace {

// Out of line, so that skip's usual pass (a significant token) needs no frame.
[[gnu::noinline]] void pragma_token() {
  std::string text = token.text ? token.text : "";
  do_pragma(text.c_str());
}

}  // namespace

void skip() {
  while (!end_of_input) {
    int k = token.kind;
    if (k == TK_PRAGMA) {
      pragma_token();
    } else if (k != TK_NONE && k != TK_NEWLINE && k != TK_COMMENT && k != TK_OPT_NONE) {
      return;
    }
    advance_token();
  }
}

void copy_token(Token *dst, const Token *src) {
  dst->kind = src->kind;
  dst->line = src->line;
  dst->text = nullptr;
  if (!token_has_text(src->kind) || !src->text) return;
  char *p = strdup(src->text);
  if (!p) report(12);
  dst->text = p;
}

void free_token(Token *tok) {
  free(const_cast<char *>(tok->text));
  tok->text = nullptr;
}

bool is_keyword(const char *name) {
  static const char *const c89[] = {
      "auto",   "break",  "case",    "char",   "const",    "continue", "default",  "do",
      "double", "else",   "enum",    "extern", "float",    "for",      "goto",     "if",
      "int",    "long",   "register", "return", "short",   "signed",   "sizeof",   "static",
      "struct", "switch", "typedef", "union",  "unsigned", "void",     "volatile", "while"};
  static const char *const c99_words[] = {"inline", "restrict", "_Bool", "_Complex", "_Imaginary"};
  static const WordIndex c89_index(c89, [](const char *w) { return w; });
  static const WordIndex c99_index(c99_words, [](const char *w) { return w; });
  if (c89_index.find(name) >= 0) return true;
  return c99 && c99_index.find(name) >= 0;
}

void add_dependency(const char *path, bool quoted) {
  if (!deps_out || !*path || !(quoted || deps_for_libs)) return;
  if (!written_dependencies.emplace(path).second) return;
  fprintf(deps_out, " %s", path);
}
