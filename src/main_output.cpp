// Output files: names derived from the input name, opening for writing with
// the one failure line, and the assembly (or token) file that a failed run
// must not leave behind (only a regular file: a device or pipe named as the
// output, such as /dev/null, is never removed).
#include <cstring>
#include <filesystem>
#include <string>

#include "main.h"
#include "tarn.h"

namespace {

std::string out_path;  // regular file `out` was opened as, for removal on failure

bool regular_file(const std::string &path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec));
}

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
  // Large writes: the assembly is many times the size of the source.
  static char buffer[1 << 20];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  asm_gather_output(out);
  std::vector<char> path = output_name(name, ext);
  out_path = regular_file(path.data()) ? path.data() : "";
  return true;
}

void discard_main_output() {
  if (out_path.empty()) return;
  if (regular_file(out_path)) std::remove(out_path.c_str());
  out_path.clear();
}
