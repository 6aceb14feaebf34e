// Parses C text through the real preprocessor and token layer into a fresh
// file scope, collecting the message numbers written to the error stream.
// The scope stays alive (for inspecting Vars and types) until the Unit is
// destroyed. An '@' in the text ends the declarations: what follows is
// parsed as one expression and type-checked (see Unit::expr).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "declaration.h"
#include "main.h"
#include "parse_expr.h"
#include "preprocessor/preprocessor.h"
#include "tokens.h"
#include "type_expr.h"

namespace fronttest {

constexpr unsigned long C99_FLAGS = 0x5900F | 0x2100;

// Dialect switches of one case; the defaults are the compiler's.
struct Dialect {
  bool c99 = true, c11 = false, ansi = false, unsigned_char = false, opencl = false;
  bool fp_associative = false, mask_opt = false;
  int block_levels = 0;  // levels entered above file scope before parsing
};

// Numbers of the "error N in ..." / "warning N: ..." lines of `err`.
inline std::vector<int> message_numbers(const std::string &err) {
  std::vector<int> out;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(start, end - start);
    start = end + 1;
    for (const char *cls : {"error ", "warning "}) {
      if (line.rfind(cls, 0) != 0) continue;
      size_t i = strlen(cls), j = i;
      while (j < line.size() && isdigit((unsigned char)line[j])) j++;
      if (j > i && j < line.size() && (line[j] == ' ' || line[j] == ':'))
        out.push_back(std::stoi(line.substr(i, j - i)));
    }
  }
  return out;
}

inline std::string type_text(const Type *t) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  print_type(f, t);
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}

class Unit {
 public:
  explicit Unit(const std::string &text, Dialect d = {}) : saved_(save()) {
    EXPECT_EQ(nesting_level, -1) << "one Unit at a time";
    apply(d);
    char tmpl[] = "/tmp/front_unit_XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::string path = dir_ + "/t.c";
    std::ofstream(path) << text << "\n";
    file_ = fopen(path.c_str(), "r");
    errors = 0;
    max_errors = 0;
    testing::internal::CaptureStderr();
    pp_init();
    pp_start_file(file_, path.c_str(), d.c99 ? C99_FLAGS : 0x5900F);
    tokens_start_file();
    front_start_unit();
    enter_block();
    for (int i = 0; i < d.block_levels; i++) enter_block();
    skip();
    while (!at_end() && !(tk() == TK_BUNCH && std::string(tk_text()) == "@")) var_declaration();
    if (!at_end()) {
      advance();
      node_ = expression();
      checked_ = type_expression(node_, nullptr);
    }
    err = testing::internal::GetCapturedStderr();
    msgs = message_numbers(err);
  }
  ~Unit() {
    free_expression(node_);
    reset_scopes();
    pp_end_file();
    fclose(file_);
    std::filesystem::remove_all(dir_);
    restore(saved_);
  }
  Var *var(const char *name) const { return find_var(name, 0); }
  std::string type_of(const char *name) const {
    Var *v = var(name);
    return v ? type_text(v->type) : "(none)";
  }
  // The checked expression after '@', or none when checking failed.
  ExprNode *expr() const { return checked_ ? node_ : nullptr; }

  std::string err;
  std::vector<int> msgs;

 private:
  struct Saved {
    bool c99, c11, ansi, unsigned_char, opencl, fp_associative, mask_opt;
    long max_errors;
  };
  static Saved save() {
    return {c99, c11, ansi, unsigned_char, opencl, fp_associative, mask_opt, max_errors};
  }
  static void apply(const Dialect &d) {
    c99 = d.c99;
    c11 = d.c11;
    ansi = d.ansi;
    unsigned_char = d.unsigned_char;
    opencl = d.opencl;
    fp_associative = d.fp_associative;
    mask_opt = d.mask_opt;
  }
  static void restore(const Saved &s) {
    c99 = s.c99;
    c11 = s.c11;
    ansi = s.ansi;
    unsigned_char = s.unsigned_char;
    opencl = s.opencl;
    fp_associative = s.fp_associative;
    mask_opt = s.mask_opt;
    max_errors = s.max_errors;
    errors = 0;
  }
  Saved saved_;
  std::string dir_;
  FILE *file_ = nullptr;
  ExprNode *node_ = nullptr;
  bool checked_ = false;
};

// Value of an integer constant node (or a sentinel when it is none).
inline int64_t int_value(const ExprNode *n) {
  int64_t v = -999999;
  if (!integer_constant(n, v)) return -999999;
  return v;
}

}  // namespace fronttest
