// tarnsim command line: assembles the given files (and the library files
// a program needs), links them, optionally writes the raw image and
// symbol map, runs the program on the chosen core and maps the outcome to
// the exit status.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "assembler.h"
#include "cycles.h"
#include "linker.h"
#include "machine.h"

using namespace tarnsim;

namespace {

// Exit statuses of the simulator itself; a program that exits normally
// gives its own status (0..255).
enum ExitStatus {
    // A program may exit with any status from 0 to 255, so its own 121 looks the same to the
    // caller as a memory fault. Only the message outcome() prints to stderr for the other stops
    // tells them apart.
    STATUS_STEP_LIMIT = 120,
    STATUS_MEMORY_FAULT = 121,
    STATUS_ILLEGAL = 122,
    STATUS_ASSEMBLY = 123,
    // Also returned when an input file cannot be opened or the image cannot be written, not just
    // for bad arguments.
    STATUS_USAGE = 124,
    STATUS_ABORT = 134,
};

// The defaults quoted here are typed by hand. Changing one in Settings, such as step_limit or
// main_size, means changing this text too.
const char *usage_text =
    "usage: tarnsim [options] file.s ...\n"
    "  -gpu / -dsp          core that runs the program (default -gpu)\n"
    "  -lib=FILE            library file: linked only if it defines a needed symbol\n"
    "  -runtime=DIR         every .s file in DIR as a library file\n"
    "  -entry=SYMBOL        start address (default __start)\n"
    "  -steps=N             stop after N instructions (default 200000000, 0 = none)\n"
    "  -mem=BYTES           size of main memory (default 0x200000)\n"
    "  -base=ADDR           first address of .text (default 0x4000)\n"
    "  -cycles              print the cycle count\n"
    "  -profile             print cycles per function\n"
    "  -image=FILE          write the raw image (FILE, FILE.gpu, FILE.dsp) and FILE.map\n"
    "  -map=FILE            name of the symbol map\n"
    "  -noexec              assemble and link only\n"
    "  -trace               print every executed instruction\n"
    "  -flags=MODE          undefined flag results: netlist (default), keep, scramble\n"
    "  -separate-acc        keep the multiply accumulator apart from the ALU result\n"
    "  -no-null-guard       allow accesses below 0x1000\n"
    "  -ext-load=N          ticks of an external load (default 9)\n"
    "  -ext-fetch=N         ticks per long word of code fetched from main memory (default 6)\n"
    "  -wb-conflicts        model the register write-back port conflicts\n";

struct Options {
    // Kept in command-line order, which is the order build() assembles and links them in.
    std::vector<std::pair<std::string, bool>> files; // path, library
    Settings settings;
    LinkOptions link;
    CycleParams cycles;
    bool print_cycles = false, profile = false, exec = true;
    std::string image, map;
};

// Base 0 lets the prefix choose the radix: "0x10" gives 16, "010" gives 8 and "10" gives 10. Empty
// text and values beyond 64 bits make stoull throw, which becomes false.
bool number(const std::string &text, uint64_t &v) {
    try {
        size_t used = 0;
        v = std::stoull(text, &used, 0);
        // Rejects trailing characters: for "12k" used is 2 but the size is 3.
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// The result says only whether the option name matched; a malformed number still returns true and
// is reported through bad. The "=" is part of the prefix, so one name cannot match a longer one
// that begins the same way.
bool numeric_option(const std::string &arg, const char *name, uint64_t &v, bool &bad) {
    std::string prefix = std::string(name) + "=";
    if (arg.rfind(prefix, 0) != 0)
        return false;
    bad = !number(arg.substr(prefix.size()), v);
    return true;
}

bool add_runtime_dir(const std::string &dir, Options &o) {
    std::error_code ec;
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".s")
            found.push_back(entry.path().string());
    if (ec) {
        std::cerr << "tarnsim: cannot read directory " << dir << "\n";
        return false;
    }
    // Directory iteration order is unspecified, so sorting keeps the link order and the order of
    // messages the same from run to run.
    std::sort(found.begin(), found.end());
    for (const std::string &f : found)
        o.files.push_back({f, true});
    return true;
}

// Returns false for an argument it does not know, leaving o untouched so that value_option can try
// it. When options conflict, the last one wins.
bool flag_option(const std::string &arg, Options &o) {
    // The core is stored twice, for the machine and for the assembler and linker; both must agree
    // or code for one core would run on the other.
    if (arg == "-gpu") o.settings.core = o.link.core = Core::Gpu;
    else if (arg == "-dsp") o.settings.core = o.link.core = Core::Dsp;
    else if (arg == "-cycles") o.print_cycles = true;
    else if (arg == "-profile") o.profile = o.print_cycles = true;
    else if (arg == "-noexec") o.exec = false;
    else if (arg == "-trace") o.settings.trace = true;
    else if (arg == "-separate-acc") o.settings.shared_accumulator = false;
    else if (arg == "-no-null-guard") o.settings.null_guard = false;
    else if (arg == "-wb-conflicts") o.cycles.writeback_conflicts = true;
    else if (arg == "-flags=netlist") o.settings.undefined_flags = UndefinedFlags::Netlist;
    else if (arg == "-flags=keep") o.settings.undefined_flags = UndefinedFlags::Keep;
    else if (arg == "-flags=scramble") o.settings.undefined_flags = UndefinedFlags::Scramble;
    else return false;
    return true;
}

bool value_option(const std::string &arg, Options &o, bool &bad) {
    uint64_t v = 0;
    if (arg.rfind("-lib=", 0) == 0) o.files.push_back({arg.substr(5), true});
    else if (arg.rfind("-runtime=", 0) == 0) bad = !add_runtime_dir(arg.substr(9), o);
    else if (arg.rfind("-entry=", 0) == 0) o.link.entry = arg.substr(7);
    else if (arg.rfind("-image=", 0) == 0) o.image = arg.substr(7);
    else if (arg.rfind("-map=", 0) == 0) o.map = arg.substr(5);
    else if (numeric_option(arg, "-steps", v, bad)) o.settings.step_limit = v;
    else if (numeric_option(arg, "-mem", v, bad)) {
        // Checked on the 64-bit value before the narrowing below, so 0x100200000 is refused
        // instead of turning into 0x200000.
        bad = bad || v < 0x10000 || v > 0x800000;
        o.settings.main_size = o.link.main_size = uint32_t(v);
    } else if (numeric_option(arg, "-base", v, bad)) {
        // The base must be a multiple of 8: 0x4008 passes, 0x4004 leaves 4 and is refused.
        bad = bad || v >= 0x800000 || (v & 7);
        o.link.main_base = uint32_t(v);
    } else if (numeric_option(arg, "-ext-load", v, bad)) o.cycles.external_load = int(std::min<uint64_t>(v, 1000));
    else if (numeric_option(arg, "-ext-fetch", v, bad)) o.cycles.external_fetch = int(std::min<uint64_t>(v, 1000));
    else return false;
    return true;
}

bool parse_args(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool bad = false;
        if (arg == "-h" || arg == "-help" || arg == "--help") {
            std::cout << usage_text;
            // Ends the process at once, so arguments after the help option are never looked at.
            std::exit(0);
        }
        // The order matters: value_option runs only if flag_option declined. An unknown option
        // fails here, while a known one with a bad value falls through to the next check.
        if (arg.size() > 1 && arg[0] == '-' && !flag_option(arg, o) && !value_option(arg, o, bad)) {
            std::cerr << "tarnsim: unknown option " << arg << "\n" << usage_text;
            return false;
        }
        if (bad) {
            std::cerr << "tarnsim: bad value in " << arg << "\n";
            return false;
        }
        if (arg.empty() || arg[0] != '-')
            o.files.push_back({arg, false});
    }
    // Library files alone are not enough; at least one file must be a plain input.
    bool any_program = std::any_of(o.files.begin(), o.files.end(), [](auto &f) { return !f.second; });
    if (!any_program) {
        std::cerr << "tarnsim: no input files\n" << usage_text;
        return false;
    }
    return true;
}

int build(const Options &o, Image &image) {
    Diagnostics diag;
    std::vector<Unit> units;
    for (const auto &[path, library] : o.files) {
        std::ifstream in(path);
        if (!in) {
            std::cerr << "tarnsim: cannot open " << path << "\n";
            return STATUS_USAGE;
        }
        units.push_back(assemble(in, path, o.link.core, diag));
        units.back().library = library;
    }
    // Linking runs even after assembly errors, so one run reports the problems of both stages,
    // grouped by Diagnostics.
    link(units, o.link, image, diag);
    for (const std::string &m : diag.messages())
        std::cerr << m << "\n";
    return diag.failed() ? STATUS_ASSEMBLY : 0;
}

int outcome(const RunResult &r) {
    char pc[32];
    std::snprintf(pc, sizeof pc, " (pc 0x%06x)", r.pc);
    switch (r.stop) {
    // Keeps the low byte: 256 becomes 0 and -1 becomes 255.
    case Stop::Exit: return r.status & 0xFF;
    case Stop::Halt: return 0;
    case Stop::Abort:
        std::cerr << "tarnsim: " << r.message << "\n";
        return STATUS_ABORT;
    case Stop::StepLimit:
        std::cerr << "tarnsim: " << r.message << pc << "\n";
        return STATUS_STEP_LIMIT;
    case Stop::MemoryFault:
        std::cerr << "tarnsim: memory fault: " << r.message << pc << "\n";
        return STATUS_MEMORY_FAULT;
    case Stop::IllegalInstruction:
        std::cerr << "tarnsim: " << r.message << "\n";
        return STATUS_ILLEGAL;
    }
    // Reached only if stop holds none of the enumerators handled above.
    return STATUS_ILLEGAL;
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    if (!parse_args(argc, argv, o))
        return STATUS_USAGE;
    Image image;
    if (int status = build(o, image))
        return status;
    // Done before the -noexec test, so an image can be written without running the program.
    // Without -map, an image named "a.bin" gets the map "a.bin.map".
    if (!o.image.empty() &&
        !write_image(image, o.image, o.map.empty() ? o.image + ".map" : o.map, std::cerr))
        return STATUS_USAGE;
    if (!o.exec)
        return 0;
    Machine machine(o.settings, image, std::cout);
    std::unique_ptr<CycleModel> model;
    if (o.print_cycles)
        model = std::make_unique<CycleModel>(o.cycles, image);
    // The observer is null unless cycles were asked for.
    RunResult r = machine.run(image.entry, model.get());
    // Pushes out the program's output before any diagnostics go to stderr, so the two appear in
    // order on a shared terminal.
    std::cout.flush();
    int status = outcome(r);
    // Printed whatever the stop reason, so a faulting run still shows the cycles spent up to that
    // point.
    if (model) {
        std::cerr << "cycles: " << model->ticks() << " instructions: " << model->instructions()
                  << " (" << model->describe() << ")\n";
        if (o.profile)
            model->print_profile(std::cerr);
    }
    return status;
}
