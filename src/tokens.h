// The parser's token layer over the preprocessor: one current token, one
// push-back, skipping of pragma tokens (handed to do_pragma), the -E echo
// and the dependency line. The parser reads `token` and calls
// advance_token/skip; the driver calls tokens_start_file per input file.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "preprocessor/preprocessor.h"

// Index of a fixed table of words: the position of each word's first entry,
// so that a token is looked up once instead of compared with every entry.
class WordIndex {
 public:
  template <class Entry, size_t N, class Name>
  WordIndex(const Entry (&table)[N], Name name) {
    for (size_t i = 0; i < N; i++) index_.emplace(name(table[i]), static_cast<int>(i));
  }
  int find(const char *word) const {  // -1 when absent
    auto it = index_.find(word);
    return it == index_.end() ? -1 : it->second;
  }

 private:
  std::unordered_map<std::string_view, int> index_;
};

// The parser's current token. Its text stays valid until the next advance
// (use copy_token to keep it longer).
extern Token token;

// File name of the current token, taken from the preprocessor when it changes.
extern const char *token_file;

// Set when the input has ended; `token` is then a TK_NONE token.
extern bool end_of_input;

// Number of tokens fetched from the preprocessor in this translation unit.
extern long token_count;

// Starts the layer on a new translation unit: takes the file name, resets
// the end-of-input flag, counters, push-back and -E echo position, and
// fetches the first token.
void tokens_start_file();

// Makes the next token current (the pushed-back one first). Returns 0, or
// non-zero at the end of input. Advancing past the end of input while a
// declaration is being parsed ends the run through raus.
int advance_token();

// Pushes one token back: `tok` becomes current and the token that was
// current is delivered again by the next advance_token. A second push-back
// before that is an internal error.
void push_back_token(const Token &tok);

// Passes over white-space kinds and pragma tokens, handing each pragma's
// text to do_pragma, until a significant token (or the end) is current.
void skip();

// Copies a token; the text of the kinds 3 to 9 is duplicated (release it with
// free_token), the other kinds get no text.
void copy_token(Token *dst, const Token *src);
void free_token(Token *tok);

// True when `name` is a reserved word of C in the current dialect.
bool is_keyword(const char *name);

// The pragma handler: interprets the text of one #pragma line or _Pragma.
void do_pragma(const char *text);

// The dependency hook: offered every file the preprocessor includes, with
// whether the include was quoted.
void add_dependency(const char *path, bool quoted);
