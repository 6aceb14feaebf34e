// The parser's token layer over the preprocessor: one current token, one
// push-back, skipping of pragma tokens (handed to do_pragma), the -E echo
// and the dependency line. The parser reads `token` and calls
// advance_token/skip; the driver calls tokens_start_file per input file.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "preprocessor/preprocessor.h"

// Index of a fixed table of words: the position of each word's first entry,
// so that a token is looked up once instead of compared with every entry.
// An open-addressed table at most a quarter full, so a miss (the usual
// case: most names are no such word) ends after a probe or two.
class WordIndex {
 public:
  template <class Entry, size_t N, class Name>
  WordIndex(const Entry (&table)[N], Name name) {
    size_t capacity = 16;
    while (capacity < 4 * N) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    for (size_t i = 0; i < N; i++) {
      std::string_view w = name(table[i]);
      size_t s = hash(w) & mask_;
      while (slots_[s].index >= 0 && slots_[s].word != w) s = (s + 1) & mask_;
      if (slots_[s].index < 0) slots_[s] = Slot{w, static_cast<int>(i)};
    }
  }
  int find(const char *word) const {  // -1 when absent
    std::string_view w(word);
    for (size_t s = hash(w) & mask_; slots_[s].index >= 0; s = (s + 1) & mask_)
      if (slots_[s].word == w) return slots_[s].index;
    return -1;
  }

 private:
  struct Slot {
    std::string_view word;
    int index = -1;
  };
  static size_t hash(std::string_view w) {
    size_t h = w.size();
    for (char c : w) h = h * 31 + static_cast<unsigned char>(c);
    return h;
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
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
