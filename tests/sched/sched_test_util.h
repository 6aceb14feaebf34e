// Helpers for the scheduler's unit tests: run text through the real main loop.
#pragma once

#include <cstdio>
#include <string>

#include "tarnsched.h"

// Schedules `input` as a whole file and returns what was written.
inline std::string schedule_text(const std::string &input, SchedRun *run_in = nullptr) {
  SchedRun local;
  SchedRun &run = run_in ? *run_in : local;
  std::FILE *in = std::tmpfile();
  std::FILE *out = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  schedule_file(run, in, out);
  std::string result;
  std::rewind(out);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) result.append(buf, n);
  std::fclose(in);
  std::fclose(out);
  return result;
}

// Joins lines, each given without its newline.
inline std::string lines(std::initializer_list<const char *> ls) {
  std::string s;
  for (const char *l : ls) s += std::string(l) + "\n";
  return s;
}
