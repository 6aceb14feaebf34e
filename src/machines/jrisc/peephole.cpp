// Assembly peephole in the emitter's window. Runs on every completed line:
// drops a test of a register whose flags the previous instruction already
// set, and fills an empty branch delay slot ("nop ;bds") with the
// instruction before the branch. Needs only the text of the last lines;
// keeps the flag-tracking state from line to line. Lines between
// ";startinline" and ";endinline" are never changed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machines/jrisc/gen.h"
#include "machines/jrisc/gen_context.h"

namespace {

// What an instruction does to the flags.
enum class FlagEffect {
  sets,      // Z and N describe the destination register afterwards
  keeps,     // flags unchanged (the destination, if any, is written)
  clobbers,  // flags changed, but describe no register
};

struct MnemonicEffect {
  const char *name;
  FlagEffect effect;
};

// Everything not listed clobbers (unknown text is treated conservatively).
constexpr MnemonicEffect kEffects[] = {
    {"abs", FlagEffect::sets},     {"add", FlagEffect::sets},
    {"addc", FlagEffect::sets},    {"addq", FlagEffect::sets},
    {"and", FlagEffect::sets},     {"bclr", FlagEffect::sets},
    {"bset", FlagEffect::sets},    {"imult", FlagEffect::sets},
    {"mtoi", FlagEffect::sets},    {"mult", FlagEffect::sets},
    {"neg", FlagEffect::sets},     {"normi", FlagEffect::sets},
    {"not", FlagEffect::sets},     {"or", FlagEffect::sets},
    {"ror", FlagEffect::sets},     {"rorq", FlagEffect::sets},
    {"sat8", FlagEffect::sets},    {"sat16", FlagEffect::sets},
    {"sat24", FlagEffect::sets},   {"sh", FlagEffect::sets},
    {"sha", FlagEffect::sets},     {"sharq", FlagEffect::sets},
    {"shlq", FlagEffect::sets},    {"shrq", FlagEffect::sets},
    {"sub", FlagEffect::sets},     {"subc", FlagEffect::sets},
    {"subq", FlagEffect::sets},    {"xor", FlagEffect::sets},
    {"addqt", FlagEffect::keeps},  {"div", FlagEffect::keeps},
    {"load", FlagEffect::keeps},   {"loadb", FlagEffect::keeps},
    {"loadw", FlagEffect::keeps},  {"loadp", FlagEffect::keeps},
    {"move", FlagEffect::keeps},   {"movefa", FlagEffect::keeps},
    {"movei", FlagEffect::keeps},  {"moveq", FlagEffect::keeps},
    {"moveta", FlagEffect::keeps}, {"nop", FlagEffect::keeps},
    {"resmac", FlagEffect::keeps}, {"store", FlagEffect::keeps},
    {"storeb", FlagEffect::keeps}, {"storew", FlagEffect::keeps},
    {"storep", FlagEffect::keeps}, {"subqt", FlagEffect::keeps},
};

// Instructions that may move into a delay slot: the flag-preserving ones
// before any branch, the flag-setting ones only before an unconditional one.
constexpr const char *kSlotKeeping[] = {
    "addqt", "load", "loadb", "loadw", "move", "movefa", "moveq",
    "moveta", "store", "storeb", "storew", "subqt", "unpack",
};
constexpr const char *kSlotSetting[] = {
    "abs", "add", "addc", "addq", "and", "bclr", "bset", "btst", "mtoi", "mult",
    "neg", "normi", "not", "or", "ror", "rorq", "sat8", "sat16", "sat24", "sh",
    "sha", "sharq", "shlq", "shrq", "sub", "subc", "subq", "xor",
};

// The peephole's memory between lines (the emitter feeds it one run's lines
// in order).
struct PeepState {
  int flags_reg = -1;  // register number (0..31) the flags describe; -1 none
  bool in_inline = false;
};
PeepState state;

// One instruction line "\tmnemonic\toperands[ ;comment]\n", split.
struct Insn {
  std::string mnemonic, operands, comment;
};

bool parse_insn(const char *line, Insn *out) {
  if (line[0] != '\t' || line[1] == '.') return false;
  const char *p = line + 1;
  const char *m = p;
  while (*p && *p != '\t' && *p != ' ' && *p != '\n') p++;
  out->mnemonic.assign(m, p - m);
  if (out->mnemonic.empty()) return false;
  while (*p == '\t') p++;
  const char *o = p;
  while (*p && *p != ' ' && *p != '\n') p++;
  out->operands.assign(o, p - o);
  while (*p == ' ') p++;
  const char *c = p;
  while (*p && *p != '\n') p++;
  out->comment.assign(c, p - c);
  return true;
}

bool in_list(const std::string &name, const char *const *list, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (name == list[i]) return true;
  return false;
}

FlagEffect effect_of(const std::string &mnemonic) {
  for (const MnemonicEffect &e : kEffects)
    if (mnemonic == e.name) return e.effect;
  return FlagEffect::clobbers;
}

// Reads "r<n>" at text[*pos]; n in 0..31.
bool read_reg(const std::string &text, size_t *pos, int *reg) {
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
  const std::string &ops = insn.operands;
  size_t comma = ops.rfind(',');
  size_t start = comma == std::string::npos ? 0 : comma + 1;
  if (start < ops.size() && ops[start] == '(') return -1;
  int reg;
  size_t p = start;
  if (!read_reg(ops, &p, &reg) || p != ops.size()) return -1;
  return reg;
}

// Tracks which register the flags describe after `line`.
void track_flags(const char *line) {
  Insn insn;
  if (!parse_insn(line, &insn)) {
    state.flags_reg = -1;  // labels, directives, comments
    return;
  }
  int dest = written_reg(insn);
  switch (effect_of(insn.mnemonic)) {
    case FlagEffect::sets:
      state.flags_reg = dest;
      return;
    case FlagEffect::keeps:
      if (dest >= 0 && dest == state.flags_reg) state.flags_reg = -1;
      return;
    case FlagEffect::clobbers:
      state.flags_reg = -1;
      return;
  }
}

// "\tcmpq\t0,r<n> ;tst\n": the register tested, else -1.
int tested_reg(const char *line) {
  Insn insn;
  if (!parse_insn(line, &insn) || insn.mnemonic != "cmpq" || insn.comment != ";tst") return -1;
  if (insn.operands.compare(0, 2, "0,") != 0) return -1;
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
  return parse_insn(line, &insn) && (insn.mnemonic == "jr" || insn.mnemonic == "jump");
}

// Register a "jump [cc,](rN)" reads its target from; -1 for jr.
int jump_target_reg(const Insn &branch) {
  if (branch.mnemonic != "jump") return -1;
  size_t open = branch.operands.find('(');
  if (open == std::string::npos) return -1;
  int reg;
  size_t p = open + 1;
  return read_reg(branch.operands, &p, &reg) ? reg : -1;
}

bool slot_candidate_ok(const Insn &cand, const Insn &branch) {
  bool always = !branch.operands.empty() &&
                (branch.operands[0] == 't' || branch.operands[0] == '(');
  bool ok = in_list(cand.mnemonic, kSlotKeeping, std::size(kSlotKeeping)) ||
            (always && in_list(cand.mnemonic, kSlotSetting, std::size(kSlotSetting)));
  if (!ok || cand.operands.find("pc") != std::string::npos) return false;
  if (branch.mnemonic == "jr" && cand.operands.find("r28") != std::string::npos) return false;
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

bool run_peephole(AsmWindow *w, int newest, int count) {
  const char *line = w->lines[newest];
  if (strcmp(line, ";startinline\n") == 0) {
    state.in_inline = true;
    state.flags_reg = -1;
    return false;
  }
  if (strcmp(line, ";endinline\n") == 0) {
    state.in_inline = false;
    return false;
  }
  if (state.in_inline) return false;
  int tested = tested_reg(line);
  if (tested >= 0) {
    if (tested == state.flags_reg) {
      asm_drop_last();
      return true;
    }
    char text[32];
    snprintf(text, sizeof text, "\tcmpq\t0,r%d\n", tested);
    set_line(w, newest, text);
  }
  if (count >= 3 && strcmp(line, "\tnop ;bds\n") == 0) return fill_delay_slot(w, newest, count);
  track_flags(line);
  return false;
}

}  // namespace

bool jrisc_peephole(AsmWindow *w, int newest, int count) {
  if (gen_option_no_peephole()) return false;
  return run_peephole(w, newest, count);
}

void reset_peephole() { state = PeepState{}; }
