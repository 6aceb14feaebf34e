// Helpers shared by the core unit tests: a fixture that gives every test a
// fresh translation unit, and builders for member lists and operands.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "machines/jrisc/machine.h"
#include "supp_internal.h"
#include "tarn.h"

inline void reset_core_state() {
  free_IC(first_ic);
  first_ic = last_ic = nullptr;
  ic_count = 0;
  usage_weight = 1;
  suppress_ic = false;
  free_reg_hook = nullptr;
  vla_fixup_active = false;
  scope_hooks = ScopeHooks{};
  reset_scopes();
  free_hash_table();
  debug_flags = 0;
  opt_bits = 0;
  short_push = false;
  dmalloc = false;
  keep_bodies = false;
}

// Each test runs inside an open file-level block.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_core_state();
    enter_block();
  }
  void TearDown() override { reset_core_state(); }
};

struct MemberSpec {
  const char *name;
  Type *type;
  int bit_offset = -1;
  int bit_width = -1;
};

// A struct or union type whose members take their natural alignment.
inline Type *make_aggregate(int kind, std::initializer_list<MemberSpec> members) {
  StructDecl *d = new_struct_decl(kind, static_cast<int>(members.size()));
  int i = 0;
  for (const MemberSpec &m : members) {
    StructMember &sm = d->members[i++];
    sm.name = add_string(m.name);
    sm.type = m.type;
    sm.align = type_align(m.type);
    sm.bit_offset = m.bit_offset;
    sm.bit_width = m.bit_width;
  }
  Type *t = new_type(kind);
  t->members = d;
  return t;
}

inline Type *array_of(Type *element, int64_t n) {
  Type *t = new_type(ARRAY, element);
  t->size = n;
  return t;
}

inline Type *pointer_to(Type *target) { return new_type(POINTER, target); }

// Text a printer writes to a stream.
template <class F>
std::string printed(F print) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  print(f);
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}

inline Operand var_operand(Var *v, int64_t offset = 0) {
  Operand o{};
  o.flags = VAROBJ;
  o.var = v;
  o.value.vmax = offset;
  return o;
}

inline Operand reg_operand(int reg, int extra = 0) {
  Operand o{};
  o.flags = REGOBJ | extra;
  o.reg = reg;
  return o;
}

inline Operand int_constant(int type, int64_t v) {
  Operand o{};
  o.flags = CONSTOBJ;
  int_to_const(&o.value, type, v);
  return o;
}
