// Assembler pass 1. Requires: one source file in the syntax the compiler
// writes (labels at the line start, an instruction or directive per line,
// "#" comment lines, " ;" trailing comments). Produces: a Unit whose
// statements have their final sizes and piece offsets, label positions,
// the names declared .global/.needs and every symbol mentioned. Immediate
// values, jr distances and symbol references are checked in pass 2
// (linker.cpp), once addresses are known; everything that depends only on
// the text (mnemonics, registers, operand shapes, delay slots) is checked
// here.
#include "assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "expr.h"

namespace tarnsim {

void Diagnostics::error(const std::string &file, int line, const std::string &text) {
    auto it = std::find(files_.begin(), files_.end(), file);
    // Taken before push_back, which may invalidate the iterator. For a new file the distance
    // equals the index it is about to get, so files rank by their first error.
    int rank = int(it - files_.begin());
    if (it == files_.end())
        files_.push_back(file);
    entries_.push_back({rank, line, file + ":" + std::to_string(line) + ": error: " + text});
}

void Diagnostics::error(const std::string &text) {
    // The highest possible rank sorts messages without a position behind those of all files.
    entries_.push_back({INT32_MAX, 0, "error: " + text});
}

std::vector<std::string> Diagnostics::messages() const {
    std::vector<Entry> sorted = entries_;
    // The sort must be stable so that several errors on one line keep the order in which they were
    // reported. It works on a copy, leaving the stored entries in report order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) {
        return a.file_rank != b.file_rank ? a.file_rank < b.file_rank : a.line < b.line;
    });
    std::vector<std::string> out;
    for (const Entry &e : sorted)
        out.push_back(e.text);
    return out;
}

// Matches by prefix, so any name beginning with ".gpu" or ".dsp" lands in that local region, and
// every other name in main memory.
Region region_of_section(const std::string &name) {
    if (name.rfind(".gpu", 0) == 0)
        return Region::GpuLocal;
    if (name.rfind(".dsp", 0) == 0)
        return Region::DspLocal;
    return Region::Main;
}

namespace {

std::string trim(const std::string &s) {
    // '\r' is in the set so that lines ending in CR LF parse like those ending in LF.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits operands at commas outside parentheses and quotes.
std::vector<std::string> split_operands(const std::string &text) {
    std::vector<std::string> out;
    // Blank text means no operands. Without this test the final push_back would yield one empty
    // operand, and count() would see 1 where an instruction has 0. Empty operands between commas
    // are kept, for the callers to reject.
    if (trim(text).empty())
        return out;
    int depth = 0;
    bool quoted = false;
    std::string cur;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && c == '(')
            ++depth;
        if (!quoted && c == ')')
            --depth;
        // The separating comma is dropped, while quotes and parentheses stay in the operand:
        // "(r14+4),r2" gives "(r14+4)" and "r2".
        if (!quoted && depth == 0 && c == ',') {
            out.push_back(trim(cur));
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.push_back(trim(cur));
    return out;
}

// Cuts a trailing ";" comment (outside quotes).
std::string strip_comment(const std::string &line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        if (!quoted && line[i] == ';')
            return line.substr(0, i);
    }
    return line;
}

// An 'l' followed by digits alone: "l12" is local, while "l" and "loop" are not.
bool is_local_label(const std::string &name) {
    if (name.size() < 2 || name[0] != 'l')
        return false;
    for (size_t i = 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Compares whole names, so a section such as ".data2" counts as code when define_label looks for
// functions.
bool is_data_section(const std::string &name) {
    return name == ".data" || name == ".bss" || name == ".rodata";
}

// A register operand "r0".."r31"; alternate-bank "R0".."R31" only where
// alt_ok. Returns -1 when the text is no register at all.
int parse_register(const std::string &text, bool alt_ok, bool &alt_misused) {
    alt_misused = false;
    if (text.size() < 2 || text.size() > 3 || (text[0] != 'r' && text[0] != 'R'))
        return -1;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return -1;
    // Rejects a leading zero such as "r07"; "r0" has two characters and passes.
    if (text.size() == 3 && text[1] == '0')
        return -1;
    int n = std::atoi(text.c_str() + 1);
    if (n > 31)
        return -1;
    // The number is still returned along with the flag, so the caller can tell a misplaced "R5"
    // from text that is no register.
    if (text[0] == 'R' && !alt_ok)
        alt_misused = true;
    return n;
}

// Looser than parse_register on purpose: "r32" and "r1x" fail there but match here, which selects
// the message "unknown register" over "register expected".
bool looks_like_register(const std::string &text) {
    return text.size() >= 2 && (text[0] == 'r' || text[0] == 'R') &&
           std::isdigit(static_cast<unsigned char>(text[1]));
}

// Works through one source, line by line, into unit_. An error is recorded and the pass goes on,
// so one run can report many. An object serves for one run, because run() moves unit_ out at the
// end.
class Assembler {
public:
    Assembler(const std::string &path, Core core, Diagnostics &diag)
        : diag_(diag), core_(core) {
        unit_.path = path;
    }

    Unit run(std::istream &in) {
        // Makes cur_ valid before the first line is read, as piece() indexes with it unchecked. It
        // also makes .text piece 0 of every unit.
        select_section(".text");
        std::string raw;
        while (std::getline(in, raw)) {
            ++line_;
            do_line(raw);
        }
        return std::move(unit_);
    }

private:
    Diagnostics &diag_;
    Core core_;
    Unit unit_;
    int line_ = 0;
    // An index and not a pointer, because adding a section can relocate the elements of
    // unit_.pieces.
    int cur_ = -1;                 // current piece
    // Kept per piece so that a branch ending one stretch of a section is still pending when the
    // source switches away and comes back.
    std::vector<bool> after_branch_; // per piece: last statement was jr/jump
    bool after_align_ = false;     // the previous line was .align (a function follows)

    Piece &piece() { return unit_.pieces[cur_]; }

    void error(const std::string &text) { diag_.error(unit_.path, line_, text); }

    void select_section(const std::string &name) {
        // Naming a known section again resumes its piece, so the new statements follow the earlier
        // ones.
        for (size_t i = 0; i < unit_.pieces.size(); ++i)
            if (unit_.pieces[i].section == name) {
                cur_ = int(i);
                return;
            }
        Piece p;
        p.section = name;
        p.region = region_of_section(name);
        p.first_line = line_;
        unit_.pieces.push_back(p);
        // after_branch_ is indexed by cur_, so it has to grow in step with unit_.pieces.
        after_branch_.push_back(false);
        cur_ = int(unit_.pieces.size() - 1);
    }

    void do_line(const std::string &raw) {
        std::string text = trim(raw);
        if (text.empty() || text[0] == '#')
            return;
        text = trim(strip_comment(text));
        text = take_labels(text);
        if (text.empty())
            return;
        size_t sp = text.find_first_of(" \t");
        std::string word = text.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : trim(text.substr(sp));
        bool was_align = false;
        if (word[0] == '.')
            was_align = directive(lower(word), rest);
        else
            instruction(lower(word), rest);
        // Blank lines, comments and lines holding nothing but labels return earlier and leave the
        // flag as it was. So several labels in a row after .align, each on its own line, all see
        // it set; the next instruction or other directive clears it.
        after_align_ = was_align;
    }

    // Defines the labels at the start of the text; returns what follows.
    std::string take_labels(std::string text) {
        for (;;) {
            size_t i = 0;
            if (text.empty() || !is_symbol_start(text[0]))
                return text;
            while (i < text.size() && is_symbol_char(text[i]))
                ++i;
            // The colon must follow the name directly. Otherwise the word is a mnemonic or
            // directive and the text goes back untouched; the loop allows "a: b: nop".
            if (i >= text.size() || text[i] != ':')
                return text;
            define_label(text.substr(0, i));
            text = trim(text.substr(i + 1));
        }
    }

    void define_label(const std::string &name) {
        // On a duplicate the first definition stays, and the message points to its line.
        auto it = unit_.labels.find(name);
        if (it != unit_.labels.end()) {
            error("duplicate symbol '" + name + "' (first defined at line " +
                  std::to_string(it->second.line) + ")");
            return;
        }
        // The position is the size of the piece so far, the offset the next statement will get. A
        // label written before an alignment directive therefore marks the start of the padding,
        // not the aligned address after it.
        unit_.labels[name] = SymbolDef{cur_, piece().size, line_};
        // Compiler labels such as "l12" normally mark places inside a function, but directly after
        // .align one of them starts a function too.
        bool starts_function = !is_local_label(name) || after_align_;
        if (starts_function && !is_data_section(piece().section))
            unit_.function_labels.push_back(name);
    }

    // The one place where a piece grows. The statement must arrive with its final size and opcode,
    // because the offset of everything after it and the delay slot check depend on them.
    void add_stmt(Stmt s) {
        s.line = line_;
        s.offset = piece().size;
        // A refused statement adds no size, so the labels after it keep their positions.
        if (piece().section == ".bss" && s.kind != Stmt::Kind::Fill) {
            error("only .space and alignment are allowed in .bss");
            return;
        }
        if (s.kind == Stmt::Kind::Insn) {
            if (s.offset & 1)
                error("instruction at an odd address");
            check_delay_slot(s);
            piece().has_code = true;
            if (piece().align < 2)
                piece().align = 2;
        } else if (s.size > 0) {
            // Data or padding between a branch and the next instruction fills the slot, so the
            // pending check is dropped. A fill of size 0 occupies nothing and leaves it pending.
            after_branch_[cur_] = false;
        }
        for (const std::string &e : s.items)
            expr_symbols(e, unit_.referenced);
        if (!s.expr.empty())
            expr_symbols(s.expr, unit_.referenced);
        piece().size += s.size;
        // Comes last because s is moved from, and its size is still needed in the line before.
        piece().stmts.push_back(std::move(s));
    }

    void check_delay_slot(const Stmt &s) {
        unsigned t = op_traits(s.opcode, core_);
        if (after_branch_[cur_]) {
            if (t & T_BRANCH)
                error("branch in the delay slot of a branch");
            else if (t & T_TWO_WORDS)
                error("two-word instruction (movei) in the delay slot of a branch");
        }
        // Replaces the state with that of this instruction: after "jr" it is true, and after the
        // "nop" behind it false again. A branch refused in a slot still opens a slot of its own.
        after_branch_[cur_] = (t & T_BRANCH) != 0;
    }

    // ---- directives ----

    // Returns true for .align, after which a label starts a function.
    bool directive(const std::string &name, const std::string &rest) {
        std::vector<std::string> ops = split_operands(rest);
        if (name == ".text" || name == ".data" || name == ".bss") {
            select_section(name);
        } else if (name == ".section") {
            section_directive(ops);
        } else if (name == ".align" || name == ".balign") {
            align_directive(ops, false, false);
            // .balign pads in the same way, but a local label after it does not start a function.
            return name == ".align";
        } else if (name == ".p2alignw" || name == ".p2align") {
            align_directive(ops, true, name == ".p2alignw");
        } else if (name == ".global" || name == ".globl" || name == ".needs") {
            for (const std::string &s : ops)
                declare_global(s, name == ".needs");
        } else if (name == ".space" || name == ".skip") {
            space_directive(ops);
        } else if (name == ".byte" || name == ".2byte" || name == ".4byte" ||
                   name == ".short" || name == ".word" || name == ".long") {
            data_directive(name, ops);
        } else {
            error("unknown directive '" + name + "'");
        }
        return false;
    }

    void section_directive(const std::vector<std::string> &ops) {
        // Operands after the name, such as flags, are ignored.
        if (ops.empty() || ops[0].empty()) {
            error(".section needs a name");
            return;
        }
        std::string name = ops[0];
        // The length test keeps a lone quote, which is both front and back, from reaching substr
        // with a length that wraps around.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        select_section(name);
    }

    void declare_global(const std::string &name, bool needed) {
        if (name.empty() || !is_symbol_start(name[0])) {
            error("malformed symbol name '" + name + "'");
            return;
        }
        for (char c : name)
            if (!is_symbol_char(c)) {
                error("malformed symbol name '" + name + "'");
                return;
            }
        // A name under .needs goes into both sets. Whether it is defined anywhere is not asked
        // here.
        unit_.exported.insert(name);
        if (needed)
            unit_.needs.insert(name);
    }

    // A constant now: pass 1 must know sizes.
    bool constant(const std::string &text, int64_t &value) {
        // The lookup knows no symbol, so even a label defined further up is refused.
        ExprResult r = eval_expr(text, [](const std::string &) { return std::optional<int64_t>(); });
        if (!r.value) {
            // Cuts the ten characters of "undefined " off the message, turning "undefined symbol
            // 'x'" into "constant expected, found symbol 'x'".
            error(r.error.rfind("undefined symbol", 0) == 0
                      ? "constant expected, found " + r.error.substr(10)
                      : r.error);
            return false;
        }
        value = *r.value;
        return true;
    }

    void align_directive(const std::vector<std::string> &ops, bool power, bool word_fill) {
        // -1 stands for no fill value. The tests below look at fill < 0, so a negative fill
        // written in the source counts as none.
        int64_t n = 0, fill = -1;
        if (ops.empty() || ops.size() > 2 || !constant(ops[0], n))
            return ops.empty() || ops.size() > 2 ? error("alignment directive needs 1 or 2 operands")
                                                 : void();
        if (ops.size() == 2 && !constant(ops[1], fill))
            return;
        // An exponent outside 0 to 16 becomes -1, which the next test reports; 3 becomes 8.
        if (power)
            n = (n >= 0 && n <= 16) ? (int64_t(1) << n) : -1;
        // n & (n - 1) clears the lowest set bit, so it is zero just for powers of two.
        if (n <= 0 || n > 65536 || (n & (n - 1))) {
            error("alignment must be a power of two up to 65536");
            return;
        }
        uint32_t a = uint32_t(n);
        // The piece keeps the largest alignment requested in it, since offsets padded relative to
        // its start hold in memory only if the start is aligned as well.
        if (a > piece().align)
            piece().align = a;
        // At size 10 with alignment 8 this is (8 - 2) % 8 = 6. The outer modulo turns the 8 of an
        // already aligned size into 0.
        uint32_t pad = (a - piece().size % a) % a;
        // At an odd size one zero byte comes first, so the rest is a whole number of 16-bit words:
        // size 13 with alignment 8 needs 3 bytes, 1 and then 2.
        if (pad & 1) {
            add_fill(1, 0, false);
            --pad;
        }
        if (pad == 0)
            return;
        // Without a fill value, padding in a piece that already holds instructions uses the word
        // pattern, as .p2alignw does everywhere. Other pieces get zero bytes.
        bool code_fill = fill < 0 && (piece().has_code || word_fill);
        // An explicit value is kept to 16 bits for .p2alignw and to 8 bits for the other alignment
        // directives.
        if (word_fill || code_fill)
            add_fill(pad, uint16_t(fill < 0 ? 0xE400 : fill), true);
        else
            add_fill(pad, uint16_t(fill < 0 ? 0 : fill & 0xFF), false);
    }

    // Goes through add_stmt like any statement; Fill is the kind that .bss accepts.
    void add_fill(uint32_t size, uint16_t pattern, bool word) {
        Stmt s;
        s.kind = Stmt::Kind::Fill;
        s.size = size;
        s.fill = pattern;
        s.fill_word = word;
        add_stmt(std::move(s));
    }

    void space_directive(const std::vector<std::string> &ops) {
        int64_t n = 0, fill = 0;
        if (ops.empty() || ops.size() > 2) {
            error(".space needs a size");
            return;
        }
        if (!constant(ops[0], n) || (ops.size() == 2 && !constant(ops[1], fill)))
            return;
        // The limit of 0x1000000 is 16 MiB, and it also keeps the size within the 32 bits it is
        // cast to.
        if (n < 0 || n > 0x1000000) {
            error(".space size " + std::to_string(n) + " out of range");
            return;
        }
        add_fill(uint32_t(n), uint16_t(fill & 0xFF), false);
    }

    void data_directive(const std::string &name, const std::vector<std::string> &ops) {
        Stmt s;
        s.kind = Stmt::Kind::Data;
        // .word is two bytes here, like .short and .2byte.
        s.width = name == ".byte" ? 1 : (name == ".4byte" || name == ".long") ? 4 : 2;
        if (ops.empty()) {
            error(name + " needs at least one value");
            return;
        }
        for (const std::string &o : ops) {
            // A gap as in "1,,2" drops the whole directive, not just the one value.
            if (o.empty()) {
                error("empty value in " + name);
                return;
            }
            s.items.push_back(o);
        }
        // The values stay as text, since only their number matters for the size: three under .long
        // take 12 bytes. No alignment is added.
        s.size = uint32_t(s.width * s.items.size());
        add_stmt(std::move(s));
    }

    // ---- instructions ----

    Core section_core() const {
        // A local section decides the instruction set itself, so code in a ".dsp" section is
        // checked as DSP code even in a unit assembled for the GPU.
        switch (unit_.pieces[cur_].region) {
        case Region::GpuLocal: return Core::Gpu;
        case Region::DspLocal: return Core::Dsp;
        case Region::Main: return core_;
        }
        return core_;
    }

    void instruction(const std::string &name, const std::string &rest) {
        const Mnemonic *mn = find_mnemonic(name);
        if (!mn) {
            error("unknown mnemonic '" + name + "'");
            return;
        }
        Core c = section_core();
        if (!(mn->cores & (c == Core::Gpu ? ON_GPU : ON_DSP))) {
            error(std::string("'") + mn->name + "' is not a " +
                  (c == Core::Gpu ? "GPU" : "DSP") + " instruction");
            return;
        }
        Stmt s;
        s.kind = Stmt::Kind::Insn;
        s.mn = mn;
        s.opcode = mn->opcode;
        // The default length, which operands() raises for the MoveI form.
        s.size = 2;
        std::vector<std::string> ops = split_operands(rest);
        // An instruction with bad operands is dropped after its error and takes up no space.
        if (operands(*mn, ops, s))
            add_stmt(std::move(s));
    }

    // The bounds are inclusive. The error is reported here, so callers just give up on false; they
    // must ask before they index ops.
    bool count(const std::vector<std::string> &ops, size_t lo, size_t hi, const Mnemonic &mn) {
        if (ops.size() >= lo && ops.size() <= hi)
            return true;
        std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " or " + std::to_string(hi);
        error(std::string("'") + mn.name + "' takes " + want + " operand" + (hi == 1 ? "" : "s") +
              ", found " + std::to_string(ops.size()));
        return false;
    }

    // field is written on success alone. As in count(), the error is already reported when this
    // returns false.
    bool reg(const std::string &text, int &field, bool alt_ok = false) {
        bool alt_misused = false;
        int r = parse_register(text, alt_ok, alt_misused);
        if (r < 0) {
            error(looks_like_register(text) ? "unknown register '" + text + "'"
                                            : "register expected, found '" + text + "'");
            return false;
        }
        if (alt_misused) {
            error("alternate-bank register '" + text + "' is only valid in moveta/movefa");
            return false;
        }
        field = r;
        return true;
    }

    // The '#' is optional, so "#5" and "5" give the same text. It starts a comment only as the
    // first character of a line.
    static std::string immediate(const std::string &text) {
        return (!text.empty() && text[0] == '#') ? trim(text.substr(1)) : text;
    }

    bool operands(const Mnemonic &mn, const std::vector<std::string> &ops, Stmt &s) {
        switch (mn.form) {
        case Form::None:
            return count(ops, 0, 0, mn);
        case Form::RegReg:
            // Opcode 37 may name an alternate-bank register as its first operand and opcode 36 as
            // its second; elsewhere "R5" is an error.
            return count(ops, 2, 2, mn) && reg(ops[0], s.field1, mn.opcode == 37) &&
                   reg(ops[1], s.field2, mn.opcode == 36);
        case Form::Reg:
            // The single written operand goes into field2. field1 comes from the mnemonic table,
            // with 0 where the table holds a negative entry.
            s.field1 = mn.reg1 < 0 ? 0 : mn.reg1;
            return count(ops, 1, 1, mn) && reg(ops[0], s.field2);
        case Form::Quick:
        case Form::MoveI:
            if (!count(ops, 2, 2, mn) || !reg(ops[1], s.field2))
                return false;
            s.expr = immediate(ops[0]);
            if (s.expr.empty()) {
                error("missing immediate value");
                return false;
            }
            if (mn.form == Form::MoveI)
                s.size = 6;
            return true;
        case Form::Move:
            if (!count(ops, 2, 2, mn))
                return false;
            if (lower(ops[0]) == "pc") {
                // "move pc,r3" is a different opcode with no source register, so field1 is not
                // filled in.
                s.opcode = 51;
                return reg(ops[1], s.field2);
            }
            return reg(ops[0], s.field1) && reg(ops[1], s.field2);
        case Form::Load:
            return count(ops, 2, 2, mn) && memory(mn, ops[0], s) && reg(ops[1], s.field2);
        case Form::Store:
            // The operands are written in the opposite order to a load but fill the same fields:
            // the data register field2, the address field1.
            return count(ops, 2, 2, mn) && reg(ops[0], s.field2) && memory(mn, ops[1], s);
        case Form::Jump:
            // The condition may be left out, so the target is taken from the end of the list.
            return count(ops, 1, 2, mn) && branch_condition(ops, s) &&
                   jump_target(ops.back(), s);
        case Form::Jr:
            if (!count(ops, 1, 2, mn) || !branch_condition(ops, s))
                return false;
            s.expr = immediate(ops.back());
            if (s.expr.empty()) {
                error("missing branch target");
                return false;
            }
            return true;
        }
        return false;
    }

    bool branch_condition(const std::vector<std::string> &ops, Stmt &s) {
        // Zero is the code used when no condition is written.
        s.field2 = 0;
        if (ops.size() < 2)
            return true;
        int c = find_condition(ops[0]);
        if (c < 0) {
            int64_t v = 0;
            // The digit test comes before constant(), which would otherwise report an error of its
            // own for a misspelt name. A number such as 40 passes it but not the range test, and
            // ends as an unknown condition.
            if (!ops[0].empty() && std::isdigit(static_cast<unsigned char>(ops[0][0])) &&
                constant(ops[0], v) && v >= 0 && v <= 31)
                c = int(v);
        }
        if (c < 0) {
            error("unknown condition '" + ops[0] + "'");
            return false;
        }
        s.field2 = c;
        return true;
    }

    bool jump_target(const std::string &text, Stmt &s) {
        // Three characters are the least that leave something between the parentheses.
        if (text.size() < 3 || text.front() != '(' || text.back() != ')') {
            error("jump needs a register target such as (r30), found '" + text + "'");
            return false;
        }
        return reg(trim(text.substr(1, text.size() - 2)), s.field1);
    }

    // (Rn), (r14+n), (r15+n), (r14+Rn), (r15+Rn).
    bool memory(const Mnemonic &mn, const std::string &text, Stmt &s) {
        if (text.size() < 3 || text.front() != '(' || text.back() != ')') {
            error("memory operand expected, found '" + text + "'");
            return false;
        }
        std::string inner = trim(text.substr(1, text.size() - 2));
        size_t plus = inner.find('+');
        if (plus == std::string::npos)
            return reg(inner, s.field1);
        int base = 0;
        if (!reg(trim(inner.substr(0, plus)), base))
            return false;
        if (base != 14 && base != 15) {
            error("indexed addressing needs r14 or r15 as base, found 'r" + std::to_string(base) + "'");
            return false;
        }
        bool is_load = mn.form == Form::Load;
        // Indexing exists for opcodes 41 and 47 alone; other loads and stores take the plain (Rn)
        // form.
        if (mn.opcode != (is_load ? 41 : 47)) {
            error(std::string("'") + mn.name + "' has no indexed form");
            return false;
        }
        std::string index = trim(inner.substr(plus + 1));
        bool alt = false;
        int r = parse_register(index, false, alt);
        // An alternate-bank index such as "R3" does not enter here and is reported as an unknown
        // register below.
        if (r >= 0 && !alt) {
            s.field1 = r;
            // The base is part of the opcode, which leaves field1 free for the index: "load
            // (r15+r3),r0" becomes opcode 59 with field1 = 3.
            s.opcode = is_load ? (base == 14 ? 58 : 59) : (base == 14 ? 60 : 61);
            return true;
        }
        if (looks_like_register(index)) {
            error("unknown register '" + index + "'");
            return false;
        }
        // Whatever is no register is taken as an offset expression and kept as text: "load
        // (r14+8),r0" becomes opcode 43 with the expression "8".
        s.opcode = is_load ? (base == 14 ? 43 : 44) : (base == 14 ? 49 : 50);
        s.field1 = base; // kept for the "+0" case, which becomes (r14)
        s.expr = index;
        s.indexed_const = true;
        return true;
    }
};

} // namespace

Unit assemble(std::istream &in, const std::string &path, Core core, Diagnostics &diag) {
    // Each call uses a fresh Assembler. The Unit is returned even when errors were found, so the
    // caller has to consult diag before relying on it.
    return Assembler(path, core, diag).run(in);
}

} // namespace tarnsim
