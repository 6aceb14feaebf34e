// Randomized check that scheduling keeps the meaning of a program: random
// assembly files are scheduled and every pair of lines that the processor
// orders (a register, the flags or memory written by one and read or written
// by the other) must come out in the input order; lines that nothing may
// cross (labels, jumps and their delay slots, move pc, unknown lines) keep
// their place and the set of lines on either side of them.
//
// The read and write sets below are taken from the instruction set, not from
// the scheduler, so a wrong resource set in the parser shows up here too.
//
// Loads and div write their register late, and a later write of it that
// reads nothing of it first is not held back by the processor: such a write
// must not come closer to the load or div than it was, across fixed lines
// too, and a load or div whose register nothing touches again must not move
// closer to the end.
#include <gtest/gtest.h>

#include <bitset>
#include <map>
#include <random>
#include <vector>

#include "sched_test_util.h"

namespace {

constexpr int FLAGS = 64, MEMORY = 65;
using Effects = std::bitset<66>;

struct Line {
  std::string text;
  bool pinned = false;  // must keep its place
  bool jump = false;
  Effects reads, writes;
  int late = -1;  // the register a load or div writes
};

// How an instruction form touches its operands: 'a' and 'b' are the first and
// second register, 'f' the flags, 'm' memory.
struct Form {
  const char *pattern;  // A, B: registers; N: a small number; 14/15 fixed
  const char *reads;
  const char *writes;
  bool late = false;  // its 'b' register is written late
};

const Form forms[] = {
    {"add rA,rB", "ab", "bf"},       {"sub rA,rB", "ab", "bf"},       {"and rA,rB", "ab", "bf"},
    {"xor rA,rB", "ab", "bf"},       {"imult rA,rB", "ab", "bf"},     {"sha rA,rB", "ab", "bf"},
    {"addc rA,rB", "abf", "bf"},     {"subc rA,rB", "abf", "bf"},     {"cmp rA,rB", "ab", "f"},
    {"move rA,rB", "a", "b"},        {"div rA,rB", "ab", "b", true},  {"addq N,rB", "b", "bf"},
    {"subq N,rB", "b", "bf"},        {"shlq N,rB", "b", "bf"},        {"btst N,rB", "b", "f"},
    {"cmpq N,rB", "b", "f"},         {"addqt N,rB", "b", "b"},        {"subqt N,rB", "b", "b"},
    {"moveq N,rB", "", "b"},         {"movei #lN,rB", "", "b"},       {"movei _sym,rB", "", "b"},
    {"neg rB", "b", "bf"},           {"not rB", "b", "bf"},           {"abs rB", "b", "bf"},
    {"load (rA),rB", "am", "b", true},     {"loadb (rA),rB", "am", "b", true},
    {"load (r14+N),rB", "m", "b", true},   {"load (r15+rA),rB", "am", "b", true},
    {"store rA,(rB)", "ab", "m"},          {"storew rA,(rB)", "ab", "m"},
    {"store rA,(r14+N)", "a", "m"},        {"store rA,(r15+rB)", "ab", "m"},
};

// Lines that must stay where they are; "J" marks a jump.
const char *const fixed_lines[] = {
    "lN:",           "# barrier",    "\tnop",        "\tnop ;bds",   "\t.text",
    "\tmove\tpc,r27", "J\tjr\tnz,lN", "J\tjr\tt,lN",  "J\tjump\t(r30)", "\timultn\trA,rB",
    "\tresmac\trB",  "\tadd\tRA,rB", "# setcc 1",   "# setcc 0",
};

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  Line movable() {
    const Form &f = forms[pick(std::size(forms))];
    int a = reg(), b = reg();
    Line l;
    l.text = "\t" + fill(f.pattern, a, b);
    l.text.insert(l.text.find(' '), 1, '\t');
    l.text.erase(l.text.find(' '), 1);
    mark(l.reads, f.reads, a, b);
    mark(l.writes, f.writes, a, b);
    if (std::string(f.pattern).find("r14") != std::string::npos) l.reads.set(14);
    if (std::string(f.pattern).find("r15") != std::string::npos) l.reads.set(15);
    if (f.late) l.late = b;
    return l;
  }

  Line fixed() {
    std::string t = fill(fixed_lines[pick(std::size(fixed_lines))], reg(), reg());
    Line l;
    l.pinned = true;
    l.jump = t[0] == 'J';
    l.text = l.jump ? t.substr(1) : t;
    return l;
  }

  int pick(size_t n) { return std::uniform_int_distribution<int>(0, int(n) - 1)(rng_); }

 private:
  // Few registers, so that dependences are common; r14 and r15 are also bases.
  int reg() {
    static const int regs[] = {0, 1, 2, 3, 4, 5, 14, 15};
    return regs[pick(std::size(regs))];
  }

  std::string fill(const char *pattern, int a, int b) {
    std::string s;
    for (const char *p = pattern; *p; ++p) {
      if (*p == 'A') s += std::to_string(a);
      else if (*p == 'B') s += std::to_string(b);
      else if (*p == 'N') s += std::to_string(1 + pick(15));
      else s += *p;
    }
    return s;
  }

  static void mark(Effects &e, const char *what, int a, int b) {
    for (const char *p = what; *p; ++p) {
      if (*p == 'a') e.set(a);
      if (*p == 'b') e.set(b);
      if (*p == 'f') e.set(FLAGS);
      if (*p == 'm') e.set(MEMORY);
    }
  }

  std::mt19937 rng_;
};

// A random file; every line is made unique by a trailing comment. The line
// after a jump is its delay slot and is pinned as well.
std::vector<Line> random_file(Generator &g, int size) {
  std::vector<Line> file;
  bool slot_due = false;
  for (int i = 0; i < size; ++i) {
    Line l = g.pick(8) == 0 ? g.fixed() : g.movable();
    if (slot_due && l.text[0] == '\t') {
      l.pinned = true;
      slot_due = false;
    }
    slot_due = slot_due || l.jump;
    l.text += " ;" + std::to_string(i);
    file.push_back(l);
  }
  return file;
}

bool ordered(const Line &a, const Line &b) {
  return (a.writes & (b.reads | b.writes)).any() || (a.reads & b.writes).any();
}

// The segment of each line in the given order: how many pinned lines come
// before it (a pinned line is a segment of its own).
std::vector<int> segments(const std::vector<const Line *> &order) {
  std::vector<int> seg;
  int n = 0;
  for (const Line *l : order) {
    if (l->pinned) ++n;
    seg.push_back(l->pinned ? -n : n);
  }
  return seg;
}

// For the load or div at input position i: the next line that reads or
// writes its register, wherever it is; a fixed line of the checker's own
// reads and writes nothing.
void check_late_write(const std::vector<Line> &file, const std::vector<int> &pos, size_t i) {
  int r = file[i].late;
  size_t j = i + 1;
  while (j < file.size() && !file[j].reads[r] && !file[j].writes[r]) ++j;
  if (j == file.size()) {
    ASSERT_LE(pos[i], int(i)) << "\"" << file[i].text << "\" moved closer to the end";
    return;
  }
  if (file[j].reads[r]) return;  // the reader waits for the result
  ASSERT_GE(pos[j] - pos[i], int(j - i))
      << "\"" << file[j].text << "\" came closer to \"" << file[i].text << "\"";
}

void check_schedule(const std::vector<Line> &file) {
  std::string input;
  std::map<std::string, int> index;
  for (size_t i = 0; i < file.size(); ++i) {
    input += file[i].text + "\n";
    index[file[i].text] = int(i);
  }
  std::string output = schedule_text(input);
  std::vector<int> pos(file.size(), -1);
  std::vector<const Line *> in_order, out_order;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    auto it = index.find(output.substr(start, end - start));
    ASSERT_NE(it, index.end()) << "a line that was not in the input:\n" << output;
    ASSERT_EQ(pos[it->second], -1) << "a line written twice";
    pos[it->second] = int(out_order.size());
    out_order.push_back(&file[it->second]);
  }
  ASSERT_EQ(out_order.size(), file.size()) << "lines were lost";
  for (const Line &l : file) in_order.push_back(&l);
  std::vector<int> seg_in = segments(in_order), seg_out = segments(out_order);
  for (size_t i = 0; i < file.size(); ++i)
    ASSERT_EQ(seg_in[i], seg_out[pos[i]]) << "\"" << file[i].text << "\" crossed a barrier:\n"
                                         << input << "---\n" << output;
  for (size_t i = 0; i < file.size(); ++i) {
    for (size_t j = i + 1; j < file.size(); ++j) {
      if (!ordered(file[i], file[j])) continue;
      ASSERT_LT(pos[i], pos[j]) << "\"" << file[j].text << "\" overtook \"" << file[i].text
                                << "\":\n" << input << "---\n" << output;
    }
  }
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i].late < 0) continue;
    check_late_write(file, pos, i);
    if (testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << input << "---\n" << output;
      return;
    }
  }
}

TEST(SchedChecker, RandomFilesKeepEveryDependence) {
  Generator g(20240611);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    check_schedule(random_file(g, 1 + g.pick(60)));
    if (HasFatalFailure()) return;
  }
}

// Long straight runs fill whole windows, so that the 128-instruction limit
// and the windows after it are exercised too.
TEST(SchedChecker, LongStraightRunsKeepEveryDependence) {
  Generator g(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<Line> file;
    for (int i = 0; i < 300; ++i) {
      file.push_back(g.movable());
      file.back().text += " ;" + std::to_string(i);
    }
    check_schedule(file);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
