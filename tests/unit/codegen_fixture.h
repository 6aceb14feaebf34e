// Builds IC lists by hand for the code generator's tests and returns the
// assembly text gen_code writes for them.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "machines/jrisc/gen.h"
#include "machines/jrisc/machine.h"
#include "tarn.h"

namespace codegen_test {

// The code generator's register numbers are one above the machine's: r0 is 1 and r14 is 15. The
// helpers below take machine numbers and convert here.
inline int r(int n) { return n + 1; }

inline Operand reg(int n) {
  Operand o{};
  o.flags = REGOBJ;
  o.reg = r(n);
  return o;
}

// Pairs are numbered from 65 by their even register: r4/r5 is 65 + 2 = 67. An odd `lo` gives the
// same number as the even one below it.
inline Operand pair(int lo) {  // r<lo>/r<lo+1>
  Operand o{};
  o.flags = REGOBJ;
  o.reg = 65 + lo / 2;
  return o;
}

inline Operand deref(int n) {
  Operand o = reg(n);
  o.flags |= DREFOBJ;
  o.dtype = POINTER;
  return o;
}

// Values from INT32_MIN to UINT32_MAX go into vint, so 0xffffffff is stored as -1; others stay in
// vllong. Operations on long long need cnst64 instead.
inline Operand cnst(int64_t v) {
  Operand o{};
  o.flags = CONSTOBJ;
  o.value.vllong = v;
  if (v >= INT32_MIN && v <= UINT32_MAX) {
    o.value.vllong = 0;
    o.value.vint = static_cast<int32_t>(v);
  }
  return o;
}

inline Operand cnst64(int64_t v) {
  Operand o{};
  o.flags = CONSTOBJ;
  o.value.vllong = v;
  return o;
}

// Carries a bare number without operand flags; ASSIGN, PUSH and CALL take their byte counts this
// way.
inline Operand size_op(int64_t n) {
  Operand o{};
  o.value.vmax = n;
  return o;
}

inline bool no_peephole(AsmWindow *, int, int) { return false; }

// The builder methods append to ics_, gen() links and translates that list, and finish_function
// adds the text to program_ and empties the list for the next function.
class CodegenTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The static runs cg_init once per process, while its result is still checked for each test.
    static bool target_ready = cg_init();
    ASSERT_TRUE(target_ready);
    saved_opts_ = target_opts;
    asm_init();
    reset_peephole();
    // A fixed start gives each test the same label numbers regardless of which tests ran before.
    label_counter = 100;
    func_.storage_class = EXTERN;
    func_.identifier = "f";
    func_.type = type(FUNCTION);
    func_.type->next = type(INT);
  }

  // Operands and ICs keep pointers to these objects; a deque's push_back leaves existing elements
  // in place, where a vector could move them.
  Type *type(int flags) {
    types_.push_back(Type{});
    types_.back().flags = flags;
    return &types_.back();
  }

  Var *local(int64_t offset, int flags = INT) {
    vars_.push_back(Var{});
    Var *v = &vars_.back();
    v->storage_class = AUTO;
    v->offset = offset;
    v->identifier = "x";
    v->type = type(flags);
    return v;
  }

  // NQ masks off qualifiers such as UNSIGNED, leaving the index into type_sizes.
  int64_t op_size_of(int type) { return type_sizes[type & NQ]; }

  Var *global(const char *name, int flags = INT) {
    vars_.push_back(Var{});
    Var *v = &vars_.back();
    v->storage_class = EXTERN;
    v->identifier = name;
    v->type = type(flags);
    return v;
  }

  Operand var(Var *v, int64_t offset = 0) {
    Operand o{};
    o.flags = VAROBJ;
    o.var = v;
    o.value.vmax = offset;
    return o;
  }

  IC *add(int code, Operand q1, Operand q2, Operand z, int optype = INT, int optype2 = 0) {
    IC *ic = new_ic();
    ic->code = code;
    ic->q1 = q1;
    ic->q2 = q2;
    ic->z = z;
    ic->optype = optype;
    ic->optype2 = optype2;
    ic->line = 7;
    ics_.push_back(ic);
    return ic;
  }
  IC *op(int code, Operand q1, Operand q2, Operand z, int optype = INT, int optype2 = 0) {
    return add(code, q1, q2, z, optype, optype2);
  }
  // LABEL and the branches carry the label number in the type field, so n is passed as optype.
  IC *label(int n) { return add(LABEL, {}, {}, {}, n); }
  IC *branch(int code, int n) { return add(code, {}, {}, {}, n); }
  IC *allocreg(int n) { return add(ALLOCREG, reg(n), {}, {}, 0); }
  IC *freereg(int n) { return add(FREEREG, reg(n), {}, {}, 0); }
  // The size does not follow from optype: an 8-byte or 1-byte assignment must pass both.
  IC *assign(Operand q1, Operand z, int optype = INT, int64_t size = 4) {
    return add(ASSIGN, q1, size_op(size), z, optype);
  }
  // `bytes` is the stack space taken and `size` the width of the value, so a char in a 4-byte slot
  // is 4 and 1.
  IC *push(Operand q1, int optype = INT, int64_t bytes = 4, int64_t size = 4) {
    return add(PUSH, q1, size_op(bytes), size_op(size), optype);
  }
  IC *call(Var *callee, int64_t stack_bytes = 0) {
    Operand q1 = var(callee);
    return add(CALL, q1, size_op(stack_bytes), {}, FUNCTION);
  }

  // Links the ICs made so far and generates the function.
  std::string gen(int64_t frame_size = 0, bool peephole = false) {
    // Links are set only now, so ICs may still be altered after they are added.
    for (size_t i = 0; i < ics_.size(); i++) {
      ics_[i]->prev = i ? ics_[i - 1] : nullptr;
      ics_[i]->next = i + 1 < ics_.size() ? ics_[i + 1] : nullptr;
    }
    asm_peephole = peephole ? jrisc_peephole : no_peephole;
    FILE *f = tmpfile();
    gen_code(f, ics_.empty() ? nullptr : ics_[0], &func_, frame_size);
    // Must precede the read-back, so that output still waiting in the assembler window is in the
    // file.
    asm_flush(f);
    std::string text;
    rewind(f);
    for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
    fclose(f);
    return text;
  }

  void free_ics() {
    for (IC *ic : ics_) {
      // Cutting the link leaves free_IC a list of one; the other nodes are freed by their own
      // turns of the loop.
      ic->next = nullptr;
      free_IC(ic);
    }
    ics_.clear();
  }

  void TearDown() override {
    free_ics();
    target_opts = saved_opts_;
  }

  TargetSettings saved_opts_;

  // Generates the ICs made so far as the function `name` (with the
  // peephole) into the program text and starts a new list.
  void finish_function(const char *name, uint64_t attr_bits = 0, int64_t frame_size = 0) {
    func_.identifier = name;
    func_.attr_bits = attr_bits;
    std::string text = gen(frame_size, true);
    program_ += text;
    free_ics();
  }

  std::string program_;

  Var func_{};
  std::vector<IC *> ics_;
  std::deque<Var> vars_;
  std::deque<Type> types_;
};

// The body between the function's label line and the "# stacksize" line.
inline std::string body(const std::string &text) {
  size_t start = text.find("_f:\n");
  if (start == std::string::npos) return text;
  // Skips the four characters of the label line, whose name comes from the "f" set in SetUp.
  start += 4;
  size_t end = text.find("# stacksize");
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Assembles `text` with the run-time library and runs it on tarnsim; returns
// what the program printed and sets *status to its exit status (-1 when
// tarnsim is not built).
inline std::string run_on_sim(const std::string &text, int *status, const char *options = "-gpu") {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  *status = -1;
  if (n <= 0) return "";
  // readlink does not terminate the string; one byte was kept free for this.
  exe[n] = 0;
  std::string dir(exe);
  dir = dir.substr(0, dir.rfind('/'));
  std::string sim = dir + "/../../tarnsim/tarnsim";
  if (access(sim.c_str(), X_OK) != 0) return "";
  std::string src(__FILE__);
  std::string runtime = src.substr(0, src.rfind('/')) + "/../../runtime";
  char path[] = "/tmp/codegen_exec_XXXXXX.s";
  // The 2 is the length of the ".s" suffix, which stays in place while the X's are replaced.
  int fd = mkstemps(path, 2);
  if (fd < 0) return "";
  FILE *f = fdopen(fd, "w");
  fputs(text.c_str(), f);
  fclose(f);
  // CODEGEN_SCHED=1 passes the program through tarnsched first.
  std::string sched = dir + "/../../src/scheduler/tarnsched";
  std::string input = path;
  if (getenv("CODEGEN_SCHED") && access(sched.c_str(), X_OK) == 0) {
    input += ".sched.s";
    if (std::system((sched + " -quiet " + path + " " + input).c_str()) != 0) return "tarnsched failed";
  }
  // Error output is merged into the result, so a simulator message shows up in the failing
  // comparison.
  std::string cmd = sim + " " + options + " -runtime=" + runtime + " " + input + " 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  std::string out;
  for (int c; p && (c = fgetc(p)) != EOF;) out += static_cast<char>(c);
  // pclose waits for the command and returns its wait status; an end other than a normal exit
  // becomes -1 below.
  int rc = p ? pclose(p) : -1;
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  unlink(path);
  if (input != path) unlink(input.c_str());
  return out;
}

}  // namespace codegen_test
