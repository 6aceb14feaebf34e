// insert_loads on hand-built IC lists (the driver runs it only once
// common-subexpression elimination exists): memory operands of operations
// get moves of their own, plain moves and volatile accesses stay as they
// are. The lists are compared as the IC printer writes them, nameless
// temporaries numbered in the order they appear.
#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include "core_test_util.h"
#include "ic_builder.h"
#include "main.h"
#include "opt/opt.h"

namespace {

class InsertLoads : public CoreTest {
 protected:
  Var *local(const char *name, Type *t) { return add_var(name, t, AUTO, nullptr); }
  Var *global(const char *name, Type *t) { return add_var(name, t, EXTERN, nullptr); }

  static Operand var(Var *v) { return ic_builder::var(v); }
  static Operand deref(Var *p, int dtype = POINTER) { return ic_builder::deref(p, dtype); }
  static Operand num(int v) { return ic_builder::num(v); }
  void emit(int code, int optype, Operand q1, Operand q2, Operand z) { ic_builder::append(code, optype, q1, q2, z); }

  // The list as printed, with the addresses of nameless variables numbered.
  static std::string listing() {
    char *buf = nullptr;
    size_t len = 0;
    FILE *f = open_memstream(&buf, &len);
    print_ic_list(f, first_ic);
    fclose(f);
    std::string text(buf, len);
    free(buf);
    std::map<std::string, int> seen;
    std::string out;
    std::regex address(R"(\((0x[0-9a-f]+)\))");
    auto it = std::sregex_iterator(text.begin(), text.end(), address);
    size_t last = 0;
    for (; it != std::sregex_iterator(); ++it) {
      auto n = seen.emplace((*it)[1].str(), static_cast<int>(seen.size()) + 1).first->second;
      out += text.substr(last, static_cast<size_t>(it->position()) - last) + "(%" + std::to_string(n) + ")";
      last = static_cast<size_t>(it->position() + it->length());
    }
    return out + text.substr(last);
  }
};

TEST_F(InsertLoads, MemoryOperandsOfOperationsGetMovesOfTheirOwn) {
  Var *g = global("g", new_type(INT));
  Var *p = local("p", new_type(POINTER, new_type(INT)));
  Var *x = local("x", new_type(INT));
  Var *y = local("y", new_type(INT));
  emit(ADD, INT, var(g), num(1), var(g));        // g = g + 1
  emit(ADD, INT, deref(p), var(x), var(y));      // y = *p + x
  emit(ASSIGN, INT, var(g), Operand{}, var(y));  // a plain move stays
  emit(PUSH, INT, var(g), Operand{}, Operand{});
  insert_loads();
  EXPECT_EQ(listing(),
            "\tmove int M0+_g(g)->M0+12(FP)(%1)[S] size=4\n"
            "\tadd int M0+12(FP)(%1)[S],#I1->M0+16(FP)(%2)[S]\n"
            "\tmove int M0+16(FP)(%2)[S]->M0+_g(g) size=4\n"
            "\tmove int ([pointer]M0+0(FP)(p))->M0+20(FP)(%3)[S] size=4\n"
            "\tadd int M0+20(FP)(%3)[S],M0+4(FP)(x)->M0+8(FP)(y)\n"
            "\tmove int M0+_g(g)->M0+8(FP)(y) size=4\n"
            "\tmove int M0+_g(g)->M0+24(FP)(%4)[S] size=4\n"
            "\tpush int M0+24(FP)(%4)[S] size=4\n");
}

TEST_F(InsertLoads, VolatileAccessesStayWhereTheyAre) {
  Var *v = global("v", new_type(INT | VOLATILE));
  Var *r = local("r", new_type(POINTER, new_type(INT | VOLATILE)));
  Var *x = local("x", new_type(INT));
  Var *g = global("g", new_type(INT));
  emit(ADD, INT, var(v), num(1), var(v));                 // a volatile object
  emit(ADD, INT, deref(r, POINTER | PVOLATILE), num(2), var(x));  // through a pointer to volatile
  emit(ADD, INT | VOLATILE, var(g), num(3), var(g));      // a volatile operation
  std::string before = listing();
  insert_loads();
  EXPECT_EQ(listing(), before);
}

}  // namespace
