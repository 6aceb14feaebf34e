// Assembly peephole in the emitter's window. Runs on every completed line:
// drops a test of a register whose flags the previous instruction already
// set, and fills an empty branch delay slot ("nop ;bds") with the
// instruction before the branch. Needs only the text of the last lines;
// keeps the flag-tracking state from line to line. Lines between
// ";startinline" and ";endinline" are never changed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "machines/jrisc/gen.h"
#include "machines/jrisc/gen_context.h"

namespace {

// What the peephole knows of a mnemonic, as bits: its effect on the flags
// (neither bit: the flags change but describe no register; unknown text is
// treated that way, conservatively), whether it may move into a delay slot
// (flag-preserving ones before any branch, flag-setting ones only before an
// unconditional one), and the few mnemonics the rules name.
enum MnemonicBits : unsigned {
  SETS = 1,       // Z and N describe the destination register afterwards
  KEEPS = 2,      // flags unchanged (the destination, if any, is written)
  SLOT_KEEPING = 4,
  SLOT_SETTING = 8,
  IS_CMPQ = 16,
  IS_JR = 32,
  IS_JUMP = 64,
  IS_NOP = 128,
};

struct Mnemonic {
  std::string_view name;
  unsigned bits;
};

constexpr unsigned SET_SLOT = SETS | SLOT_SETTING, KEEP_SLOT = KEEPS | SLOT_KEEPING;

constexpr Mnemonic kMnemonics[] = {
    {"abs", SET_SLOT},    {"add", SET_SLOT},     {"addc", SET_SLOT},   {"addq", SET_SLOT},
    {"and", SET_SLOT},    {"bclr", SET_SLOT},    {"bset", SET_SLOT},   {"imult", SETS},
    {"mtoi", SET_SLOT},   {"mult", SET_SLOT},    {"neg", SET_SLOT},    {"normi", SET_SLOT},
    {"not", SET_SLOT},    {"or", SET_SLOT},      {"ror", SET_SLOT},    {"rorq", SET_SLOT},
    {"sat8", SET_SLOT},   {"sat16", SET_SLOT},   {"sat24", SET_SLOT},  {"sh", SET_SLOT},
    {"sha", SET_SLOT},    {"sharq", SET_SLOT},   {"shlq", SET_SLOT},   {"shrq", SET_SLOT},
    {"sub", SET_SLOT},    {"subc", SET_SLOT},    {"subq", SET_SLOT},   {"xor", SET_SLOT},
    {"btst", SLOT_SETTING},
    {"addqt", KEEP_SLOT}, {"div", KEEPS},        {"load", KEEP_SLOT},  {"loadb", KEEP_SLOT},
    {"loadw", KEEP_SLOT}, {"loadp", KEEPS},      {"move", KEEP_SLOT},  {"movefa", KEEP_SLOT},
    {"movei", KEEPS},     {"moveq", KEEP_SLOT},  {"moveta", KEEP_SLOT}, {"nop", KEEPS | IS_NOP},
    {"resmac", KEEPS},    {"store", KEEP_SLOT},  {"storeb", KEEP_SLOT}, {"storew", KEEP_SLOT},
    {"storep", KEEPS},    {"subqt", KEEP_SLOT},
    {"unpack", SLOT_KEEPING},
    {"cmpq", IS_CMPQ},    {"jr", IS_JR},         {"jump", IS_JUMP},
};

// A mnemonic of up to eight characters as one number (the characters in
// order from the low byte), so that a lookup compares integers; longer
// text is no mnemonic of the table.
constexpr uint64_t pack(std::string_view m) {
  uint64_t k = 0;
  for (size_t i = 0; i < m.size(); i++) k |= uint64_t{static_cast<unsigned char>(m[i])} << (8 * i);
  return k;
}

// First-character dispatch: the table's entries grouped by their first
// letter, so that a mnemonic is compared with a handful of names at most.
struct MnemonicIndex {
  unsigned char first[27] = {};  // entries of letter c: key[first[c]] .. key[first[c + 1] - 1]
  uint64_t key[std::size(kMnemonics)] = {};
  unsigned bits[std::size(kMnemonics)] = {};
  MnemonicIndex() {
    int n = 0;
    for (int c = 0; c < 26; c++) {
      first[c] = static_cast<unsigned char>(n);
      for (const Mnemonic &e : kMnemonics)
        if (e.name[0] == 'a' + c) {
          key[n] = pack(e.name);
          bits[n++] = e.bits;
        }
    }
    first[26] = static_cast<unsigned char>(n);
  }
};
const MnemonicIndex kIndex;

unsigned mnemonic_bits(std::string_view m) {
  if (m.empty() || m.size() > 8 || m[0] < 'a' || m[0] > 'z') return 0;
  int c = m[0] - 'a';
  uint64_t k = pack(m);
  for (int i = kIndex.first[c]; i < kIndex.first[c + 1]; i++)
    if (kIndex.key[i] == k) return kIndex.bits[i];
  return 0;
}

// The peephole's memory between lines (the emitter feeds it one run's lines
// in order).
struct PeepState {
  int flags_reg = -1;  // register number (0..31) the flags describe; -1 none
  bool in_inline = false;
};
PeepState state;

// One instruction line "\tmnemonic\toperands[ ;comment]\n", split once;
// the views point into the line.
struct Insn {
  std::string_view mnemonic, operands, comment;
  unsigned bits = 0;
};

// Which characters end each field of an instruction line: one table
// lookup per character.
enum FieldEnd : unsigned char { END_MNEMONIC = 1, END_OPERANDS = 2, END_COMMENT = 4 };
struct FieldEnds {
  unsigned char of[256] = {};
  FieldEnds() {
    of[0] = of['\n'] = END_MNEMONIC | END_OPERANDS | END_COMMENT;
    of[static_cast<unsigned char>(' ')] = END_MNEMONIC | END_OPERANDS;
    of[static_cast<unsigned char>('\t')] = END_MNEMONIC;
  }
};
const FieldEnds kEnds;

const char *field_end(const char *p, unsigned char end) {
  while (!(kEnds.of[static_cast<unsigned char>(*p)] & end)) p++;
  return p;
}

bool parse_insn(const char *line, Insn *out) {
  if (line[0] != '\t' || line[1] == '.') return false;
  const char *m = line + 1;
  const char *p = field_end(m, END_MNEMONIC);
  out->mnemonic = std::string_view(m, p - m);
  if (out->mnemonic.empty()) return false;
  while (*p == '\t') p++;
  const char *o = p;
  p = field_end(p, END_OPERANDS);
  out->operands = std::string_view(o, p - o);
  while (*p == ' ') p++;
  const char *c = p;
  p = field_end(p, END_COMMENT);
  out->comment = std::string_view(c, p - c);
  out->bits = mnemonic_bits(out->mnemonic);
  return true;
}

// Reads "r<n>" at text[*pos]; n in 0..31.
bool read_reg(std::string_view text, size_t *pos, int *reg) {
  size_t p = *pos;
  if (p >= text.size() || text[p] != 'r') return false;
  p++;
  int n = 0, digits = 0;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9' && digits < 3) {
    n = n * 10 + (text[p++] - '0');
    digits++;
  }
  if (digits == 0 || n > 31) return false;
  *pos = p;
  *reg = n;
  return true;
}

// The register an instruction writes, read from its last operand when that
// is a plain register; -1 for stores, compares and anything else.
int written_reg(const Insn &insn) {
  std::string_view ops = insn.operands;
  size_t comma = ops.rfind(',');
  size_t start = comma == std::string_view::npos ? 0 : comma + 1;
  if (start < ops.size() && ops[start] == '(') return -1;
  int reg;
  size_t p = start;
  if (!read_reg(ops, &p, &reg) || p != ops.size()) return -1;
  return reg;
}

// Tracks which register the flags describe after a line (`insn` is null
// for labels, directives and comments).
void track_flags(const Insn *insn) {
  if (!insn || !(insn->bits & (SETS | KEEPS))) {
    state.flags_reg = -1;
    return;
  }
  int dest = written_reg(*insn);
  if (insn->bits & SETS) state.flags_reg = dest;
  else if (dest >= 0 && dest == state.flags_reg) state.flags_reg = -1;
}

// "\tcmpq\t0,r<n> ;tst\n": the register tested, else -1.
int tested_reg(const Insn &insn) {
  if (!(insn.bits & IS_CMPQ) || insn.comment != ";tst") return -1;
  if (insn.operands.substr(0, 2) != "0,") return -1;
  int reg;
  size_t p = 2;
  if (!read_reg(insn.operands, &p, &reg) || p != insn.operands.size()) return -1;
  return reg;
}

void set_line(AsmWindow *w, int index, const std::string &text) {
  snprintf(w->lines[index], ASM_LINE_SIZE, "%s", text.c_str());
}

bool is_branch_line(const char *line) {
  Insn insn;
  return parse_insn(line, &insn) && (insn.bits & (IS_JR | IS_JUMP));
}

// Register a "jump [cc,](rN)" reads its target from; -1 for jr.
int jump_target_reg(const Insn &branch) {
  if (!(branch.bits & IS_JUMP)) return -1;
  size_t open = branch.operands.find('(');
  if (open == std::string_view::npos) return -1;
  int reg;
  size_t p = open + 1;
  return read_reg(branch.operands, &p, &reg) ? reg : -1;
}

bool slot_candidate_ok(const Insn &cand, const Insn &branch) {
  bool always = !branch.operands.empty() &&
                (branch.operands[0] == 't' || branch.operands[0] == '(');
  bool ok = (cand.bits & SLOT_KEEPING) || (always && (cand.bits & SLOT_SETTING));
  if (!ok || cand.operands.find("pc") != std::string_view::npos) return false;
  if ((branch.bits & IS_JR) && cand.operands.find("r28") != std::string_view::npos) return false;
  // The jump has read its target register before the slot runs.
  int target = jump_target_reg(branch);
  return target < 0 || written_reg(cand) != target;
}

// Moves the instruction before the branch into the empty slot.
bool fill_delay_slot(AsmWindow *w, int newest, int count) {
  int bi = (newest + ASM_WINDOW - 1) % ASM_WINDOW;
  int ci = (newest + ASM_WINDOW - 2) % ASM_WINDOW;
  Insn branch, cand;
  if (!parse_insn(w->lines[bi], &branch)) ierror("machines/jrisc/machine");
  bool movable = parse_insn(w->lines[ci], &cand) && slot_candidate_ok(cand, branch);
  // The candidate must not itself sit in the delay slot of an older branch.
  if (movable && count >= 4 && is_branch_line(w->lines[(newest + 1) % ASM_WINDOW])) movable = false;
  if (!movable) {
    set_line(w, newest, "\tnop\n");
    return false;
  }
  std::string branch_text = w->lines[bi], cand_text = w->lines[ci];
  set_line(w, ci, branch_text);
  set_line(w, bi, cand_text);
  set_line(w, newest, "# barrier\n");
  state.flags_reg = -1;
  return true;
}

// The newest line is read once; every rule works on that decoded form.
bool run_peephole(AsmWindow *w, int newest, int count) {
  const char *line = w->lines[newest];
  if (line[0] == ';') {
    if (strcmp(line, ";startinline\n") == 0) {
      state.in_inline = true;
      state.flags_reg = -1;
      return false;
    }
    if (strcmp(line, ";endinline\n") == 0) {
      state.in_inline = false;
      return false;
    }
  }
  if (state.in_inline) return false;
  Insn insn;
  if (!parse_insn(line, &insn)) {
    track_flags(nullptr);
    return false;
  }
  if (insn.bits & IS_CMPQ) {
    int tested = tested_reg(insn);
    if (tested >= 0) {
      if (tested == state.flags_reg) {
        asm_drop_last();
        return true;
      }
      char text[32];
      snprintf(text, sizeof text, "\tcmpq\t0,r%d\n", tested);
      set_line(w, newest, text);
    }
    track_flags(&insn);  // a compare describes no register
    return false;
  }
  if ((insn.bits & IS_NOP) && count >= 3 && strcmp(line, "\tnop ;bds\n") == 0)
    return fill_delay_slot(w, newest, count);
  track_flags(&insn);
  return false;
}

}  // namespace

bool jrisc_peephole(AsmWindow *w, int newest, int count) {
  if (gen_option_no_peephole()) return false;
  return run_peephole(w, newest, count);
}

void reset_peephole() { state = PeepState{}; }
