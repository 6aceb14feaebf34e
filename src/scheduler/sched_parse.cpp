// Reading and classifying input lines.
//
// Contract: read_line returns each input line whole, whatever its length or
// bytes. parse_insn decides from the text alone whether a line is a movable
// instruction and, if so, which resources it reads and writes and how long its
// result takes; every line it cannot fully account for is a barrier.
// classify_line adds the rule that needs the lines before: the instruction in
// a jump's delay slot stays in place.
#include <algorithm>
#include <cctype>
#include <climits>

#include "tarnsched.h"

bool read_line(std::FILE *in, std::string &line) {
  line.clear();
  char piece[PIECE_CHARS];
  int c = 0;
  while (c != '\n') {
    int n = 0;
    while (n < PIECE_CHARS && (c = std::getc(in)) != EOF) {
      piece[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    line.append(piece, n);
    if (c == EOF) break;
  }
  return !line.empty();
}

namespace {

// A cursor over one line with the matching rules of a scanf format: a blank
// in the pattern skips any white space, everything else matches exactly.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  void skip_blanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  }
  bool lit(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool lit(std::string_view s) {
    if (text_.substr(pos_, s.size()) != s) return false;
    pos_ += s.size();
    return true;
  }
  // The next run of non-blank characters, after skipping blanks.
  bool word(std::string_view &w) {
    skip_blanks();
    size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
    w = text_.substr(start, pos_ - start);
    return !w.empty();
  }
  // An optionally signed decimal number; its value saturates.
  bool number(long &value) {
    bool negative = lit('-');
    if (!negative) lit('+');
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) return false;
    value = 0;
    while (pos_ < text_.size() && is_digit(text_[pos_]))
      value = std::min(value * 10 + (text_[pos_++] - '0'), 1L << 40);
    if (negative) value = -value;
    return true;
  }
  // "r" and a register number 0..63.
  bool reg(int &r) {
    long n = 0;
    if (!lit('r') || pos_ >= text_.size() || !is_digit(text_[pos_])) return false;
    if (!number(n) || n >= NUM_REGS) return false;
    r = static_cast<int>(n);
    return true;
  }
  // Nothing but blanks and perhaps a ";" comment is left: the operands were
  // read completely.
  bool end_of_operands() {
    skip_blanks();
    return pos_ == text_.size() || text_[pos_] == ';';
  }
  std::string_view rest() const { return text_.substr(pos_); }

 private:
  static bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)); }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  size_t pos_ = 0;
};

// What is known about the line once its mnemonic is read.
struct Insn {
  SchedRun &run;
  SchedInsn &slot;
  std::string_view mnemonic;

  void use(int r) { slot.uses.set(r); }
  void modify(int r) { slot.modifies.set(r); }
  // Written without being read: the processor does not wait for an older
  // load or div of the same register to finish first.
  void overwrite(int r) {
    modify(r);
    slot.overwrites.set(r);
  }
};

// Mnemonics that leave the flags alone; every other instruction, known or
// not, is taken to write them.
constexpr std::string_view flag_keepers[] = {"addqt", "subqt", "move",  "moveq",  "movei", "moveta",
                                             "movefa", "div",  "imacn", "resmac", "nop"};

bool writes_flags(std::string_view m) {
  return std::find(std::begin(flag_keepers), std::end(flag_keepers), m) == std::end(flag_keepers);
}

// Assemblers take mnemonics in either case; the checks that keep lines in
// place must too.
std::string lower(std::string_view m) {
  std::string s(m);
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool is_jump(std::string_view m) { return lower(m) == "jr" || lower(m) == "jump"; }

// Instructions with effects the resource sets cannot express: the multiply-
// accumulate chain lives in the ALU result register, which nearly every ALU
// instruction overwrites; mmult reads memory and the other register bank;
// loadp fills a memory-mapped register that a later load reads.
bool is_unmovable(std::string_view mnemonic) {
  std::string m = lower(mnemonic);
  return m == "imultn" || m == "imacn" || m == "resmac" || m == "mmult" || m == "loadp";
}

// Comments, directives, labels and blank lines hold no instruction.
bool is_mnemonic(std::string_view w) {
  return w.size() <= 19 && std::isalpha(static_cast<unsigned char>(w[0])) &&
         w.find(':') == std::string_view::npos;
}

// Whether the instruction writes the condition codes: always under "# setcc",
// otherwise when the processor sets flags for it.
bool sets_cc(const Insn &in) { return in.run.setcc != 0 || writes_flags(in.mnemonic); }

// "l<n>:" at the start of the line.
bool parse_label(SchedInsn &slot) {
  Scanner sc(slot.text);
  long n = 0;
  if (!sc.lit('l') || !sc.number(n) || !sc.lit(':')) return false;
  slot.flags = SI_LABEL | SI_NO_CODE;
  slot.label = static_cast<unsigned>(n);
  return true;
}

// "# setcc <n>".
bool parse_setcc(SchedRun &run, SchedInsn &slot) {
  Scanner sc(slot.text);
  long n = 0;
  if (!sc.lit('#')) return false;
  sc.skip_blanks();
  if (!sc.lit("setcc")) return false;
  sc.skip_blanks();
  if (!sc.number(n)) return false;
  run.setcc = static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
  slot.flags = SI_BARRIER | SI_NO_CODE;
  return true;
}

// "move pc,rN" stores its own address, which a call sequence turns into the
// return address by adding the bytes up to the end of the jump's delay slot.
// Nothing may cross it, so it is a barrier.
bool parse_move_pc(Insn &in, Scanner sc) {
  int d = 0;
  if (in.mnemonic != "move") return false;
  sc.skip_blanks();
  if (!sc.lit("pc,") || !sc.reg(d) || !sc.end_of_operands()) return false;
  in.modify(d);
  in.slot.latency = 2;
  in.slot.flags = SI_BARRIER;
  return true;
}

// "movei <anything>,rN": the immediate may be a symbol or an expression.
bool parse_movei(Insn &in, Scanner sc) {
  if (in.mnemonic != "movei") return false;
  std::string_view rest = sc.rest();
  size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  Scanner after(rest.substr(comma + 1));
  int d = 0;
  if (!after.reg(d) || !after.end_of_operands()) return false;
  in.overwrite(d);
  in.slot.kind = InsnKind::movei;
  return true;
}

InsnKind reg_reg_kind(std::string_view m) {
  if (m == "div") return InsnKind::div;
  if (m == "move" || m == "moveta") return InsnKind::move;
  return InsnKind::alu;
}

// Two-register instructions that do not read their destination.
bool reads_destination(std::string_view m) {
  return m != "move" && m != "mtoi" && m != "normi";
}

// "op rS,rD".
bool parse_reg_reg(Insn &in, Scanner sc) {
  int s = 0, d = 0;
  sc.skip_blanks();
  if (!sc.reg(s) || !sc.lit(',') || !sc.reg(d) || !sc.end_of_operands()) return false;
  std::string_view m = in.mnemonic;
  in.use(s);
  if (m != "move") in.use(d);
  if (m != "cmp") in.modify(d);
  if (!reads_destination(m) && s != d) in.overwrite(d);
  in.slot.kind = reg_reg_kind(m);
  if (m == "move") {
    in.slot.latency = 2;
    return true;
  }
  if (m == "cmp" || sets_cc(in)) in.modify(RES_CC);
  if (m != "cmp") in.modify(RES_FLAGS);
  if (m == "addc" || m == "subc") in.use(RES_CC);
  if (m == "div") in.slot.latency = 18;
  return true;
}

// "op n,rD".
bool parse_imm_reg(Insn &in, Scanner sc) {
  long n = 0;
  int d = 0;
  sc.skip_blanks();
  if (!sc.number(n) || !sc.lit(',') || !sc.reg(d) || !sc.end_of_operands()) return false;
  std::string_view m = in.mnemonic;
  in.use(d);
  if (m != "cmpq") in.modify(d);
  in.slot.kind = InsnKind::alu;
  if (m == "moveq") {
    in.overwrite(d);
    in.slot.kind = InsnKind::move;
    in.slot.latency = 2;
  }
  if (m == "addqt" || m == "subqt") return true;
  if (m == "cmpq" || sets_cc(in)) in.modify(RES_CC);
  return true;
}

// A memory operand "(rA)", "(rA+n)" or "(rA+rI)".
struct Address {
  int base = 0;
  int index = -1;  // none
  bool indexed = false;  // base plus a number or a register: the ALU adds first
  unsigned latency = 4;  // of an access through it
};

bool parse_address(Scanner &sc, Address &a) {
  long n = 0;
  if (!sc.lit('(') || !sc.reg(a.base)) return false;
  if (sc.lit(')')) return true;
  if (!sc.lit('+')) return false;
  a.indexed = true;
  a.latency = 6;
  if (sc.reg(a.index)) return sc.lit(')');
  return sc.number(n) && sc.lit(')');
}

void use_address(Insn &in, const Address &a) {
  in.use(a.base);
  if (a.index >= 0) in.use(a.index);
  in.slot.latency = a.latency;
}

// "op (address),rD".
bool parse_load(Insn &in, Scanner sc) {
  Address a;
  int d = 0;
  sc.skip_blanks();
  if (!parse_address(sc, a) || !sc.lit(',') || !sc.reg(d) || !sc.end_of_operands()) return false;
  use_address(in, a);
  in.use(MEM);
  in.modify(d);
  if (d != a.base && d != a.index) in.overwrite(d);
  in.slot.kind = a.indexed ? InsnKind::load_indexed : InsnKind::load;
  return true;
}

// "op rV,(address)".
bool parse_store(Insn &in, Scanner sc) {
  Address a;
  int v = 0;
  sc.skip_blanks();
  if (!sc.reg(v) || !sc.lit(',') || !parse_address(sc, a) || !sc.end_of_operands()) return false;
  use_address(in, a);
  in.use(v);
  in.modify(a.base);
  in.modify(MEM);
  in.slot.kind = a.indexed ? InsnKind::store_indexed : InsnKind::store;
  return true;
}

// "op rD".
bool parse_one_reg(Insn &in, Scanner sc) {
  int d = 0;
  sc.skip_blanks();
  if (!sc.reg(d) || !sc.end_of_operands()) return false;
  in.use(d);
  in.modify(d);
  in.slot.kind = InsnKind::alu;
  if (in.mnemonic == "test" || sets_cc(in)) in.modify(RES_CC);
  return true;
}

using OperandForm = bool (*)(Insn &, Scanner);
// In order of matching: the first form that reads the whole operand text wins.
constexpr OperandForm operand_forms[] = {parse_move_pc, parse_movei, parse_reg_reg, parse_imm_reg,
                                         parse_load,    parse_store, parse_one_reg};

// Lines that are no instruction, or whose instruction must not move.
bool parse_fixed_line(SchedInsn &slot, std::string_view mnemonic) {
  if (mnemonic.empty() || !is_mnemonic(mnemonic)) {
    slot.flags = SI_BARRIER | SI_NO_CODE;
    return true;
  }
  if (mnemonic == "nop") {
    slot.flags = SI_BARRIER;
    slot.latency = 1;
    return true;
  }
  if (is_jump(mnemonic)) {
    slot.flags = SI_BARRIER | SI_JUMP;
    return true;
  }
  if (is_unmovable(mnemonic)) {
    slot.flags = SI_BARRIER;
    return true;
  }
  return false;
}

// Section directives decide where the code after them runs: the sections
// named ".gpu..." and ".dsp..." lie in the cores' local RAM, every other one
// in main memory.
void note_section(SchedRun &run, std::string_view text) {
  Scanner sc(text);
  std::string_view directive, name;
  if (!sc.word(directive)) return;
  if (directive == ".text" || directive == ".data" || directive == ".bss") {
    run.local_code = false;
    return;
  }
  if (directive != ".section" || !sc.word(name)) return;
  if (name[0] == '"') name.remove_prefix(1);
  run.local_code = name.starts_with(".gpu") || name.starts_with(".dsp");
}

}  // namespace

void parse_insn(SchedRun &run, SchedInsn &slot) {
  if (parse_label(slot)) return;
  slot.pipelines = 1;
  slot.latency = DEFAULT_LATENCY;
  if (parse_setcc(run, slot)) return;
  Scanner sc(slot.text);
  std::string_view mnemonic;
  sc.word(mnemonic);
  if (parse_fixed_line(slot, mnemonic)) return;
  Insn in{run, slot, mnemonic};
  for (OperandForm form : operand_forms)
    if (form(in, sc)) return;
  slot.flags = SI_BARRIER;
}

void classify_line(SchedRun &run, SchedInsn &slot) {
  parse_insn(run, slot);
  // A last line without its newline cannot move: another line written after
  // it would be joined to it.
  if (slot.text.empty() || slot.text.back() != '\n') slot.flags |= SI_BARRIER;
  if (run.delay_slot_due && !(slot.flags & SI_NO_CODE)) {
    // The delay slot runs on both paths of the jump; it must stay the very
    // next instruction.
    slot.flags |= SI_BARRIER;
    run.delay_slot_due = false;
  }
  if (slot.flags & SI_JUMP) run.delay_slot_due = true;
  if (slot.flags & SI_NO_CODE) note_section(run, slot.text);
  set_timing(slot, run.local_code);
}
