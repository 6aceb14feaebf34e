// The records between the stages: the assembler turns each source file
// into a Unit of section pieces holding sized statements (pass 1), the
// linker places the pieces and encodes them into an Image (pass 2), the
// simulator runs the Image.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "isa.h"

namespace tarnsim {

// Collects error messages as "file:line: error: text".
// Messages come out grouped by file (in the order files were first
// named) and by line, whatever stage found them.
class Diagnostics {
public:
    void error(const std::string &file, int line, const std::string &text);
    void error(const std::string &text);
    bool failed() const { return !entries_.empty(); }
    std::vector<std::string> messages() const;

private:
    struct Entry {
        int file_rank;
        int line;
        std::string text;
    };
    std::vector<std::string> files_;
    std::vector<Entry> entries_;
};

// One sized thing in a section: an instruction, a data list or padding.
struct Stmt {
    enum class Kind { Insn, Data, Fill };
    Kind kind = Kind::Fill;
    int line = 0;
    uint32_t offset = 0; // within the piece
    uint32_t size = 0;

    // Insn: opcode and fields; expr is the immediate, index or jr target.
    const Mnemonic *mn = nullptr;
    int opcode = 0;
    int field1 = 0, field2 = 0;
    std::string expr;       // empty when the instruction has no expression
    bool indexed_const = false; // (r14+n)/(r15+n): expr is the long-word index

    // Data: element width 1, 2 or 4 and one expression per element.
    int width = 0;
    std::vector<std::string> items;

    // Fill: the pattern repeated over size bytes (a 16-bit word when
    // fill_word is set, else a byte).
    uint16_t fill = 0;
    bool fill_word = false;
};

// Which memory a section goes to.
enum class Region { Main, GpuLocal, DspLocal };

// The part of one section contributed by one file.
struct Piece {
    std::string section;
    Region region = Region::Main;
    int first_line = 0;
    std::vector<Stmt> stmts;
    uint32_t size = 0;
    uint32_t align = 2;
    bool has_code = false;
    uint32_t base = 0; // set by the linker
};

struct SymbolDef {
    int piece = -1;
    uint32_t offset = 0;
    int line = 0;
};

// One assembled source file.
struct Unit {
    std::string path;
    bool library = false;   // included only when it defines something needed
    bool included = true;
    std::vector<Piece> pieces;
    std::map<std::string, SymbolDef> labels;
    std::set<std::string> exported;      // .global/.needs names
    std::set<std::string> needs;         // .needs names: pull in their library file
    std::set<std::string> referenced;    // every symbol mentioned in an expression
    std::vector<std::string> function_labels; // labels that start functions, in order
};

// The laid-out program: memory contents and symbols.
struct Segment {
    uint32_t base = 0;
    std::vector<uint8_t> bytes;
    Region region = Region::Main;
    bool zero = false; // .bss: not part of the raw image
};

struct Symbol {
    std::string name;
    uint32_t address = 0;
    bool global = false;
    bool function = false;
    std::string unit;
};

struct Image {
    std::vector<Segment> segments;
    std::vector<Symbol> symbols; // sorted by address, then name
    uint32_t entry = 0;
    uint32_t main_end = 0;       // end of the used part of main memory
};

// Memory map constants of the two cores.
constexpr uint32_t GPU_RAM_BASE = 0xF03000, GPU_RAM_SIZE = 0x1000;
constexpr uint32_t DSP_RAM_BASE = 0xF1B000, DSP_RAM_SIZE = 0x2000;
constexpr uint32_t GPU_REGS = 0xF02100, DSP_REGS = 0xF1A100;
constexpr uint32_t HOST_PORT = 0xFFFF00;

} // namespace tarnsim
