// Pass 1 of the assembler: reads one source file into a Unit.
#pragma once

#include <istream>
#include <string>

#include "program.h"

namespace tarnsim {

// Reads the text; every statement gets its offset and size, labels their
// positions. Errors go to diag as path:line. core is the run's core, used
// to check core-specific mnemonics outside the local-memory sections.
Unit assemble(std::istream &in, const std::string &path, Core core, Diagnostics &diag);

// Region a section name belongs to (".gpu..." and ".dsp..." are local RAM).
Region region_of_section(const std::string &name);

} // namespace tarnsim
