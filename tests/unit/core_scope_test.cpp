// Scopes: visibility across levels, the external table, frame and argument
// offsets, unused-variable warnings, tags, and that closing levels releases
// every record exactly once (the live-block count returns to zero; the
// sanitizer build also checks for leaks and use after free).
#include <cstring>
#include <vector>

#include "core_test_util.h"

namespace {

class Scopes : public CoreTest {
 protected:
  Var *var(const char *name, int sc = AUTO, int type = INT) { return add_var(name, new_type(type), sc, nullptr); }
};

TEST_F(Scopes, InnerDeclarationHidesOuter) {
  Var *outer = var("x", STATIC);
  enter_block();
  enter_block();
  Var *inner = var("x");
  EXPECT_EQ(find_var("x", 0), inner);
  EXPECT_EQ(find_var("x", 0)->nesting, 2);
  leave_block();
  EXPECT_EQ(find_var("x", 0), outer);
  leave_block();
  EXPECT_EQ(find_var("x", 0), outer);
}

TEST_F(Scopes, EarliestRecordOfALevelWins) {
  Var *first = var("d", STATIC);
  var("d", STATIC);
  EXPECT_EQ(find_var("d", 0), first);
}

TEST_F(Scopes, BlockScopeExternStaysVisible) {
  enter_block();
  enter_block();
  Var *e = var("e", EXTERN);
  EXPECT_EQ(e->nesting, 2);
  EXPECT_EQ(find_var("e", 0), e);
  EXPECT_EQ(find_var("e", 1), nullptr);  // the external list is only for lookups to level 0
  leave_block();
  leave_block();
  EXPECT_EQ(find_var("e", 0), e);
  EXPECT_STREQ(e->identifier, "e");  // pooled at level 0, still alive
}

// The file-scope records that block-scope extern declarations name, per
// level: the scope tables keep them only in the name index, so the
// reference walk below keeps its own lists.
std::vector<Var *> block_externs[MAXNESTING];

// What a walk of the level lists finds, innermost level first: the
// reference the name index must agree with.
Var *walk_lists(const char *name, int lowest) {
  for (int l = nesting_level; l >= lowest; l--) {
    for (Var *v = levels[l].first_var; v; v = v->next)
      if (!strcmp(v->identifier, name)) return v;
    for (Var *v : block_externs[l])
      if (!strcmp(v->identifier, name)) return v;
  }
  return nullptr;
}

StructDecl *walk_tags(const char *name, int lowest) {
  for (int l = nesting_level; l >= lowest; l--)
    for (StructTag *t = levels[l].first_tag; t; t = t->next)
      if (!strcmp(t->name, name)) return t->decl;
  return nullptr;
}

// A long scripted mix of entering and leaving levels, redeclarations at one
// level, block-scope externs, names entered below an open level (as a
// declaration is while its parameter level is still open) and tags: after
// every step each name is found where the lists say, from every level.
TEST_F(Scopes, NameIndexAgreesWithTheLevelLists) {
  const char *names[] = {"a", "b", "c", "T", "a2"};
  unsigned seed = 12345;
  auto next = [&](unsigned n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  enter_block();
  for (int step = 0; step < 3000; step++) {
    const char *name = names[next(5)];
    switch (next(8)) {
      case 0:
        if (nesting_level < 8) {
          enter_block();
          block_externs[nesting_level].clear();
        }
        break;
      case 1:
        if (nesting_level > 0) {
          block_externs[nesting_level].clear();
          leave_block();
        }
        break;
      case 2: case 3:
        var(name, next(2) ? AUTO : TYPEDEF);
        break;
      case 4:
        if (nesting_level > 0) {  // one level down while the current one stays open
          int saved = nesting_level;
          nesting_level = saved - 1;
          var(name, STATIC);
          nesting_level = saved;
        }
        break;
      case 5:
        if (nesting_level > 0) {
          Var *e = var(name, EXTERN);
          declare_block_extern(e);
          block_externs[nesting_level].push_back(e);
        }
        break;
      default:
        add_si(name, new_struct_decl(STRUCT, 0));
    }
    for (const char *n : names) {
      for (int lowest = 0; lowest <= nesting_level; lowest++) {
        Var *want = walk_lists(n, lowest);
        if (!want && lowest == 0) want = find_ext_var(n);
        ASSERT_EQ(find_var(n, lowest), want) << "step " << step << " name " << n << " from " << lowest;
        ASSERT_EQ(find_tag(n, lowest), walk_tags(n, lowest)) << "step " << step << " tag " << n;
      }
      Var *at0 = nullptr;
      for (Var *v = levels[0].first_var; v && !at0; v = v->next)
        if (!strcmp(v->identifier, n)) at0 = v;
      ASSERT_EQ(find_level_var(n, 0), at0) << "step " << step;
    }
  }
  while (nesting_level > 0) {
    block_externs[nesting_level].clear();
    leave_block();
  }
}

TEST_F(Scopes, OtherUnitExternalsAreHiddenFromOrdinaryLookup) {
  Var *e = var("e", EXTERN);
  e->flags |= VAR_OTHER_UNIT;
  EXPECT_EQ(find_var("e", 0), nullptr);
  EXPECT_EQ(find_ext_var("e"), e);
  EXPECT_EQ(find_var("", 0), nullptr);
  EXPECT_EQ(find_var(nullptr, 0), nullptr);
}

TEST_F(Scopes, HashTableAndLinearSearchAgree) {
  for (size_t buckets : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}}) {
    reset_core_state();
    create_hash_table(buckets);
    enter_block();
    std::vector<Var *> vars;
    for (int i = 0; i < 200; i++) vars.push_back(var(("v" + std::to_string(i)).c_str(), EXTERN));
    for (int i = 0; i < 200; i++) EXPECT_EQ(find_ext_var(("v" + std::to_string(i)).c_str()), vars[i]) << buckets;
    EXPECT_EQ(find_ext_var("v200"), nullptr);
    leave_block();
    enter_block();  // the next unit starts empty
    EXPECT_EQ(find_ext_var("v1"), nullptr);
  }
}

TEST_F(Scopes, GrowingTableStillFindsTheNewestDuplicate) {
  reset_core_state();
  create_hash_table(1);
  enter_block();
  Var *old = var("dup", EXTERN);
  Var *newest = var("dup", EXTERN);
  for (int i = 0; i < 100; i++) var(("g" + std::to_string(i)).c_str(), EXTERN);  // the table grows
  EXPECT_EQ(find_ext_var("dup"), newest);
  free_hash_table();
  EXPECT_EQ(find_ext_var("dup"), old);  // the linear search takes the first record
}

TEST_F(Scopes, TypedefNames) {
  var("T", TYPEDEF);
  var("v", STATIC);
  EXPECT_TRUE(is_typedef_name("T"));
  EXPECT_FALSE(is_typedef_name("v"));
  EXPECT_FALSE(is_typedef_name("nothing"));
}

TEST_F(Scopes, LocalsGetAlignedFrameOffsets) {
  enter_block();
  Var *c = var("c", AUTO, CHAR);
  Var *i = var("i", AUTO, INT);
  EXPECT_EQ(c->offset, 0);
  EXPECT_EQ(i->offset, 4);
  enter_block();
  EXPECT_EQ(var("a", AUTO, DOUBLE)->offset, 8);
  leave_block();
  enter_block();
  EXPECT_EQ(var("b", AUTO, SHORT)->offset, 8);  // sibling blocks share the space
  leave_block();
  EXPECT_EQ(max_frame_size, 16);
  EXPECT_EQ(var("j")->offset, 8);
  leave_block();
}

TEST_F(Scopes, OptimizerLaysOutOutermostLocalsLater) {
  opt_bits = 2;
  enter_block();
  var("c", AUTO, CHAR);
  EXPECT_EQ(var("i")->offset, 4);  // after the frame's locals, aligned
  leave_block();
}

TEST_F(Scopes, StaticsTakeLabelNumbers) {
  int before = label_counter;
  Var *s = var("s", STATIC);
  Var *t = var("t", STATIC);
  EXPECT_EQ(s->offset, before + 1);
  EXPECT_EQ(t->offset, before + 2);
  EXPECT_EQ(label_counter, before + 2);
}

TEST_F(Scopes, StackParameterOffsets) {
  enter_block();
  Var *a = var("a", AUTO | SC_PARAM, INT);
  Var *b = var("b", AUTO | SC_PARAM, CHAR);
  Var *s = var("s", AUTO | SC_PARAM, SHORT);
  Var *d = var("d", AUTO | SC_PARAM, DOUBLE);
  // Position + max alignment (8), negated; char and short sit at the end
  // of an int slot on this big-endian target.
  EXPECT_EQ(a->offset, -8);
  EXPECT_EQ(b->offset, -(4 + 3 + 8));
  EXPECT_EQ(s->offset, -(8 + 2 + 8));
  EXPECT_EQ(d->offset, -(16 + 8));  // double slots are 8-aligned
  EXPECT_TRUE(a->flags & VAR_WRITTEN);
  leave_block();

  short_push = true;
  enter_block();
  var("a", AUTO | SC_PARAM, INT);
  Var *c2 = var("c", AUTO | SC_PARAM, CHAR);
  Var *i2 = var("i", AUTO | SC_PARAM, INT);
  // Callers still store the char as a whole int: its value stays in the
  // slot's last byte, and the next parameter starts at the next slot.
  EXPECT_EQ(c2->offset, -(4 + 3 + 8));
  EXPECT_EQ(i2->offset, -(8 + 8));
  leave_block();
}

TEST_F(Scopes, OldStyleFloatParameterArrivesAsDouble) {
  enter_block();
  var("i", AUTO | SC_PARAM, INT);
  Var *f = var("f", AUTO | SC_PARAM | SC_OLD_STYLE, FLOAT);
  EXPECT_EQ(f->offset, -(8 + 8));  // a double slot, aligned to 8
  EXPECT_TRUE(f->flags & VAR_PROMOTED_PARAM);
  ASSERT_NE(last_ic, nullptr);
  EXPECT_EQ(last_ic->code, CONVERT);
  EXPECT_EQ(last_ic->optype, FLOAT);
  EXPECT_EQ(last_ic->optype2, DOUBLE);
  EXPECT_EQ(last_ic->q1.var, f);
  EXPECT_EQ(last_ic->z.var, f);
  leave_block();
}

TEST_F(Scopes, RegisterParameters) {
  enter_block();
  Var *r = var("r", AUTO | SC_PARAM | SC_REG_PARAM, INT);
  EXPECT_TRUE(r->flags & VAR_REG_PARAM);
  EXPECT_GE(r->offset, 0);  // a local frame slot, not an argument slot
  Var *slot = var("s", AUTO | SC_PARAM | SC_REG_PARAM | SC_REG_SLOT, INT);
  EXPECT_LT(slot->offset, 0);
  Var *old = var("o", AUTO | SC_PARAM | SC_REG_PARAM | SC_OLD_STYLE, FLOAT);
  EXPECT_TRUE(old->flags & VAR_PROMOTED_PARAM);
  leave_block();
}

TEST_F(Scopes, PrintfAndScanfFamilies) {
  Type *fn = new_type(FUNCTION, new_type(INT));
  Var *p = add_var("sprintf", fn, EXTERN, nullptr);
  Var *s = add_var("fscanf", new_type(FUNCTION, new_type(INT)), EXTERN, nullptr);
  Var *o = add_var("puts", new_type(FUNCTION, new_type(INT)), EXTERN, nullptr);
  Var *v = add_var("printf", new_type(INT), EXTERN, nullptr);  // not a function
  EXPECT_TRUE(p->flags & VAR_PRINTF_LIKE);
  EXPECT_TRUE(s->flags & VAR_SCANF_LIKE);
  EXPECT_FALSE(o->flags & (VAR_PRINTF_LIKE | VAR_SCANF_LIKE));
  EXPECT_FALSE(v->flags & VAR_PRINTF_LIKE);
}

TEST_F(Scopes, UnusedVariableWarnings) {
  enter_block();
  Var *assigned = var("a");
  assigned->flags |= VAR_WRITTEN;
  Var *neither = var("n");
  Var *used = var("u");
  used->flags |= VAR_WRITTEN | VAR_READ;
  Var *taken = var("t");
  taken->flags |= VAR_ADDRESS_TAKEN;
  Type *st = make_aggregate(STRUCT, {{"m", new_type(INT)}});
  Var *s = add_var("s", st, AUTO, nullptr);
  Var *param = var("p", AUTO | SC_PARAM);
  Var *stat = var("st", STATIC);
  Var *tmp = add_tmp_var(new_type(INT));
  EXPECT_EQ(unused_var_warnings(assigned), WARN_NEVER_USED);
  EXPECT_EQ(unused_var_warnings(neither), WARN_NEVER_ASSIGNED | WARN_NEVER_USED);
  EXPECT_EQ(unused_var_warnings(used), 0);
  EXPECT_EQ(unused_var_warnings(taken), 0);
  EXPECT_EQ(unused_var_warnings(s), 0);
  EXPECT_EQ(unused_var_warnings(param), WARN_NEVER_USED);
  EXPECT_EQ(unused_var_warnings(stat), 0);
  EXPECT_EQ(unused_var_warnings(tmp), 0);
  leave_block();
}

TEST_F(Scopes, TagsGoOutOfScopeAsPrototypeOnly) {
  enter_block();
  StructDecl *d = new_struct_decl(STRUCT, 1);
  d->members[0].name = add_string("m");
  d->members[0].type = new_type(INT);
  d->members[0].align = 4;
  add_si("point", d);
  EXPECT_STREQ(d->tag, "point");
  enter_block();
  EXPECT_EQ(find_tag("point", 0), d);
  EXPECT_EQ(find_tag("point", 2), nullptr);
  leave_block();
  leave_block();
  EXPECT_EQ(find_tag("point", 0), nullptr);
  EXPECT_STREQ(d->tag, "<prototype-only>");  // the member list lives until the unit ends
  Type *t = new_type(STRUCT);
  t->members = d;
  EXPECT_EQ(type_size(t), 4);
  freetyp(t);
}

TEST_F(Scopes, EmptyNamesAreShared) {
  EXPECT_EQ(add_string(""), empty_string);
  EXPECT_EQ(add_string(empty_string, 0), empty_string);
  const char *a = add_string("abc", 2);
  EXPECT_STREQ(a, "ab");
  EXPECT_NE(add_string("ab"), a);  // no de-duplication
  EXPECT_EQ(add_tmp_var(new_type(INT | CONST | VOLATILE))->identifier, empty_string);
}

TEST_F(Scopes, TemporariesLoseQualifiers) {
  Var *t = add_tmp_var(new_type(INT | UNSIGNED | CONST | VOLATILE));
  EXPECT_EQ(t->type->flags, INT | UNSIGNED);
  EXPECT_EQ(t->storage_class, AUTO);
}

TEST_F(Scopes, SupportFunctions) {
  Var *f = declare_support_function("__divint32", INT, INT, 1, INT, 2, true, nullptr);
  EXPECT_EQ(declare_support_function("__divint32", INT, 0, 0, 0, 0, false, nullptr), f);
  EXPECT_EQ(f->storage_class, EXTERN);
  EXPECT_TRUE(f->flags & VAR_LIBCALL);
  ASSERT_NE(f->fi, nullptr);
  EXPECT_EQ(f->fi->fi_flags, 0xADu);
  EXPECT_EQ(f->fi->inline_size, -1);
  EXPECT_EQ(f->type->members->members[1].reg, 2);
  EXPECT_EQ(printed([&](FILE *o) { print_type(o, f->type); }),
            "function with parameters ( 0.:int 1.:int 2.:void) returning int");
  Var *g = declare_support_function("__get", INT | UNSIGNED, 0, 0, 0, 0, false, "\tmove r1,r0");
  EXPECT_STREQ(g->fi->inline_asm, "\tmove r1,r0");
  EXPECT_EQ(g->type->members->count, 1);
  Var *h = declare_support_function("__plain", VOID, INT, 0, 0, 0, false, nullptr);
  EXPECT_EQ(h->fi, nullptr);
}

TEST_F(Scopes, LeavingBelowFileLevelIsReportedOnce) {
  leave_block();
  EXPECT_EQ(nesting_level, -1);
  leave_block();  // "left block 0": reported, nothing else happens
  EXPECT_EQ(nesting_level, -1);
  enter_block();
}

TEST_F(Scopes, TooDeepNestingEndsTheRun) {
  EXPECT_EXIT(
      {
        for (int i = 0; i < MAXNESTING; i++) enter_block();
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(Scopes, DeepestLevelIsUsable) {
  while (nesting_level < MAXNESTING - 1) enter_block();
  Var *deep = var("deep");
  EXPECT_EQ(find_var("deep", 0), deep);
  while (nesting_level > 0) leave_block();
}

TEST_F(Scopes, LeavingAFunctionWritesStaticsAndReleasesRecords) {
  static std::vector<std::string> written;
  written.clear();
  scope_hooks.gen_var = [](Var *list) {
    for (Var *v = list; v; v = v->next) written.push_back(v->identifier);
  };
  enter_block();
  var("p", AUTO | SC_PARAM);
  enter_block();
  var("s", STATIC);
  leave_block();
  EXPECT_TRUE(written.empty());  // inner levels only move to the function's lists
  leave_block();
  EXPECT_EQ(written, (std::vector<std::string>{"s", "p"}));  // inner levels were spliced first
  written.clear();
  var("g", EXTERN);
  var("fs", STATIC);
  leave_block();
  EXPECT_EQ(written, (std::vector<std::string>{"g", "fs"}));
  enter_block();
}

// Everything a unit creates, built through the public calls.
void build_function_body(int depth) {
  enter_block();
  Var *p = add_var("param", new_type(POINTER, new_type(CHAR)), AUTO | SC_PARAM, nullptr);
  p->vattr = copy_string("noinline()");
  for (int d = 0; d < depth; d++) {
    enter_block();
    StructDecl *sd = new_struct_decl(STRUCT, 2);
    sd->members[0] = StructMember{add_string("a"), new_type(INT), 4, -1, -1, 0, 0};
    sd->members[1] = StructMember{add_string("b"), new_type(ARRAY, new_type(CHAR)), 1, -1, -1, 0, 0};
    add_si(("tag" + std::to_string(d)).c_str(), sd);
    Type *st = new_type(STRUCT);
    st->members = sd;
    st->attr = copy_string("aligned");
    add_var(("local" + std::to_string(d)).c_str(), st, AUTO, nullptr);
    add_var("e", new_type(INT), EXTERN, nullptr);
    Var *f = add_var("fn", new_type(FUNCTION, new_type(INT)), STATIC, nullptr);
    f->fi = new_fi();
    f->fi->inline_code = new_ic();
    f->fi->inline_code->next = new_ic();
    f->fi->use_count = 1;
    f->fi->use_list = static_cast<VarRef *>(alloc_or_die(sizeof(VarRef)));
    Label *l = static_cast<Label *>(alloc_or_die(sizeof(Label)));
    *l = Label{add_string("lab"), d, 1, 0, nullptr, {}};
    if (last_label) last_label->next = l;
    else first_label = l;
    last_label = l;
  }
  for (int d = 0; d < depth; d++) leave_block();
  leave_block();
}

TEST_F(Scopes, ClosingLevelsReleasesEveryRecord) {
  leave_block();
  reset_core_state();
  debug_flags = 0x10000;  // track every live block
  size_t baseline = tracked_block_count();
  create_hash_table(13);
  for (int unit = 0; unit < 3; unit++) {
    enter_block();
    add_var("global", new_type(INT), EXTERN, nullptr);
    for (int fn = 0; fn < 4; fn++) build_function_body(fn + 1);
    EXPECT_EQ(find_var("e", 0)->storage_class, EXTERN);
    leave_block();
    EXPECT_EQ(find_ext_var("e"), nullptr);
  }
  reset_scopes();
  EXPECT_EQ(tracked_block_count(), baseline);
  debug_flags = 0;
  release_tracked_blocks();
  enter_block();
}

}  // namespace
