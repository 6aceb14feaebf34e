// Linker. Requires: Units from pass 1 with sized statements. Does: picks
// the library units that define a needed symbol (one used in an
// expression or named by .needs; a bare .global is only a declaration),
// repeating until nothing new is needed, binds every name (a file's own labels first, then the
// names some file exports with .global/.needs, then the linker-defined
// symbols), places the pieces (main memory: .text, other named sections,
// .rodata, .data, .bss; each local RAM: its sections in order of first
// appearance), and encodes all statements, checking immediate ranges and
// jr reach. Produces: an Image with one segment per region and the symbol
// table sorted by address.
#include "linker.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "expr.h"

namespace tarnsim {

namespace {

// Rounds up by integer division, so the alignment need not be a power of two, but it must not be
// 0. With v = 0x4001 and a = 4 the sum 0x4004 divides evenly and is returned; a value already
// aligned comes back unchanged.
uint32_t align_up(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

// The unit is an index into units_, so an entry holds good only while that vector keeps its order
// and length during the link.
struct GlobalDef {
    int unit = -1;
    std::string label;
};

// One object serves one link. The stages hand data on through the units themselves: choosing
// library units sets their included mark, layout() fills in the base of each piece, and the
// encoders read those bases back through resolve(). globals_ and linker_symbols_ hold the names
// that are not private to a unit.
class Linker {
public:
    Linker(std::vector<Unit> &units, const LinkOptions &opts, Diagnostics &diag)
        : units_(units), opts_(opts), diag_(diag) {}

    // The order matters: the global table covers only units already chosen, and no address may be
    // asked for before layout() has set the bases. Later stages still run after an error, so one
    // link can report problems from several of them.
    bool run(Image &image) {
        choose_library_units();
        collect_globals();
        layout();
        encode(image);
        collect_symbols(image);
        find_entry(image);
        return !diag_.failed();
    }

private:
    std::vector<Unit> &units_;
    const LinkOptions &opts_;
    Diagnostics &diag_;
    // Holds only names that are both exported and labelled in an included unit, which is why
    // resolve() can use labels.at() on the defining unit without a check.
    std::map<std::string, GlobalDef> globals_;
    std::map<std::string, uint32_t> linker_symbols_;

    // Both tests are needed: a name that is exported without a label is a mere declaration, and a
    // label that is not exported is private to its unit.
    bool defines(const Unit &u, const std::string &name) const {
        return u.exported.count(name) && u.labels.count(name);
    }

    bool exported_by_included(const std::string &name) const {
        for (const Unit &u : units_)
            if (u.included && defines(u, name))
                return true;
        return false;
    }

    // Works through a list of wanted names. Each library unit pulled in adds the outside names it
    // uses in turn. The loop ends because a unit is included at most once and only an inclusion
    // adds names.
    void choose_library_units() {
        for (Unit &u : units_)
            u.included = !u.library;
        // Seeding the list with the entry symbol lets start-up code come from a library even if no
        // program unit mentions it.
        std::vector<std::string> needed{opts_.entry};
        for (const Unit &u : units_)
            if (u.included)
                add_needs(u, needed);
        while (!needed.empty()) {
            std::string name = needed.back();
            needed.pop_back();
            // This test comes before the library search, so a definition in the program itself is
            // preferred to one in a library, and a name asked for twice costs no second unit.
            if (exported_by_included(name))
                continue;
            for (Unit &u : units_)
                if (!u.included && defines(u, name)) {
                    u.included = true;
                    add_needs(u, needed);
                    // Taking only the first library unit in list order avoids pulling in two
                    // definitions of one name. A name that no unit defines simply drops out here;
                    // it may be a linker symbol, and that is settled by resolve() during encoding.
                    break;
                }
        }
    }

    // Names the unit labels itself are left out because resolve() looks at a unit's own labels
    // first, so an outside definition would not be used.
    static void add_needs(const Unit &u, std::vector<std::string> &needed) {
        for (const std::string &name : u.referenced)
            if (!u.labels.count(name))
                needed.push_back(name);
        for (const std::string &name : u.needs)
            if (!u.labels.count(name))
                needed.push_back(name);
    }

    void collect_globals() {
        for (size_t i = 0; i < units_.size(); ++i) {
            const Unit &u = units_[i];
            if (!u.included)
                continue;
            for (const std::string &name : u.exported) {
                auto def = u.labels.find(name);
                if (def == u.labels.end())
                    continue;
                // emplace() leaves an existing entry alone, so the first unit in list order keeps
                // the name. The later definition gets the error, which also quotes the place of
                // the first.
                auto [it, fresh] = globals_.emplace(name, GlobalDef{int(i), name});
                if (!fresh) {
                    const Unit &first = units_[it->second.unit];
                    diag_.error(u.path, def->second.line,
                                "duplicate symbol '" + name + "' (also defined at " + first.path +
                                    ":" + std::to_string(first.labels.at(name).line) + ")");
                }
            }
        }
    }

    // ---- layout ----

    struct Placed {
        int unit, piece;
    };

    // All other named sections share rank 1 and so land between .text and .rodata. With .bss
    // ranked last, the end of main memory use is also the end of .bss, which layout() relies on
    // for __bss_end.
    static int main_rank(const std::string &section) {
        if (section == ".text") return 0;
        if (section == ".rodata") return 2;
        if (section == ".data") return 3;
        if (section == ".bss") return 4;
        return 1;
    }

    // Pieces of one region in placement order.
    std::vector<Placed> region_order(Region region) const {
        std::vector<std::string> names;
        for (const Unit &u : units_)
            for (const Piece &p : u.pieces)
                if (u.included && p.region == region &&
                    std::find(names.begin(), names.end(), p.section) == names.end())
                    names.push_back(p.section);
        // The sort has to be stable so that sections of equal rank keep their order of first
        // appearance: .bss, fast, .text, slow becomes .text, fast, slow, .bss.
        if (region == Region::Main)
            std::stable_sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
                return main_rank(a) < main_rank(b);
            });
        std::vector<Placed> order;
        for (const std::string &name : names)
            for (size_t i = 0; i < units_.size(); ++i)
                for (size_t j = 0; j < units_[i].pieces.size(); ++j)
                    if (units_[i].included && units_[i].pieces[j].section == name)
                        order.push_back({int(i), int(j)});
        return order;
    }

    // Moves a cursor over the pieces and returns the address after the last one, or base when
    // there are none. From 0x4000, two pieces of 6 and 8 bytes aligned to 4 get bases 0x4000 and
    // 0x4008, and the result is 0x4010.
    uint32_t place(Region region, uint32_t base, uint32_t limit, const char *what) {
        uint32_t cursor = base;
        bool reported = false;
        for (Placed pl : region_order(region)) {
            Piece &p = units_[pl.unit].pieces[pl.piece];
            // Only the first .bss piece sets the symbol. The cursor is aligned here just as it is
            // for the piece's own base below, so padding in front of the piece does not count as
            // .bss.
            if (p.section == ".bss" && !linker_symbols_.count("__bss_start"))
                linker_symbols_["__bss_start"] = align_up(cursor, p.align);
            cursor = align_up(cursor, p.align);
            p.base = cursor;
            cursor += p.size;
            // Ending exactly at the limit is allowed. Placement continues after an overflow so
            // that the remaining pieces still get bases, but the error is given once, since the
            // cursor only grows and later pieces would repeat it.
            if (cursor > limit && !reported) {
                diag_.error(units_[pl.unit].path, p.first_line,
                            std::string(what) + " overflow: section '" + p.section + "' ends at 0x" +
                                hex(cursor) + ", beyond the end 0x" + hex(limit));
                reported = true;
            }
        }
        return cursor;
    }

    static std::string hex(uint32_t v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%x", v);
        return buf;
    }

    void layout() {
        // main_size can serve as the end address because main memory starts at address 0; the
        // local RAMs need base plus size.
        uint32_t end = place(Region::Main, opts_.main_base, opts_.main_size, "main memory");
        place(Region::GpuLocal, GPU_RAM_BASE, GPU_RAM_BASE + GPU_RAM_SIZE, "GPU local memory");
        place(Region::DspLocal, DSP_RAM_BASE, DSP_RAM_BASE + DSP_RAM_SIZE, "DSP local memory");
        // Without a .bss piece both bounds are equal, so a loop clearing from __bss_start to
        // __bss_end does nothing.
        if (!linker_symbols_.count("__bss_start"))
            linker_symbols_["__bss_start"] = end;
        linker_symbols_["__bss_end"] = end;
        // The heap start is rounded up to 8 bytes: an end of 0x5003 gives 0x5008.
        linker_symbols_["__heap_start"] = align_up(end, 8);
        linker_symbols_["__ram_end"] = opts_.main_size;
        linker_symbols_["__text_start"] = opts_.main_base;
    }

    // ---- symbols ----

    std::optional<int64_t> resolve(const Unit &u, const std::string &name) const {
        // The lookup order gives a unit's own label priority over a global of the same name, and a
        // global priority over a linker symbol. The sums mean nothing until layout() has set the
        // piece bases.
        auto own = u.labels.find(name);
        if (own != u.labels.end())
            return int64_t(u.pieces[own->second.piece].base + own->second.offset);
        auto g = globals_.find(name);
        if (g != globals_.end()) {
            const Unit &def = units_[g->second.unit];
            const SymbolDef &s = def.labels.at(name);
            return int64_t(def.pieces[s.piece].base + s.offset);
        }
        auto l = linker_symbols_.find(name);
        if (l != linker_symbols_.end())
            return int64_t(l->second);
        return std::nullopt;
    }

    // ---- encoding ----

    struct Emitter {
        // Being a reference, this lets the Emitter be passed by value while its copies all write
        // into the same segment buffer.
        std::vector<uint8_t> &bytes;
        uint32_t origin;
        // Writes the high byte first: value 0x1234 with width 2 is shifted by 8 and then by 0,
        // giving 0x12, 0x34. The address must lie in the span from which encode() sized the
        // buffer.
        void put(uint32_t addr, uint32_t value, int width) {
            for (int i = 0; i < width; ++i)
                bytes[addr - origin + i] = uint8_t(value >> (8 * (width - 1 - i)));
        }
    };

    // Makes up to two segments for a region, one with contents and one for .bss that is marked
    // zero. Keeping them apart lets write_image() list .bss in the map without writing a file for
    // it.
    void encode(Image &image) {
        static const Region regions[] = {Region::Main, Region::GpuLocal, Region::DspLocal};
        for (Region r : regions) {
            Segment seg, bss;
            seg.region = bss.region = r;
            bss.zero = true;
            // The bounds start inverted, so a region without pieces of a kind fails the lo < hi or
            // blo < bhi test and gets no segment.
            uint32_t lo = UINT32_MAX, hi = 0, blo = UINT32_MAX, bhi = 0;
            for (Placed pl : region_order(r)) {
                const Piece &p = units_[pl.unit].pieces[pl.piece];
                bool is_bss = p.section == ".bss";
                (is_bss ? blo : lo) = std::min(is_bss ? blo : lo, p.base);
                (is_bss ? bhi : hi) = std::max(is_bss ? bhi : hi, p.base + p.size);
            }
            if (lo < hi) {
                seg.base = lo;
                // The zero fill gives alignment gaps between pieces a fixed value, since the
                // encoders write only the bytes of statements.
                seg.bytes.assign(hi - lo, 0);
                for (Placed pl : region_order(r))
                    if (units_[pl.unit].pieces[pl.piece].section != ".bss")
                        encode_piece(units_[pl.unit], units_[pl.unit].pieces[pl.piece],
                                     Emitter{seg.bytes, lo});
                image.segments.push_back(std::move(seg));
            }
            if (blo < bhi) {
                bss.base = blo;
                bss.bytes.assign(bhi - blo, 0);
                image.segments.push_back(std::move(bss));
            }
        }
        image.main_end = linker_symbols_["__bss_end"];
    }

    void encode_piece(const Unit &u, const Piece &p, Emitter out) {
        for (const Stmt &s : p.stmts) {
            uint32_t addr = p.base + s.offset;
            switch (s.kind) {
            case Stmt::Kind::Fill:
                encode_fill(s, addr, out);
                break;
            case Stmt::Kind::Data:
                encode_data(u, s, addr, out);
                break;
            case Stmt::Kind::Insn:
                encode_insn(u, s, addr, out);
                break;
            }
        }
    }

    void encode_fill(const Stmt &s, uint32_t addr, Emitter &out) {
        if (!s.fill_word) {
            for (uint32_t i = 0; i < s.size; ++i)
                out.put(addr + i, s.fill, 1);
            return;
        }
        // Writing i + 1 < size stops before an odd last byte, which keeps the segment's 0, and
        // avoids the unsigned wrap that size - 1 would have for size 0.
        for (uint32_t i = 0; i + 1 < s.size; i += 2)
            out.put(addr + i, s.fill, 2);
    }

    // Names are resolved from the viewpoint of unit u, so the same text can give different
    // addresses in different files. On failure v is left untouched and the error is tied to the
    // statement's line.
    bool value(const Unit &u, const Stmt &s, const std::string &text, int64_t &v) {
        ExprResult r = eval_expr(text, [&](const std::string &name) { return resolve(u, name); });
        if (!r.value) {
            diag_.error(u.path, s.line, r.error);
            return false;
        }
        v = *r.value;
        return true;
    }

    void encode_data(const Unit &u, const Stmt &s, uint32_t addr, Emitter &out) {
        // The limits admit both the signed and the unsigned reading of a width: a single byte may
        // be -128..255.
        int64_t lo = s.width == 4 ? -(int64_t(1) << 31) : -(int64_t(1) << (8 * s.width - 1));
        int64_t hi = (int64_t(1) << (8 * s.width)) - 1;
        for (size_t i = 0; i < s.items.size(); ++i) {
            int64_t v = 0;
            // A failed item is passed over, but i still counts it, so the items after it keep
            // their addresses.
            if (!value(u, s, s.items[i], v))
                continue;
            if (v < lo || v > hi)
                diag_.error(u.path, s.line,
                            "value " + std::to_string(v) + " does not fit in " +
                                std::to_string(s.width) + (s.width == 1 ? " byte" : " bytes"));
            out.put(addr + uint32_t(i) * s.width, uint32_t(v), s.width);
        }
    }

    bool in_range(const Unit &u, const Stmt &s, int64_t v, int64_t lo, int64_t hi, const char *what) {
        if (v >= lo && v <= hi)
            return true;
        diag_.error(u.path, s.line,
                    std::string(what) + " " + std::to_string(v) + " out of range " +
                        std::to_string(lo) + ".." + std::to_string(hi));
        return false;
    }

    // The first field of a quick-immediate instruction.
    bool quick_field(const Unit &u, const Stmt &s, int64_t v, int &field) {
        // The field has five bits, so a count of 32 is stored as 0. The field is filled in before
        // the range check; only the returned bool says whether it is usable.
        switch (s.mn->quick) {
        case QuickKind::OneTo32:
            field = int(v & 31);
            return in_range(u, s, v, 1, 32, "immediate");
        case QuickKind::Shlq:
            // A left shift is stored as 32 minus the count: 1 becomes 31 and 32 becomes 0.
            // Machine::execute_shift() undoes this with 32 - f1.
            field = int((32 - v) & 31);
            return in_range(u, s, v, 1, 32, "immediate");
        case QuickKind::Rorq:
            field = int(v & 31);
            return in_range(u, s, v, 0, 32, "immediate");
        case QuickKind::Cmpq:
            // Negative values are kept in two's complement, so -1 becomes 31; the simulator
            // subtracts 32 again when bit 4 of the field is set.
            field = int(v & 31);
            return in_range(u, s, v, -16, 15, "immediate");
        case QuickKind::MoveQ:
        case QuickKind::Bit:
            field = int(v & 31);
            return in_range(u, s, v, 0, 31, "immediate");
        case QuickKind::None:
            break;
        }
        return false;
    }

    void encode_insn(const Unit &u, const Stmt &s, uint32_t addr, Emitter &out) {
        // These are copies because the field encoders may replace the opcode and the first field
        // while the statement itself stays unchanged.
        int op = s.opcode, f1 = s.field1, f2 = s.field2;
        int64_t v = 0;
        bool ok = s.expr.empty() || value(u, s, s.expr, v);
        if (ok && s.mn->form == Form::Quick)
            ok = quick_field(u, s, v, f1);
        else if (ok && s.indexed_const)
            ok = indexed_field(u, s, v, op, f1);
        else if (ok && s.mn->form == Form::Jr)
            ok = jr_field(u, s, v, addr, f1);
        else if (ok && s.mn->form == Form::MoveI)
            ok = in_range(u, s, v, -(int64_t(1) << 31), (int64_t(1) << 32) - 1, "immediate");
        // The opcode goes in bits 10..15, the first field in bits 5..9 and the second in bits
        // 0..4. Opcode 35 with fields 5 and 3 gives 0x8C00 | 0xA0 | 3 = 0x8CA3.
        out.put(addr, uint32_t(op << 10 | (f1 & 31) << 5 | (f2 & 31)), 2);
        if (s.mn->form == Form::MoveI) {
            // The low half comes first, although each half is stored high byte first: 0x00F02114
            // is emitted as 0x2114, 0x00F0. Machine::step() joins them in the same order.
            out.put(addr + 2, uint32_t(v) & 0xFFFF, 2);
            out.put(addr + 4, (uint32_t(v) >> 16) & 0xFFFF, 2);
        }
        (void)ok;
    }

    bool indexed_field(const Unit &u, const Stmt &s, int64_t v, int &op, int &f1) {
        if (!in_range(u, s, v, 0, 32, "index (in long words)"))
            return false;
        // An index field of 0 stands for 32 longs, so a zero offset has no indexed encoding. The
        // plain opcode replaces it, with the base register's number in the first field.
        if (v == 0) { // (r14+0) is plain (r14)
            op = s.mn->form == Form::Load ? 41 : 47;
            f1 = (s.opcode == 43 || s.opcode == 49) ? 14 : 15;
            return true;
        }
        f1 = int(v & 31);
        return true;
    }

    bool jr_field(const Unit &u, const Stmt &s, int64_t target, uint32_t addr, int &f1) {
        // Distances count from the delay slot, as in Machine::execute(). A jr to itself has
        // distance -2, that is -1 word, stored as 31.
        int64_t distance = target - (int64_t(addr) + 2);
        // Testing for odd distances first makes the division by 2 below exact for negative
        // distances too.
        if (distance & 1) {
            diag_.error(u.path, s.line, "branch target at an odd address");
            return false;
        }
        int64_t words = distance / 2;
        if (words < -16 || words > 15) {
            diag_.error(u.path, s.line,
                        "branch out of reach: target is " + std::to_string(words) +
                            " words from the delay slot (reach -16..15)");
            return false;
        }
        f1 = int(words & 31);
        return true;
    }

    // ---- results ----

    void collect_symbols(Image &image) {
        for (const Unit &u : units_) {
            if (!u.included)
                continue;
            for (const auto &[name, def] : u.labels) {
                Symbol sym;
                sym.name = name;
                sym.address = u.pieces[def.piece].base + def.offset;
                sym.global = u.exported.count(name) > 0;
                sym.function = std::find(u.function_labels.begin(), u.function_labels.end(),
                                         name) != u.function_labels.end();
                sym.unit = u.path;
                image.symbols.push_back(sym);
            }
        }
        // The name breaks ties between labels at one address, so their order in the map does not
        // depend on the order of the units.
        std::stable_sort(image.symbols.begin(), image.symbols.end(),
                         [](const Symbol &a, const Symbol &b) {
                             return a.address != b.address ? a.address < b.address
                                                           : a.name < b.name;
                         });
    }

    // The entry must be an exported label; one that is private to a unit is not in globals_ and
    // leads to the error.
    void find_entry(Image &image) {
        auto g = globals_.find(opts_.entry);
        if (g == globals_.end()) {
            diag_.error("entry symbol '" + opts_.entry +
                        "' is not defined (assemble the program with the run-time library)");
            return;
        }
        // The dereference is sound because an entry in globals_ implies a label of that name in
        // that unit.
        image.entry = uint32_t(*resolve(units_[g->second.unit], opts_.entry));
    }
};

} // namespace

bool link(std::vector<Unit> &units, const LinkOptions &opts, Image &image, Diagnostics &diag) {
    return Linker(units, opts, diag).run(image);
}

bool write_image(const Image &image, const std::string &path, const std::string &map_path,
                 std::ostream &err) {
    // The map is opened first, so a map path that cannot be written ends the call before any
    // region file is touched.
    std::ofstream map(map_path);
    if (!map) {
        err << "tarnsim: cannot write " << map_path << "\n";
        return false;
    }
    for (const Segment &seg : image.segments) {
        const char *region = seg.region == Region::Main ? "main"
                             : seg.region == Region::GpuLocal ? "gpu" : "dsp";
        std::string file = seg.region == Region::Main ? path : path + "." + region;
        char line[160];
        std::snprintf(line, sizeof line, "segment %s 0x%06x 0x%06zx %s\n", region, seg.base,
                      seg.bytes.size(), seg.zero ? "(zero)" : file.c_str());
        // The line is written before the test for zero segments, so .bss still shows up in the map
        // with its address and size.
        map << line;
        if (seg.zero)
            continue;
        std::ofstream raw(file, std::ios::binary);
        raw.write(reinterpret_cast<const char *>(seg.bytes.data()), std::streamsize(seg.bytes.size()));
        // One test after the write covers a failed open as well, since both leave the stream in a
        // failed state.
        if (!raw) {
            err << "tarnsim: cannot write " << file << "\n";
            return false;
        }
    }
    char entry[48];
    std::snprintf(entry, sizeof entry, "entry 0x%06x\n", image.entry);
    map << entry;
    for (const Symbol &s : image.symbols) {
        char line[64];
        std::snprintf(line, sizeof line, "0x%06x %c%c ", s.address, s.global ? 'G' : 'L',
                      s.function ? 'F' : '-');
        map << line << s.name << " " << s.unit << "\n";
    }
    // Reports a failure in any of the map writes above, as the stream keeps its error state.
    return bool(map);
}

} // namespace tarnsim
