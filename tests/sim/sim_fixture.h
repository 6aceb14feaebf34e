// Test fixture: assembles source texts, links them and runs the result on
// a Machine, so a test states a program and its expected state.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assembler.h"
#include "linker.h"
#include "machine.h"

namespace tarnsim::test {

struct Source {
    std::string path;
    std::string text;
    bool library = false;
};

class Sim {
public:
    explicit Sim(Core core = Core::Gpu, Settings settings = Settings{}) : settings_(settings) {
        settings_.core = core;
        link_.core = core;
        link_.entry = "start";
    }

    // Assembles and links; false with messages() when that fails.
    bool build(const std::vector<Source> &sources) {
        diag_ = Diagnostics{};
        std::vector<Unit> units;
        for (const Source &s : sources) {
            std::istringstream in(s.text);
            units.push_back(assemble(in, s.path, link_.core, diag_));
            units.back().library = s.library;
        }
        image_ = Image{};
        link(units, link_, image_, diag_);
        if (diag_.failed())
            return false;
        machine_ = std::make_unique<Machine>(settings_, image_, out_);
        return true;
    }

    bool build(const std::string &text) { return build({{"t.s", text}}); }

    // Runs from the entry to the "halt: jr t,halt" self-loop.
    RunResult run_to_halt(uint64_t max_steps = 100000) {
        return machine_->run_until_halt(image_.entry, max_steps);
    }

    RunResult run(ExecObserver *observer = nullptr) { return machine_->run(image_.entry, observer); }

    std::string messages() const {
        std::string all;
        for (const std::string &m : diag_.messages())
            all += m + "\n";
        return all;
    }

    // The 16-bit words assembled at a symbol.
    std::vector<uint16_t> words(const std::string &symbol, size_t count) const {
        std::vector<uint16_t> out;
        for (const Symbol &s : image_.symbols)
            if (s.name == symbol)
                for (size_t i = 0; i < count; ++i)
                    out.push_back(word_at(s.address + 2 * uint32_t(i)));
        return out;
    }

    uint16_t word_at(uint32_t addr) const {
        for (const Segment &seg : image_.segments)
            if (addr >= seg.base && addr + 2 <= seg.base + seg.bytes.size())
                return uint16_t(seg.bytes[addr - seg.base] << 8 | seg.bytes[addr - seg.base + 1]);
        return 0;
    }

    uint32_t address_of(const std::string &symbol) const {
        for (const Symbol &s : image_.symbols)
            if (s.name == symbol)
                return s.address;
        return 0;
    }

    Machine &m() { return *machine_; }
    const Image &image() const { return image_; }
    std::string output() const { return out_.str(); }
    LinkOptions &link_options() { return link_; }

private:
    Settings settings_;
    LinkOptions link_;
    Diagnostics diag_;
    Image image_;
    std::ostringstream out_;
    std::unique_ptr<Machine> machine_;
};

// Prologue and epilogue of test programs.
inline std::string program(const std::string &body) {
    return "\t.text\n\t.global\tstart\nstart:\n" + body + "\nhalt:\n\tjr\tt,halt\n\tnop\n";
}

} // namespace tarnsim::test
