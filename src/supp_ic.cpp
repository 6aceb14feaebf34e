// Intermediate code: the IC list of the function being compiled and the
// primitives every stage edits it with. add_ic appends with the local
// simplifications that keep the unoptimized code small: dead jumps before a
// label, move-and-op merging, branch folding after BRA, strength reduction
// of constant multiplications and unsigned divisions, and the release of
// temporary registers the IC read. print_ic writes the one text form used
// by traces and the -ic1/-ic2 dumps.
#include <cstring>
#include <vector>

#include "machines/jrisc/machine.h"
#include "supp_internal.h"

// Both ends are null while the list is empty. unlink_ic, insert_ic and link_at_end keep them in
// step with the prev and next links.
IC *first_ic, *last_ic;
// Grows only in link_at_end. insert_ic and remove_ic leave it alone, so it is not the current
// length of the list.
long ic_count;
// Added to a variable's priority for each operand of an added IC that names it.
int usage_weight = 1;
// While set, add_ic frees the IC it is given and leaves the list and the variable marks untouched.
bool suppress_ic;
int label_counter;
// When set, it receives each released temporary register and no FREEREG IC is appended.
void (*free_reg_hook)(int reg);
// While set, add_ic keeps ICs that follow a BRA instead of dropping them as unreachable.
bool vla_fixup_active;
long vla_label_count;

// Indexed directly by IC code, so the order of the strings must match the numbering of the codes.
const char *const ename[BITFIELD + 1] = {
    /* 0 */ "strange",
    /* 1 */ "sequence",
    /* 2 */ "move",
    /* 3 */ "set+",
    /* 4 */ "set-",
    /* 5 */ "set*",
    /* 6 */ "set/",
    /* 7 */ "set%",
    /* 8 */ "set&",
    /* 9 */ "set^",
    /* 10 */ "set|",
    /* 11 */ "set<<",
    /* 12 */ "set>>",
    /* 13 */ "?:",
    /* 14 */ "lor",
    /* 15 */ "land",
    /* 16 */ "or",
    /* 17 */ "eor",
    /* 18 */ "and",
    /* 19 */ "eq",
    /* 20 */ "neq",
    /* 21 */ "lt",
    /* 22 */ "le",
    /* 23 */ "gt",
    /* 24 */ "ge",
    /* 25 */ "lsl",
    /* 26 */ "lsr",
    /* 27 */ "add",
    /* 28 */ "sub",
    /* 29 */ "mul",
    /* 30 */ "div",
    /* 31 */ "mod",
    /* 32 */ "negate",
    /* 33 */ "not",
    /* 34 */ "preinc",
    /* 35 */ "postinc",
    /* 36 */ "predec",
    /* 37 */ "postdec",
    /* 38 */ "neg",
    /* 39 */ "dref-pointer",
    /* 40 */ "address-of",
    /* 41 */ "cast",
    /* 42 */ "call",
    /* 43 */ "index",
    /* 44 */ "dref-struct-pointer",
    /* 45 */ "dref-struct",
    /* 46 */ "identifier",
    /* 47 */ "constant",
    /* 48 */ "string",
    /* 49 */ "member",
    /* 50 */ "convert",
    /* 51 */ "convert-short",
    /* 52 */ "convert-int",
    /* 53 */ "convert-long",
    /* 54 */ "convert-float",
    /* 55 */ "convert-double",
    /* 56 */ "convert-void",
    /* 57 */ "convert-pointer",
    /* 58 */ "convert-uchar",
    /* 59 */ "convert-ushort",
    /* 60 */ "convert-uint",
    /* 61 */ "convert-ulong",
    /* 62 */ "address-of-array",
    /* 63 */ "first-element-of-array",
    /* 64 */ "pmult",
    /* 65 */ "allocreg",
    /* 66 */ "freereg",
    /* 67 */ "pconstant",
    /* 68 */ "test",
    /* 69 */ "label",
    /* 70 */ "beq",
    /* 71 */ "bne",
    /* 72 */ "blt",
    /* 73 */ "bge",
    /* 74 */ "ble",
    /* 75 */ "bgt",
    /* 76 */ "bra",
    /* 77 */ "compare",
    /* 78 */ "push",
    /* 79 */ "pop",
    /* 80 */ "address-of-struct",
    /* 81 */ "add-int-to-pointer",
    /* 82 */ "sub-int-from-pointer",
    /* 83 */ "sub-pointer-from-pointer",
    /* 84 */ "push-reg",
    /* 85 */ "pop-reg",
    /* 86 */ "pop-args",
    /* 87 */ "save-regs",
    /* 88 */ "restore-regs",
    /* 89 */ "identifier-label",
    /* 90 */ "dc",
    /* 91 */ "align",
    /* 92 */ "colon",
    /* 93 */ "get-return",
    /* 94 */ "set-return",
    /* 95 */ "move-from-reg",
    /* 96 */ "move-to-reg",
    /* 97 */ "nop",
    /* 98 */ "bitfield",
};

namespace {

constexpr long DEBUG_TRACE = 1;
constexpr long DEBUG_ADD_IC = 0x40;

bool tracing() { return debug_flags & DEBUG_TRACE; }

// The three pointers must be null or distinct blocks, since each is released on its own.
void free_operand_modes(IC *ic) {
  release_field(ic->q1.addr_mode);
  release_field(ic->q2.addr_mode);
  release_field(ic->z.addr_mode);
}

// Releases one IC that is no longer linked.
void free_one(IC *ic) {
  free_operand_modes(ic);
  release_field(ic->arg_list);
  release_field(ic->use_list);
  release_field(ic->change_list);
  release_field(ic->call_list);
  release_block(ic);
}

// The IC must be in the global list: a null prev or next is taken to mean that it is the first or
// last IC there, and first_ic or last_ic is changed to match. Its own links are cleared, so a
// caller that walks on must fetch the neighbour beforehand.
void unlink_ic(IC *ic) {
  if (ic->prev) ic->prev->next = ic->next;
  else first_ic = ic->next;
  if (ic->next) ic->next->prev = ic->prev;
  else last_ic = ic->prev;
  ic->prev = ic->next = nullptr;
}

// In these three codes optype2 holds the pointer type, which z_type, q1_type and q2_type rely on.
void check_pointer_type(const IC *ic) {
  if ((ic->code == ADDI2P || ic->code == SUBIFP || ic->code == SUBPFP) && (ic->optype2 & NQ) != POINTER)
    ierror("supp");
}

}  // namespace

// Returns the branch taken exactly when the given one is not, so BLT gives BGE and not BGT. Other
// codes, BRA among them, come back unchanged.
int invert_branch(int code) {
  switch (code) {
    case BEQ: return BNE;
    case BNE: return BEQ;
    case BLT: return BGE;
    case BGE: return BLT;
    case BLE: return BGT;
    case BGT: return BLE;
    default: return code;
  }
}

// Zero filling means that operands start out absent (flags 0), so a caller sets only the fields it
// needs.
IC *new_ic() { return static_cast<IC *>(memset(alloc_or_die(sizeof(IC)), 0, sizeof(IC))); }

// Links ic after pos, or at the front when pos is null. It does none of add_ic's marking or
// simplification. The addr_mode pointers are overwritten and not released, so the IC must not own
// such blocks when it arrives here.
void insert_ic(IC *pos, IC *ic) {
  check_pointer_type(ic);
  ic->q1.addr_mode = ic->q2.addr_mode = ic->z.addr_mode = nullptr;
  ic->prev = pos;
  // Read before pos->next or first_ic is changed below. Inserting X after A in the list A, B gives
  // X the successor B, and only then does A point to X.
  ic->next = pos ? pos->next : first_ic;
  if (ic->next) ic->next->prev = ic;
  else last_ic = ic;
  if (pos) pos->next = ic;
  else first_ic = ic;
}

// pos must be a different IC: ic is unlinked first, and inserting it after itself would link it to
// itself.
void move_ic(IC *pos, IC *ic) {
  unlink_ic(ic);
  insert_ic(pos, ic);
}

void remove_ic(IC *ic) {
  unlink_ic(ic);
  free_one(ic);
}

// Frees everything from first along the next links. It does not touch first_ic or last_ic, so a
// caller that passes the current list has to reset them, as free_open_ic does.
void free_IC(IC *first) {
  if (tracing()) printf("free_IC()\n");
  while (first) {
    IC *next = first->next;
    // A block shared by q1 and q2 would be released twice by free_operand_modes, so it is reported
    // before anything of this IC is freed.
    if (first->q1.addr_mode && first->q1.addr_mode == first->q2.addr_mode) ierror("supp");
    free_one(first);
    first = next;
  }
}

namespace {
struct ParkedList {
  IC *first, *last;
};
// Used as a stack: the list parked last is the first to come back.
std::vector<ParkedList> parked_lists;
}  // namespace

// Stores only the two pointers. first_ic and last_ic keep their values, so the caller must set
// them before it starts another list.
void park_ic_list(IC *first, IC *last) { parked_lists.push_back({first, last}); }

// Every call needs an earlier park_ic_list that has not been matched yet; an empty stack is an
// internal error.
void unpark_ic_list(IC *&first, IC *&last) {
  if (parked_lists.empty()) ierror("supp");
  first = parked_lists.back().first;
  last = parked_lists.back().last;
  parked_lists.pop_back();
}

// Frees the current list and every parked one. A parked list must not still be the current one, or
// its ICs would be freed twice.
void free_open_ic() {
  free_IC(first_ic);
  first_ic = last_ic = nullptr;
  for (const ParkedList &p : parked_lists) free_IC(p.first);
  parked_lists.clear();
}

// ---------------------------------------------------------------------------
// add_ic

namespace {

// Register 0 stands for no register. Without a hook the release becomes a FREEREG IC that goes
// through add_ic again. That recursion ends at once, because the operand has REGOBJ but not
// TEMPOBJ and release_read_temps therefore skips it.
void release_temp_reg(int reg) {
  if (reg == 0) return;
  if (free_reg_hook) {
    free_reg_hook(reg);
    return;
  }
  IC *f = new_ic();
  f->code = FREEREG;
  f->q1.flags = REGOBJ;
  f->q1.reg = reg;
  add_ic(f);
}

bool is_temp_reg(const Operand &o) { return (o.flags & (REGOBJ | TEMPOBJ)) == (REGOBJ | TEMPOBJ); }

// Step 1: clear what the caller must not have set and stamp the position.
void prepare(IC *ic) {
  ic->next = nullptr;
  ic->q1.addr_mode = ic->q2.addr_mode = ic->z.addr_mode = nullptr;
  ic->line = static_cast<int>(input_pos.token_line);
  ic->file = input_pos.parse_file;
  // A branch carries only its target label, in optype. Clearing the flags keeps leftover operands
  // from being marked, released or printed.
  if (is_branch(ic->code)) ic->q1.flags = ic->q2.flags = ic->z.flags = 0;
  if (ic->code == ALLOCREG || ic->code == FREEREG || ic->code == SAVEREGS || ic->code == RESTOREREGS)
    ic->optype = 0;
  if (debug_flags & DEBUG_ADD_IC) {
    print_ic_list(stdout, first_ic);
    printf("new\n");
    print_ic(stdout, ic);
    printf("-\n");
  }
}

// An array with a known element count at some level of its chain.
bool is_sized_array(const Type *t) {
  // For an array of unknown length whose elements are arrays of 3, the outer size is 0 but the
  // inner one is 3, so the result is true. The walk stops at the first type that is not an array.
  for (; t && (t->flags & NQ) == ARRAY; t = t->next)
    if (t->size != 0) return true;
  return false;
}

// Step 2: usage marks and register priorities.
void mark_source(const IC *ic, const Operand &o) {
  if (!(o.flags & VAROBJ)) return;
  if (!o.var) ierror("supp");
  o.var->flags |= VAR_READ;
  // Taking the address of a sized array does not set the mark; for other variables it does.
  if ((ic->code == ADDRESS || (o.flags & VARADR)) && !is_sized_array(o.var->type))
    o.var->flags |= VAR_ADDRESS_TAKEN;
  o.var->priority += usage_weight;
}

void mark_usage(const IC *ic) {
  mark_source(ic, ic->q1);
  mark_source(ic, ic->q2);
  if (!(ic->z.flags & VAROBJ)) return;
  if (!ic->z.var) ierror("supp");
  // With DREFOBJ the variable holds the address that is written through, so the variable itself is
  // read and not written.
  ic->z.var->flags |= (ic->z.flags & DREFOBJ) ? VAR_READ : VAR_WRITTEN;
  ic->z.var->priority += usage_weight;
}

// Step 3: every label is a possible jump target; the VLA declarations of a
// block read the count to decide whether they need a saved stack pointer of
// their own.
void record_vla_label(const IC *ic) {
  if (ic->code == LABEL) vla_label_count++;
}

bool pointer_to_volatile(const Var *v) {
  const Type *t = v ? v->type : nullptr;
  return t && (t->flags & NQ) == POINTER && t->next && (t->next->flags & VOLATILE);
}

// For a dereference, what counts is the object pointed to: either dtype says volatile, or the
// variable is declared as a pointer to volatile. Otherwise the variable's own type decides, and a
// variable held in a register is not treated as volatile.
bool is_volatile_access(const Operand &o) {
  if (o.flags & DREFOBJ) {
    if (o.dtype & (VOLATILE | PVOLATILE)) return true;
    return (o.flags & VAROBJ) && pointer_to_volatile(o.var);
  }
  if (!(o.flags & VAROBJ) || (o.flags & REGOBJ) || !o.var || !o.var->type) return false;
  return o.var->type->flags & VOLATILE;
}

// The TEST or COMPARE a conditional branch depends on, if removable.
IC *removable_test(IC *branch) {
  // FREEREGs can stand between the test and its branch, because add_ic appends them after a TEST
  // or COMPARE that read temporary registers. They are skipped here and stay in the list.
  IC *p = branch->prev;
  while (p && p->code == FREEREG) p = p->prev;
  if (!p || (p->code != TEST && p->code != COMPARE)) return nullptr;
  // A volatile operand must still be read, so the test stays, and with it the branch.
  if (is_volatile_access(p->q1) || is_volatile_access(p->q2)) return nullptr;
  return p;
}

// Step 4: jumps to the label being appended that directly precede it.
void delete_dead_jumps(int label) {
  // Runs before the new label is linked, so last_ic is the IC just ahead of it. When L5 is
  // appended after "compare; beq L5; bra L5", the BRA goes first, then the compare and the BEQ.
  IC *p = last_ic;
  while (p) {
    // Labels in between do not change where a jump lands, so the search continues past them.
    if (p->code == LABEL) {
      p = p->prev;
      continue;
    }
    if (!is_branch(p->code) || p->optype != label) return;
    IC *test = nullptr;
    if (p->code != BRA) {
      test = removable_test(p);
      if (!test) return;
      if (tracing()) printf(test->code == TEST ? "preceding test removed\n" : "preceding compare removed\n");
      remove_ic(test);
    }
    if (tracing()) printf("%s l%d deleted\n", ename[p->code], p->optype);
    // Read only after the test is gone, since the test may have been p's direct predecessor.
    IC *prev = p->prev;
    remove_ic(p);
    p = prev;
  }
}

// Result type of an IC's destination.
int z_type(const IC *ic) {
  // For these codes the result is a pointer, and its type is in optype2.
  if (ic->code == ADDI2P || ic->code == SUBIFP || ic->code == ADDRESS) return ic->optype2;
  return ic->optype;
}

// A merge must not change how many bytes the destination receives.
bool same_width(int a, int b) {
  int ca = a & NQ, cb = b & NQ;
  // Codes above MAX_TYPE have no entry in type_sizes, and a size of 0 tells nothing, so in both
  // cases the type codes themselves must agree.
  if (ca > MAX_TYPE || cb > MAX_TYPE) return (a & NU) == (b & NU);
  if (type_sizes[ca] == 0 || type_sizes[cb] == 0) return (a & NU) == (b & NU);
  return type_sizes[ca] == type_sizes[cb];
}

// Step 5: "t = x op y; z = t" becomes "z = x op y".
bool merge_move(IC *ic) {
  // Redirects the result of the last IC to the destination of the move and frees the move. After a
  // true result the caller must not touch ic again.
  if (ic->code != ASSIGN || !last_ic) return false;
  Operand &lz = last_ic->z;
  // The flags must match exactly, and a result stored through a pointer is no temporary that could
  // be replaced.
  if (lz.flags != ic->q1.flags || (lz.flags & DREFOBJ) || !same_width(z_type(last_ic), ic->optype))
    return false;
  if ((lz.flags & (REGOBJ | TEMPOBJ)) == (REGOBJ | TEMPOBJ) && lz.reg == ic->q1.reg) {
    int reg = lz.reg;
    lz = ic->z;
    lz.addr_mode = nullptr;
    // Worked out before ic is freed. If the new destination uses the same register, for example as
    // the address to store through, that register is still needed and must not be released.
    bool reused = (ic->z.flags & REGOBJ) && ic->z.reg == reg;
    free_one(ic);
    if (!reused && !suppress_ic) release_temp_reg(reg);
    if (tracing()) printf("move and op combined\n");
    return true;
  }
  // A temporary in memory is the same only if both the variable and the offset in vmax agree.
  // There is no register to release here.
  if ((lz.flags & (VAROBJ | TEMPOBJ)) == (VAROBJ | TEMPOBJ) && lz.var == ic->q1.var &&
      lz.value.vmax == ic->q1.value.vmax) {
    lz = ic->z;
    lz.addr_mode = nullptr;
    free_one(ic);
    if (tracing()) printf("move and op combined(2)\n");
    return true;
  }
  return false;
}

// Step 6a: "bcc L1; bra L2; L1:" becomes "b!cc L2; L1:".
void fold_branch_over_bra(int label) {
  // With "beq L1; bra L2" at the end of the list and L1 about to be appended, the BEQ becomes "bne
  // L2" and the BRA is removed. The conditional branch must directly precede the BRA; a FREEREG
  // between them prevents the change.
  IC *bra = last_ic;
  IC *cond = bra->prev;
  if (!cond || !is_cond_branch(cond->code) || cond->optype != label) return;
  if (tracing()) printf("%s l%d;%s l%d; substituted\n", ename[cond->code], cond->optype, ename[bra->code], bra->optype);
  cond->code = invert_branch(cond->code);
  cond->optype = bra->optype;
  remove_ic(bra);
}

void link_at_end(IC *ic) {
  ic->prev = last_ic;
  ic->next = nullptr;
  if (last_ic) last_ic->next = ic;
  else first_ic = ic;
  last_ic = ic;
  ic_count++;
}

// 2^k for k below the widest integer's width; -1 otherwise.
int power_of_two(int64_t v) {
  // 8 gives 3 and 1 gives 0, while 12 gives -1 because 12 & 11 is 8. A 64-bit unsigned value with
  // only its top bit set arrives as a negative number and also gives -1.
  if (v <= 0) return -1;
  uint64_t u = static_cast<uint64_t>(v);
  if (u & (u - 1)) return -1;
  int k = 0;
  while (u >>= 1) k++;
  return k;
}

// Step 8: multiplication and unsigned division/remainder by 2^k.
void reduce_strength(IC *ic) {
  bool mult = ic->code == MULT && is_integer_code(ic->optype);
  // Signed division is left out because it rounds toward zero and a right shift does not: -7 / 4
  // is -1, but shifting -7 right arithmetically by 2 gives -2.
  bool udiv = (ic->code == DIV || ic->code == MOD) && is_integer_code(ic->optype) && (ic->optype & UNSIGNED);
  // Only a plain constant as second operand qualifies; a constant in q1 is not looked at.
  if ((!mult && !udiv) || ic->q2.flags != CONSTOBJ) return;
  int k = power_of_two(const_int_bits(&ic->q2.value, ic->optype));
  if (k < 0) return;
  // For the constant 8, k is 3: MULT becomes a left shift by 3, DIV a right shift by 3 and MOD an
  // AND with 7. The constant is replaced first, because the choice depends on the old code.
  int_to_const(&ic->q2.value, ic->optype, ic->code == MOD ? (int64_t{1} << k) - 1 : k);
  ic->code = ic->code == MULT ? LSHIFT : ic->code == DIV ? RSHIFT : AND;
  // A shift takes the type of its count from optype2.
  ic->optype2 = ic->optype;
}

// Step 9: temporary registers the IC read are free again.
void release_read_temps(const IC *ic) {
  // A register that z also uses stays allocated, since it holds the result or the address of the
  // destination. A register read by both q1 and q2 is released once.
  if (suppress_ic) return;
  int z_reg = (ic->z.flags & REGOBJ) ? ic->z.reg : 0;
  int freed = 0;
  for (const Operand *o : {&ic->q1, &ic->q2}) {
    if (!is_temp_reg(*o) || o->reg == 0 || o->reg == z_reg || o->reg == freed) continue;
    freed = o->reg;
    release_temp_reg(o->reg);
  }
}

}  // namespace

// Takes ownership of ic, which may be freed before the call returns, so callers must not use it
// afterwards.
void add_ic(IC *ic) {
  if (suppress_ic) {
    free_one(ic);
    return;
  }
  prepare(ic);
  // Done before merge_move can absorb the IC, so that the destination of a merged move is still
  // marked as written.
  mark_usage(ic);
  record_vla_label(ic);
  if (ic->code == LABEL) delete_dead_jumps(ic->optype);
  if (merge_move(ic)) return;
  // Code right after a BRA can be reached only through a label. ALLOCREG and FREEREG are kept as
  // well, so the register bookkeeping stays complete.
  if (last_ic && last_ic->code == BRA) {
    if (ic->code == LABEL) fold_branch_over_bra(ic->optype);
    bool reachable = ic->code == LABEL || ic->code == ALLOCREG || ic->code == FREEREG || vla_fixup_active;
    if (!reachable) {
      if (tracing()) printf("Unreachable Statement deleted\n");
      // The temporaries the dropped IC would have read must still be released, but ic has been
      // freed by then. Only the flags and register numbers of the copy may be used; its pointers
      // refer to released blocks.
      IC copy = *ic;
      free_one(ic);
      release_read_temps(&copy);
      return;
    }
  }
  check_pointer_type(ic);
  link_at_end(ic);
  reduce_strength(ic);
  // Comes after linking, so that any FREEREG lands behind the IC that reads the register.
  release_read_temps(ic);
}

// ---------------------------------------------------------------------------
// Printing

namespace {

const char *reg_name(int reg) { return reg >= 0 && reg <= MAXR + 2 ? reg_names[reg] : "?"; }

// Writes a type prefix and the value: an unsigned int 5 appears as UI5, a signed char -1 as C-1.
// Floating constants get a fixed text without their value.
void print_constant(FILE *f, const ConstValue *v, int type) {
  bool u = type & UNSIGNED;
  const char *letter = nullptr;
  switch (type & NQ) {
    case CHAR: letter = u ? "UC" : "C"; break;
    case BOOL: letter = "UC"; u = true; break;
    case SHORT: letter = u ? "US" : "S"; break;
    case INT:
    case ENUM: letter = u ? "UI" : "I"; break;
    case LONG: letter = u ? "UL" : "L"; break;
    case LLONG: letter = u ? "ULL" : "LL"; break;
    case MAX_INT: letter = u ? "UM" : "M"; break;
    case POINTER: letter = "P"; u = true; break;
    case FLOAT: fprintf(f, "Ffp-constant"); return;
    case DOUBLE: fprintf(f, "Dfp-constant"); return;
    case LDOUBLE: fprintf(f, "LDfp-constant"); return;
    default: letter = ""; break;
  }
  // const_int_bits is asked only for codes from 1 to MAX_TYPE; for others the widest field is
  // printed as it is.
  int64_t bits = (type & NQ) > 0 && (type & NQ) <= MAX_TYPE ? const_int_bits(v, type) : v->vmax;
  if (u) fprintf(f, "%s%llu", letter, static_cast<unsigned long long>(bits));
  else fprintf(f, "%s%lld", letter, static_cast<long long>(bits));
}

// o->var must not be null, which print_operand checks. An AUTO variable x at offset 8, accessed
// with vmax 0, is written as M0+8(FP)(x).
void print_var_location(FILE *f, const Operand *o) {
  const Var *v = o->var;
  if (!(o->flags & REGOBJ)) fprintf(f, "M%lld", static_cast<long long>(o->value.vmax));
  if (o->flags & REGOBJ) {
    fprintf(f, "%s", reg_name(o->reg));
  } else if (v->storage_class == AUTO || v->storage_class == REGISTER) {
    fprintf(f, "+%ld(FP)", static_cast<long>(v->offset));
  } else if (v->storage_class == STATIC) {
    fprintf(f, "+L%ld", static_cast<long>(v->offset));
  } else {
    fprintf(f, "+_%s", v->identifier);
  }
  if (v->identifier && *v->identifier) fprintf(f, "(%s)", v->identifier);
  else fprintf(f, "(%p)", static_cast<const void *>(v));
  if (v->reg) fprintf(f, ":%s", reg_name(v->reg));
}

}  // namespace

// The type argument describes a constant only when the operand is not a dereference; otherwise
// dtype is used. Flags of 0 print nothing.
void print_operand(FILE *f, const Operand *o, int type) {
  if (o->flags & DREFOBJ) {
    fprintf(f, "([");
    if (o->dtype & CONST) fprintf(f, "const ");
    if (o->dtype & VOLATILE) fprintf(f, "volatile ");
    if (o->dtype & PVOLATILE) fprintf(f, "pvolatile ");
    fprintf(f, "%s]", type_name(o->dtype));
  }
  if (o->flags & VARADR) fprintf(f, "#");
  if (o->flags & VAROBJ) {
    if (!o->var) ierror("supp");
    print_var_location(f, o);
  } else if (o->flags & REGOBJ) {
    fprintf(f, "%s", reg_name(o->reg));
  }
  if (o->flags & CONSTOBJ) {
    fprintf(f, "#");
    print_constant(f, &o->value, (o->flags & DREFOBJ) ? o->dtype : type);
  }
  if (o->flags & TEMPOBJ) fprintf(f, "[S]");
  if (o->flags & DREFOBJ) fprintf(f, ")");
}

namespace {

void print_optype(FILE *f, int t) {
  if (t & VOLATILE) fprintf(f, "volatile ");
  if (t & CONST) fprintf(f, "const ");
  if (t & UNSIGNED) fprintf(f, "unsigned ");
  if (t & BOOL_QUAL) fprintf(f, "bool ");
  if (!t) return;
  if (is_vector_code(t)) fprintf(f, "%s%d ", type_name(vector_element(t)), vector_count(t));
  else fprintf(f, "%s ", type_name(t));
}

// For the pointer operations q1 is the pointer, and for CONVERT it is the value before conversion;
// both types are kept in optype2.
int q1_type(const IC *ic) {
  switch (ic->code) {
    case ADDI2P: case SUBIFP: case SUBPFP: case CONVERT: return ic->optype2;
    default: return ic->optype;
  }
}

// The second operand is a shift count or, for SUBPFP, another pointer, typed by optype2.
int q2_type(const IC *ic) {
  switch (ic->code) {
    case LSHIFT: case RSHIFT: case SUBPFP: return ic->optype2;
    default: return ic->optype;
  }
}

void print_second_type(FILE *f, const char *what, int t) {
  fprintf(f, " %s %s%s", what, (t & UNSIGNED) ? "unsigned " : "", type_name(t));
}

void print_extras(FILE *f, const IC *ic) {
  int c = ic->code;
  // These codes keep their size in the value of q2, which is printed even when q2 has no flags and
  // so is no operand.
  if (c == ASSIGN || c == CALL || c == PUSH || c == POP) fprintf(f, " size=%ld", static_cast<long>(ic->q2.value.vmax));
  if ((c == SAVEREGS || c == RESTOREREGS) && ic->q1.reg) fprintf(f, " except %s", reg_name(ic->q1.reg));
  if (c == CONVERT) print_second_type(f, "from", ic->optype2);
  if (c == LSHIFT || c == RSHIFT) print_second_type(f, "shift-type", ic->optype2);
  if (c == ADDI2P || c == SUBIFP || c == SUBPFP || c == ADDRESS) {
    fprintf(f, " ptype=%s%s", (ic->optype2 & UNSIGNED) ? "unsigned " : "", type_name(ic->optype2));
  }
  // Here optype2 is an alignment and not a type code.
  if ((c == ASSIGN || c == PUSH) && ic->optype2) fprintf(f, " align=%d", ic->optype2);
}

void print_operation(FILE *f, const IC *ic) {
  fprintf(f, "\t%s ", ename[ic->code]);
  print_optype(f, ic->optype);
  if (ic->q1.addr_mode) fprintf(f, "[tgt-addressing-mode]");
  else print_operand(f, &ic->q1, q1_type(ic));
  if (ic->q2.flags) {
    fprintf(f, ",");
    print_operand(f, &ic->q2, q2_type(ic));
  }
  if (ic->z.flags) {
    fprintf(f, "->");
    print_operand(f, &ic->z, z_type(ic));
  }
  print_extras(f, ic);
}

void print_callees(FILE *f, const IC *ic) {
  fprintf(f, " =>");
  // An empty list means that the possible targets are not known, not that nothing is called.
  if (ic->call_count == 0) {
    fprintf(f, "(unknown)");
    return;
  }
  for (int i = 0; i < ic->call_count; i++) {
    const Var *v = ic->call_list[i].var;
    fprintf(f, " %s", v && v->identifier ? v->identifier : "<unknown>");
  }
}

}  // namespace

void print_ic(FILE *f, const IC *ic) {
  // Guards the lookups in ename below, which have no range check of their own.
  if (ic->code < 0 || ic->code > LAST_IC_CODE) ierror("supp");
  if (ic->code == LABEL) {
    fprintf(f, "L%d", ic->optype);
  } else if (is_branch(ic->code)) {
    fprintf(f, "\t%s L%d", ename[ic->code], ic->optype);
    if (ic->q1.flags) {
      fprintf(f, ",");
      print_operand(f, &ic->q1, 0);
    }
  } else {
    print_operation(f, ic);
  }
  if (ic->ic_flags & LOOPMARK) {
    if (ic->code == LABEL) fprintf(f, " (while-loop)");
    if (ic->code == BRA) fprintf(f, " (to-loop-test)");
  }
  if (ic->code == CALL) print_callees(f, ic);
  if (ic->ic_flags & EFF_IC) fprintf(f, " (eff_ic)");
  fprintf(f, "\n");
}

void print_ic_list(FILE *f, const IC *first) {
  for (; first; first = first->next) {
    // Checks each back link before its IC is printed, so a damaged list stops at the place where
    // it breaks.
    if (first->next && first->next->prev != first) ierror("supp");
    print_ic(f, first);
  }
}

void dump_ic_list(FILE *f, const char *function_name, const IC *first) {
  // A null stream means that no dump is wanted.
  if (!f) return;
  fprintf(f, "function %s\n", function_name);
  print_ic_list(f, first);
}
