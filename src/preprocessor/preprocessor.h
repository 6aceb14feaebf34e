// The integrated preprocessor: characters to tokens, macros, directives and
// conditional inclusion. The driver starts it once per input file; the
// parser's token layer (tokens.h) pulls the resulting tokens one at a time
// through next_token.
#pragma once

#include <cstdint>
#include <cstdio>

// Token kinds. The numbers are fixed: the parser and the token file refer to
// kinds by number.
enum TokenKind {
  TK_NONE = 0,      // white space
  TK_NEWLINE = 1,
  TK_COMMENT = 2,
  TK_NUMBER = 3,    // kinds 3 to 9 carry text
  TK_NAME = 4,
  TK_BUNCH = 5,     // one character that begins no token
  TK_PRAGMA = 6,    // text of a #pragma line
  TK_CONTEXT = 7,   // file-position marker
  TK_STRING = 8,    // quotes and L prefix included
  TK_CHAR = 9,      // quotes and L prefix included
  TK_SLASH = 10, TK_SLASH_EQ, TK_MINUS, TK_MINUS_MINUS, TK_MINUS_EQ, TK_ARROW,
  TK_PLUS, TK_PLUS_PLUS, TK_PLUS_EQ, TK_LT, TK_LE, TK_LSHIFT, TK_LSHIFT_EQ,
  TK_GT, TK_GE, TK_RSHIFT, TK_RSHIFT_EQ, TK_ASSIGN, TK_EQ, TK_TILDE, TK_NE,
  TK_AMP, TK_AND_AND, TK_AMP_EQ, TK_PIPE, TK_OR_OR, TK_PIPE_EQ, TK_PERCENT,
  TK_PERCENT_EQ, TK_STAR, TK_STAR_EQ, TK_CARET, TK_CARET_EQ, TK_NOT,
  TK_TILDE_EQ, TK_LBRACE, TK_RBRACE, TK_LBRACKET, TK_RBRACKET, TK_LPAREN,
  TK_RPAREN, TK_COMMA, TK_QUESTION, TK_SEMICOLON, TK_COLON, TK_DOT,
  TK_ELLIPSIS, TK_SHARP, TK_DSHARP,  // TK_DSHARP is 58
  TK_OPT_NONE = 59,  // optional white space inserted by macro expansion
  TK_OUCH = 60,      // never produced
  TK_DIG_LBRACKET = 61, TK_DIG_RBRACKET, TK_DIG_LBRACE, TK_DIG_RBRACE,
  TK_DIG_SHARP, TK_DIG_DSHARP,  // "<:" ":>" "<%" "%>" "%:" "%:%:"
  TK_MACRO_ARG = 69,  // parameter reference inside a stored macro body
};

// True for the kinds whose token carries text (3 to 9).
inline bool token_has_text(int kind) { return kind >= TK_NUMBER && kind <= TK_CHAR; }

// The fixed spelling of a kind as written by -E and debug traces; the kinds
// with text give their placeholder.
const char *token_spelling(int kind);

// One token as the parser receives it. `text` is set for the kinds 3 to 9 and
// belongs to the preprocessor until the next call of next_token.
struct Token {
  int kind = TK_NONE;
  int64_t line = 0;
  const char *text = nullptr;
};

// Bits of the preprocessor flag word given to pp_start_file.
enum : unsigned long {
  PP_WARN = 0x1,             // standard warnings
  PP_WARN_EXTRA = 0x2,       // additional warnings
  PP_COUNT_TRIGRAPHS = 0x4,
  PP_WARN_TRIGRAPHS = 0x8,   // message 293 for each trigraph replaced
  PP_UNKNOWN_ERROR = 0x20,   // unknown directives and rogue '#' are errors
  PP_ILLEGAL_ERROR = 0x40,   // a character beginning no token is an error
  PP_LINE_COMMENTS = 0x100,
  PP_NEWLINES = 0x200,       // deliver TK_NEWLINE tokens
  PP_ASSERTIONS = 0x800,
  PP_PRAGMAS = 0x1000,       // deliver #pragma lines as TK_PRAGMA tokens
  PP_C99 = 0x2000,           // variadic macros, __VA_ARGS__, _Pragma
  PP_UTF8 = 0x4000,
  PP_TRIGRAPHS = 0x8000,
  PP_TOKEN_MODE = 0x10000,
  PP_KEEP_LINE = 0x40000,    // keep a copy of the current line for messages
};

// Run-wide initialisation, once before the first input file.
void pp_init();

// Starts a translation unit on the open stream `in` (the driver keeps and
// closes it) named `name`, with the flag word `flags`. Resets all per-file
// state: macros, include directories, include stack, file records.
void pp_start_file(FILE *in, const char *name, unsigned long flags);

// Applies one command-line argument "-Dname", "-Dname=value" or "-Ipath".
void pp_apply_option(const char *arg);

// Defines a macro from "name" or "name=value" text, as given after -D; used
// for the predefined macros as well.
void define_option(const char *text);

// Adds a directory to the end of the include search list.
void add_include_dir(const char *dir);

// Makes the next token current: fills `tok` and returns 0, or returns
// non-zero at the end of the input (also after an error that ends it).
int next_token(Token *tok);

// The preprocessor's current file name (as changed by #include and #line).
const char *pp_file_name();

// A count that moves whenever the current file name may have changed (a file
// entered or left, #line, a unit started or ended), so that a caller keeping
// a copy of the name compares it only then.
unsigned long pp_file_changes();

// Ends the translation unit: closes included files, releases per-file state.
void pp_end_file();
