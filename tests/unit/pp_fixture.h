// Runs the preprocessor over text and files in a scratch folder and
// collects the delivered tokens (as one string, separated by blanks) and
// the messages written to the error stream.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main.h"
#include "preprocessor/preprocessor.h"

namespace pptest {

// The compiler's flag word in C99 mode.
constexpr unsigned long C99_FLAGS = 0x5900F | 0x2100;

struct Result {
  std::string tokens;
  std::vector<Token> kinds;  // kind and line of each token (text not kept)
  std::string messages;
};

class Scratch {
 public:
  Scratch() {
    char tmpl[] = "/tmp/pp_unit_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~Scratch() { std::filesystem::remove_all(dir_); }
  std::string path(const std::string &name) const { return dir_ + "/" + name; }
  void write(const std::string &name, const std::string &text) const {
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    std::ofstream(path(name), std::ios::binary) << text;
  }
  // Preprocesses the file `name` of the folder; `options` are -D/-I arguments.
  Result run(const std::string &name, unsigned long flags = C99_FLAGS,
             const std::vector<std::string> &options = {}, bool capture = true) const {
    Result r;
    FILE *f = fopen(path(name).c_str(), "rb");
    max_errors = 0;  // the error limit would end the test binary
    if (capture) testing::internal::CaptureStderr();
    pp_init();
    pp_start_file(f, path(name).c_str(), flags);
    for (const std::string &o : options) pp_apply_option(o.c_str());
    Token t;
    while (!next_token(&t)) {
      if (!r.tokens.empty()) r.tokens += ' ';
      if (t.kind == TK_PRAGMA) r.tokens += "#pragma ";
      r.tokens += token_has_text(t.kind) ? t.text : token_spelling(t.kind);
      r.kinds.push_back(Token{t.kind, t.line, nullptr});
    }
    pp_end_file();
    if (capture) r.messages = testing::internal::GetCapturedStderr();
    fclose(f);
    return r;
  }

 private:
  std::string dir_;
};

// Preprocesses `text` as the file t.c.
inline Result preprocess(const std::string &text, unsigned long flags = C99_FLAGS,
                         const std::vector<std::string> &options = {}, bool capture = true) {
  Scratch s;
  s.write("t.c", text);
  return s.run("t.c", flags, options, capture);
}

// For death tests, which watch the error stream themselves.
inline void preprocess_uncaptured(const std::string &text) { preprocess(text, C99_FLAGS, {}, false); }

}  // namespace pptest
