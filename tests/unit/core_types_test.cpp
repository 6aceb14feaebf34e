// Types: layout of nested aggregates, bit-fields, arrays and vectors,
// member offsets, comparison, copying and the printed form.
#include "core_test_util.h"

namespace {

class Types : public CoreTest {};

Type *t(int flags) { return new_type(flags); }

TEST_F(Types, StructPadsMembersToTheirAlignment) {
  // The char takes offset 0, three bytes of padding bring the int to 4, and the size is 8.
  Type *s = make_aggregate(STRUCT, {{"c", t(CHAR)}, {"i", t(INT)}});
  EXPECT_EQ(type_size(s), 8);
  EXPECT_EQ(type_align(s), 4);
  EXPECT_EQ(member_offset(s->members, "i"), 4);
  freetyp(s);
}

TEST_F(Types, BitFieldsShareOneStorageUnit) {
  // struct { int a:3; int b:5; char c; }
  Type *s = make_aggregate(STRUCT, {{"a", t(INT), 0, 3}, {"b", t(INT), 3, 5}, {"c", t(CHAR)}});
  // The fields a and b occupy bits 0 to 7 of one 4-byte unit, so both report the offset of that
  // unit. The char follows the whole unit at 4, and the resulting 5 bytes round up to 8.
  EXPECT_EQ(type_size(s), 8);
  EXPECT_EQ(member_offset(s->members, "a"), 0);
  EXPECT_EQ(member_offset(s->members, "b"), 0);
  EXPECT_EQ(member_offset(s->members, "c"), 4);
  freetyp(s);
}

TEST_F(Types, BitFieldUnitTakesTheLargestMember) {
  // struct { char a:3; int b:5; char c; }: the unit holding a and b is an int.
  Type *s = make_aggregate(STRUCT, {{"a", t(CHAR), 0, 3}, {"b", t(INT), 3, 5}, {"c", t(CHAR)}});
  // A unit sized by the char field a alone would have put c at offset 1.
  EXPECT_EQ(member_offset(s->members, "c"), 4);
  EXPECT_EQ(type_size(s), 8);
  freetyp(s);
}

TEST_F(Types, NestedStructsWithArrays) {
  // struct { char c; struct { short s; char a[3]; } in; double d; long long x[2]; }
  Type *inner = make_aggregate(STRUCT, {{"s", t(SHORT)}, {"a", array_of(t(CHAR), 3)}});
  // The short and the three chars take 5 bytes, rounded up to the alignment of 2.
  EXPECT_EQ(type_size(inner), 6);
  EXPECT_EQ(type_align(inner), 2);
  Type *outer = make_aggregate(
      STRUCT, {{"c", t(CHAR)}, {"in", inner}, {"d", t(DOUBLE)}, {"x", array_of(t(LLONG), 2)}});
  // The char ends at 1, so the inner struct starts at 2 and ends at 8. That is already aligned for
  // the double, which ends at 16, where the two long longs take 16 more bytes.
  EXPECT_EQ(member_offset(outer->members, "in"), 2);
  EXPECT_EQ(member_offset(outer->members, "d"), 8);
  EXPECT_EQ(member_offset(outer->members, "x"), 16);
  EXPECT_EQ(type_size(outer), 32);
  EXPECT_EQ(type_align(outer), 8);
  // The array gets its own copy of the type, because freeing the array also frees its element type
  // and outer is freed separately below.
  Type *arr = array_of(copy_type(outer), 3);
  EXPECT_EQ(type_size(arr), 96);
  EXPECT_EQ(type_align(arr), 8);
  freetyp(arr);
  freetyp(outer);
}

TEST_F(Types, LongLongIsAlignedToFourOnly) {
  Type *s = make_aggregate(STRUCT, {{"c", t(CHAR)}, {"x", t(LLONG)}});
  // The long long starts at 4 and ends at 12. An alignment of 8 would have given 16.
  EXPECT_EQ(type_size(s), 12);
  freetyp(s);
}

TEST_F(Types, ArraySizeRoundsToTheArrayAlignment) {
  Type *a = array_of(t(CHAR), 3);
  EXPECT_EQ(type_size(a), 3);
  // type_aligns is a global table that the fixture does not reset, so the old entry must be put
  // back or later tests would see 4. With it, the 3 bytes round up to 4.
  int64_t saved = type_aligns[ARRAY];
  type_aligns[ARRAY] = 4;
  EXPECT_EQ(type_size(a), 4);
  EXPECT_EQ(type_align(a), 4);
  type_aligns[ARRAY] = saved;
  freetyp(a);
}

TEST_F(Types, AnonymousMembersAreSearched) {
  // struct { int a; struct { char x; int y; }; char z; }
  Type *anon = make_aggregate(STRUCT, {{"x", t(CHAR)}, {"y", t(INT)}});
  // An empty name marks the anonymous member. The search for y goes into it and adds both offsets:
  // 4 for the inner struct plus 4 within it gives 8. The inner struct ends at 12, where z follows,
  // and 13 bytes round up to 16.
  Type *s = make_aggregate(STRUCT, {{"a", t(INT)}, {"", anon}, {"z", t(CHAR)}});
  EXPECT_EQ(member_offset(s->members, "y"), 8);
  EXPECT_EQ(member_offset(s->members, "z"), 12);
  EXPECT_EQ(type_size(s), 16);
  freetyp(s);
}

TEST_F(Types, UnionSizes) {
  Type *u = make_aggregate(UNION, {{"c", t(CHAR)}, {"d", t(DOUBLE)}, {"s", array_of(t(CHAR), 9)}});
  // The largest member has 9 bytes, and the double's alignment of 8 rounds that up to 16.
  EXPECT_EQ(type_size(u), 16);
  EXPECT_EQ(type_align(u), 8);
  EXPECT_EQ(member_offset(u->members, "s"), 0);
  freetyp(u);
  Type *z = make_aggregate(UNION, {{"i", t(INT)}, {"none", array_of(t(INT), 0)}});
  EXPECT_EQ(type_size(z), 0);
  freetyp(z);
}

TEST_F(Types, Vectors) {
  int int3 = make_vector_type(INT | CONST, 3);
  // The element count is coded as an offset of count - 1 from the vector base, so 3 elements give
  // + 2. The qualifier is kept on top and comes back with the element type.
  EXPECT_EQ(int3, VECTOR_INT + 2 + CONST);
  EXPECT_EQ(vector_element(int3), INT | CONST);
  EXPECT_EQ(vector_count(int3), 3);
  Type *v = t(int3);
  // Three ints need only 12 bytes, but the vector takes 16 and is aligned to 16.
  EXPECT_EQ(type_size(v), 16);
  EXPECT_EQ(type_align(v), 16);
  Type *f16 = t(make_vector_type(FLOAT, 16));
  EXPECT_EQ(type_size(f16), 64);
  EXPECT_EQ(vector_element(f16->flags), FLOAT);
  freetyp(v);
  freetyp(f16);
}

TEST_F(Types, VectorOfBadElementIsInternalError) {
  // Neither a double element nor a count of 5 is accepted. The call ends the process with status
  // 1, which the death test observes in a child process.
  EXPECT_EXIT(make_vector_type(DOUBLE, 4), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(make_vector_type(INT, 5), ::testing::ExitedWithCode(1), "");
}

TEST_F(Types, VariableLengthArrays) {
  // The two dimensions are automatic variables, so they get a block of their own inside the
  // file-level one.
  enter_block();
  Var *n = add_var("n", t(UNSIGNED | INT), AUTO, nullptr);
  Var *m = add_var("m", t(UNSIGNED | INT), AUTO, nullptr);
  // The size of 0 is a placeholder; vla_dim names the variable holding the real count. The outer
  // array has n elements, each an array of m ints.
  Type *inner = array_of(t(INT), 0);
  inner->vla_dim = m;
  Type *outer = array_of(inner, 0);
  outer->vla_dim = n;
  EXPECT_TRUE(is_vla(outer));
  EXPECT_EQ(type_size(outer), 4);

  // This call appends the size computation to the IC list, which was empty after the reset, and
  // returns the variable that will hold the result. The list can therefore be checked from
  // first_ic on.
  Var *size = vla_size_code(outer);
  // n * m into the temporary, then the temporary times sizeof(int), which
  // add_ic turns into a shift by 2.
  ASSERT_NE(first_ic, nullptr);
  IC *mul = first_ic;
  EXPECT_EQ(mul->code, MULT);
  EXPECT_EQ(mul->optype, UNSIGNED | INT);
  EXPECT_EQ(mul->q1.var, n);
  EXPECT_EQ(mul->q2.var, m);
  EXPECT_EQ(mul->z.var, size);
  IC *scale = mul->next;
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->code, LSHIFT);
  EXPECT_EQ(scale->q1.var, size);
  // Shifting left by 2 multiplies by 4, the size of an int.
  EXPECT_EQ(scale->q2.value.vuint, 2u);
  EXPECT_EQ(scale->next, nullptr);
  freetyp(outer);
  leave_block();
}

TEST_F(Types, ConstnessAndFirstScalar) {
  Type *str = array_of(t(CHAR | STRING_CONST), 4);
  // An array has no qualifiers of its own here, so its constness comes from the element. For the
  // pointer below, the target's const does not count.
  EXPECT_TRUE(is_const_type(str));
  Type *p = pointer_to(t(CHAR | CONST));
  EXPECT_FALSE(is_const_type(p));  // the pointer itself is not const
  Type *s = make_aggregate(STRUCT, {{"a", array_of(t(SHORT | UNSIGNED), 2)}, {"b", t(INT)}});
  Type *as = array_of(s, 2);
  // The search passes through the outer array, the struct's first member and that member's array
  // until it reaches the unsigned short. A null type gives 0.
  EXPECT_EQ(first_scalar(as), SHORT | UNSIGNED);
  EXPECT_EQ(first_scalar(nullptr), 0);
  freetyp(str);
  freetyp(p);
  freetyp(as);
}

TEST_F(Types, CopyIsDeepButSharesMembers) {
  Type *s = make_aggregate(STRUCT, {{"a", t(INT)}});
  Type *p = pointer_to(s);
  p->attr = copy_string("section(x)");
  Type *c = copy_type(p);
  // This is an ASSERT because the checks after freetyp(p) read c->next, which would be freed
  // memory if the two shared it.
  ASSERT_NE(c->next, p->next);
  EXPECT_NE(c->attr, p->attr);
  EXPECT_STREQ(c->attr, "section(x)");
  // The member list is the one part that both types point to. Freeing the original must therefore
  // leave it alone.
  EXPECT_EQ(c->next->members, p->next->members);
  EXPECT_TRUE(types_equal(c, p, true));
  freetyp(p);
  EXPECT_EQ(type_size(c->next), 4);  // members survive the original
  freetyp(c);
  EXPECT_EQ(copy_type(nullptr), nullptr);
}

// Builds `int (params...)`; `count` < 0 means the unprototyped f().
Type *function_of(std::initializer_list<int> params, bool unprototyped = false) {
  // Only the types of the members are set. A fixed parameter list must end in VOID, so {INT, VOID}
  // is int f(int) while {CHAR} is int f(char, ...). An unprototyped function has a list with no
  // members at all.
  StructDecl *d = new_struct_decl(FUNCTION, unprototyped ? 0 : static_cast<int>(params.size()));
  int i = 0;
  if (!unprototyped)
    for (int p : params) d->members[i++].type = new_type(p);
  Type *f = new_type(FUNCTION, new_type(INT));
  f->members = d;
  return f;
}

TEST_F(Types, Compatibility) {
  // With qualified set, const counts in the comparison; without it, const is ignored at the top
  // level and behind a pointer.
  struct Case {
    Type *a, *b;
    bool qualified, equal;
  };
  // The two structs look alike but have separate member lists. Copies of s1 share one list and
  // compare equal, while a copy of s1 against one of s2 does not.
  Type *s1 = make_aggregate(STRUCT, {{"a", t(INT)}});
  Type *s2 = make_aggregate(STRUCT, {{"a", t(INT)}});
  // An array of size 0 matches any size, but 4 and 5 differ. An unprototyped function matches any
  // parameters, whereas prototypes must agree in parameter types and count. A pointer without a
  // target type is not equal to a pointer to int.
  Case cases[] = {
      {t(INT), t(INT), true, true},
      {t(INT), t(INT | UNSIGNED), false, false},
      {t(INT | CONST), t(INT), true, false},
      {t(INT | CONST), t(INT), false, true},
      {pointer_to(t(CHAR | CONST)), pointer_to(t(CHAR)), false, true},
      {pointer_to(t(CHAR | CONST)), pointer_to(t(CHAR)), true, false},
      {pointer_to(t(INT)), pointer_to(t(LONG)), false, false},
      {array_of(t(INT), 0), array_of(t(INT), 5), true, true},
      {array_of(t(INT), 4), array_of(t(INT), 5), true, false},
      {copy_type(s1), copy_type(s1), true, true},
      {copy_type(s1), copy_type(s2), true, false},
      {function_of({INT, VOID}), function_of({INT, VOID}), true, true},
      {function_of({INT, VOID}), function_of({LONG, VOID}), true, false},
      {function_of({INT, VOID}), function_of({INT, INT, VOID}), true, false},
      {function_of({}, true), function_of({INT, CHAR, VOID}), true, true},
      {pointer_to(t(INT)), t(POINTER), true, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(types_equal(c.a, c.b, c.qualified), c.equal)
        << printed([&](FILE *f) { print_type(f, c.a); }) << " vs "
        << printed([&](FILE *f) { print_type(f, c.b); });
    // Each row owns its types. The struct rows hold copies, so s1 and s2 are still valid here and
    // are freed once after the loop.
    freetyp(c.a);
    freetyp(c.b);
  }
  freetyp(s1);
  freetyp(s2);
}

// Takes over the type and frees it after printing, so a caller can pass a newly built one and must
// not use it again. A null type is accepted too.
std::string type_text(Type *type) {
  std::string s = printed([&](FILE *f) { print_type(f, type); });
  freetyp(type);
  return s;
}

TEST_F(Types, PrintedForms) {
  EXPECT_EQ(type_text(array_of(pointer_to(t(CHAR | CONST)), 4)), "array [size 4] of pointer to const char");
  // int f(char, ...): no trailing void member.
  EXPECT_EQ(type_text(function_of({CHAR})), "function with parameters ( 0.:char) returning int");
  EXPECT_EQ(type_text(make_aggregate(STRUCT, {{"a", t(INT)}, {"p", pointer_to(t(CHAR))}})),
            "struct with components { 0.: ident: a; int 1.: ident: p; pointer to char} ");
  // The flags are given in a different order from the one printed, which is fixed by the printer.
  Type *q = t(CONST | VOLATILE | UNSIGNED | BOOL_QUAL | STRING_CONST | INT);
  q->attr = copy_string("section(x)");
  // Register numbers start at 1 for r0, so 4 prints as r3.
  q->reg = 4;
  EXPECT_EQ(type_text(q), "const string-const volatile bool unsigned attr(section(x)) reg(r3) int");
  Type *v = t(make_vector_type(SHORT, 8));
  v->size = 8;
  EXPECT_EQ(type_text(v), "vector [size 8] of short");
  EXPECT_EQ(type_text(nullptr), "empty type ");
  EXPECT_EQ(type_text(t(POINTER)), "pointer to empty type ");
  EXPECT_EQ(type_text(t(0)), "strange");
}

TEST_F(Types, DeepMemberListsShowOnlyIndices) {
  Type *l3 = make_aggregate(STRUCT, {{"z", t(CHAR)}});
  Type *l2 = make_aggregate(STRUCT, {{"y", l3}});
  Type *l1 = make_aggregate(UNION, {{"x", l2}});
  // The first two levels print names and member types. At the third level z is reduced to its
  // index, which keeps deeply nested types readable.
  EXPECT_EQ(type_text(l1),
            "union with components { 0.: ident: x; struct with components { 0.: ident: y; "
            "struct with components { 0.:} } } ");
}

TEST_F(Types, FreeingAStrayNextIsInternalError) {
  EXPECT_EXIT(
      {
        Type *bad = t(INT);
        bad->next = t(CHAR);
        freetyp(bad);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
