// Output files: names derived from the input name, opening for writing with
// the one failure line, and the assembly (or token) file that a failed run
// must not leave behind.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "main.h"

namespace {

// Name `out` was opened under, for removal on failure: only a regular file
// (never a device such as /dev/null or a pipe named as the output).
std::string out_path;

}  // namespace

std::vector<char> output_name(const char *name, const char *ext) {
  std::vector<char> result(name, name + std::strlen(name));
  if (ext) {
    const char *dot = std::strrchr(name, '.');
    if (dot) result.resize(dot - name);
    result.push_back('.');
    result.insert(result.end(), ext, ext + std::strlen(ext));
  }
  result.push_back('\0');
  return result;
}

FILE *open_output(const char *name, const char *ext) {
  std::vector<char> path = output_name(name, ext);
  FILE *f = std::fopen(path.data(), "w");
  if (!f) std::fprintf(stderr, "Couldn't open <%s> for output!\n", path.data());
  return f;
}

bool open_main_output(const char *name, const char *ext) {
  out = open_output(name, ext);
  if (!out) return false;
  std::vector<char> path = output_name(name, ext);
  std::error_code ec;
  if (std::filesystem::is_regular_file(path.data(), ec))
    out_path = path.data();
  else
    out_path.clear();
  return true;
}

void discard_main_output() {
  if (out_path.empty()) return;
  std::remove(out_path.c_str());
  out_path.clear();
}
