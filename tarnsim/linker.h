// Linker and pass 2 of the assembler: chooses the library units a program
// needs, lays the section pieces out in main memory and the two local
// RAMs, resolves symbols and encodes every statement into bytes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "program.h"

namespace tarnsim {

struct LinkOptions {
    Core core = Core::Gpu;
    uint32_t main_base = 0x4000;    // first address of .text
    uint32_t main_size = 0x200000;  // bytes of main DRAM (2 MB as on the console)
    std::string entry = "__start";
};

// Returns false (with messages in diag) when the program cannot be built.
bool link(std::vector<Unit> &units, const LinkOptions &opts, Image &image, Diagnostics &diag);

// Writes the raw bytes of each region to path (main memory) and path.gpu /
// path.dsp (local RAM contents, when used), and the symbol map to map_path.
bool write_image(const Image &image, const std::string &path, const std::string &map_path,
                 std::ostream &err);

} // namespace tarnsim
