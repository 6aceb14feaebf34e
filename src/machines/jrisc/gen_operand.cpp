// Operands as the instructions see them: constants, addresses of variables,
// memory references in the JRISC addressing forms, loads and stores, and the
// extra registers an IC may borrow. Everything here emits through emit() and
// leaves the ICs unchanged.
#include <cstring>
#include <string>

#include "machines/jrisc/gen_context.h"

bool is_reg(const Operand &o) { return (o.flags & (REGOBJ | DREFOBJ)) == REGOBJ; }

// A const-var outside a register stands for its constant.
static bool is_constvar(const Operand &o) {
  return (o.flags & (CONSTVAROBJ | REGOBJ | DREFOBJ)) == CONSTVAROBJ && o.var;
}

bool is_const(const Operand &o) {
  return (o.flags & (CONSTOBJ | DREFOBJ)) == CONSTOBJ || is_constvar(o);
}

static bool is_varadr(const Operand &o) {
  return (o.flags & (VAROBJ | VARADR | REGOBJ | DREFOBJ)) == (VAROBJ | VARADR);
}

bool is_memory(const Operand &o) { return o.flags && !is_reg(o) && !is_const(o) && !is_varadr(o); }

int op_size(int type) {
  int c = type & NQ;
  if (c == ENUM) return 4;
  if (c < 0 || c > MAX_TYPE) return 4;
  return static_cast<int>(type_sizes[c]);
}

static uint32_t be32(const unsigned char *b) {
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

int64_t const_value(const Operand &o, int type) {
  if (is_constvar(o)) return const_value(o.var->const_operand, type);
  const ConstValue &v = o.value;
  switch (type & NU) {
    case CHAR: return v.vchar;
    case CHAR | UNSIGNED: return v.vuchar;
    case BOOL: case BOOL | UNSIGNED: return v.vuchar;
    case SHORT: return v.vshort;
    case SHORT | UNSIGNED: return v.vushort;
    case INT: case ENUM: return v.vint;
    case INT | UNSIGNED: case ENUM | UNSIGNED: return v.vuint;
    case LONG: return v.vlong;
    case LONG | UNSIGNED: return v.vulong;
    case LLONG: return v.vllong;
    case LLONG | UNSIGNED: return static_cast<int64_t>(v.vullong);
    case POINTER: case POINTER | UNSIGNED: return v.vpointer;
    case FLOAT: return be32(v.vfloat);
    default: return v.vmax;
  }
}

uint64_t const_value64(const Operand &o, int type) {
  if (is_constvar(o)) return const_value64(o.var->const_operand, type);
  int c = type & NQ;
  if (c == DOUBLE || c == LDOUBLE)
    return uint64_t{be32(o.value.vdouble)} << 32 | be32(o.value.vdouble + 4);
  return static_cast<uint64_t>(const_value(o, type));
}

void load_constant(GenContext &g, int reg, uint64_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  if (v < 32)
    emit(g, "\tmoveq\t%u,%s\n", v, rname(reg));
  else
    emit(g, "\tmovei\t%u,%s\n", v, rname(reg));
}

void emit_addsub(GenContext &g, const char *op, int64_t n, int reg, int scratch) {
  if (n < 0) {
    op = strcmp(op, "add") == 0 ? "sub" : "add";
    n = -n;
  }
  if (n == 0) return;
  if (n <= 32) {
    emit(g, "\t%sq\t%ld,%s\n", op, static_cast<long>(n), rname(reg));
    return;
  }
  if (n <= 64 || (n <= 96 && g.t.opt_size)) {
    while (n > 32) {
      emit(g, "\t%sqt\t32,%s\n", op, rname(reg));
      n -= 32;
    }
    emit(g, "\t%sq\t%ld,%s\n", op, static_cast<long>(n), rname(reg));
    return;
  }
  if (scratch == reg) ierror("machines/jrisc/machine");
  emit(g, "\tmovei\t%ld,%s\n", static_cast<long>(n), rname(scratch));
  emit(g, "\t%s\t%s,%s\n", op, rname(scratch), rname(reg));
}

int64_t frame_offset(const GenContext &g, const Var *v, int64_t extra) {
  int64_t o = v->offset < 0 ? g.frame_size - v->offset - max_align + extra : v->offset + extra;
  if (g.frame_base == g.frame_reg) o += g.pushed;
  return o;
}

static bool is_static_storage(const Var *v) {
  return v->storage_class == STATIC || v->storage_class == EXTERN;
}

std::string symbol_of(const GenContext &g, const Var *v, int64_t offset) {
  std::string s;
  if (offset != 0) s = std::to_string(offset) + "+";
  if (v->storage_class == STATIC) {
    s += "l" + std::to_string(v->offset);
  } else {
    s += "_";
    s += v->identifier;
  }
  constexpr uint64_t kBlocal = 0x40;
  if (v->attr_bits & kBlocal)
    s += (g.space == SPACE_DSP_MAIN || g.space == SPACE_DSP_LOCAL) ? "_dsp" : "_gpu";
  return s;
}

// The frame offset of a local whose address the operand is; false for
// anything else.
bool local_address(const GenContext &g, const Operand &o, int64_t *offset) {
  if ((o.flags & (VAROBJ | VARADR | REGOBJ | DREFOBJ)) != (VAROBJ | VARADR) || !o.var) return false;
  if (is_static_storage(o.var)) return false;
  *offset = frame_offset(g, o.var, o.value.vmax);
  return true;
}

void load_address(GenContext &g, int reg, const Operand &o) {
  if (is_reg(o)) {
    if (o.reg != reg) emit(g, "\tmove\t%s,%s\n", rname(o.reg), rname(reg));
    return;
  }
  const Var *v = o.var;
  if (is_static_storage(v)) {
    emit(g, "\tmovei\t%s,%s\n", symbol_of(g, v, o.value.vmax).c_str(), rname(reg));
    return;
  }
  int64_t off = frame_offset(g, v, o.value.vmax);
  if (off == 0) {
    emit(g, "\tmove\t%s,%s\n", rname(g.frame_base), rname(reg));
    return;
  }
  load_constant(g, reg, static_cast<uint64_t>(off));
  emit(g, "\tadd\t%s,%s\n", rname(g.frame_base), rname(reg));
}

// "(base)", "(r14+n)", or the address base+off built in scratch. Small
// offsets are added with flag-preserving instructions.
static std::string based_ref(GenContext &g, int base, int64_t off, int size, int scratch) {
  if (off == 0) return "(" + std::string(rname(base)) + ")";
  if ((base == R14 || base == R15) && size == 4 && off % 4 == 0 && off >= 4 && off <= 128)
    return "(" + std::string(rname(base)) + "+" + std::to_string(off / 4) + ")";
  if (off > 0 && off <= 32) {
    if (base != scratch) emit(g, "\tmove\t%s,%s\n", rname(base), rname(scratch));
    emit(g, "\taddqt\t%ld,%s\n", static_cast<long>(off), rname(scratch));
  } else {
    if (base == scratch) ierror("machines/jrisc/machine");
    load_constant(g, scratch, static_cast<uint64_t>(off));
    emit(g, "\tadd\t%s,%s\n", rname(base), rname(scratch));
  }
  return "(" + std::string(rname(scratch)) + ")";
}

static std::string mode_ref(const AddrMode *am) {
  std::string base = rname(am->base);
  if (am->kind == AM_INDEX) return "(" + base + "+" + rname(am->index) + ")";
  if (am->offset == 0) return "(" + base + ")";
  return "(" + base + "+" + std::to_string(am->offset / 4) + ")";
}

std::string mem_ref(GenContext &g, const Operand &o, int64_t extra, int size, int scratch) {
  if (o.addr_mode && extra == 0) return mode_ref(o.addr_mode);
  if (o.flags & DREFOBJ) {
    if (o.flags & REGOBJ) return based_ref(g, o.reg, extra, size, scratch);
    if (o.flags & CONSTOBJ) {
      load_constant(g, scratch, static_cast<uint64_t>(const_value(o, POINTER) + extra));
      return "(" + std::string(rname(scratch)) + ")";
    }
    Operand pointer = o;
    pointer.flags &= ~DREFOBJ;
    pointer.addr_mode = nullptr;
    load_value(g, scratch, pointer, POINTER);
    return based_ref(g, scratch, extra, size, scratch);
  }
  const Var *v = o.var;
  if (is_static_storage(v)) {
    emit(g, "\tmovei\t%s,%s\n", symbol_of(g, v, o.value.vmax + extra).c_str(), rname(scratch));
    return "(" + std::string(rname(scratch)) + ")";
  }
  return based_ref(g, g.frame_base, frame_offset(g, v, o.value.vmax + extra), size, scratch);
}

static const char *size_suffix(int size) { return size == 1 ? "b" : size == 2 ? "w" : ""; }

// A register operand's register for a value of `size` bytes (a pair holds
// 4-byte values in its first half).
static int value_reg(const Operand &o, int size) {
  return is_pair(o.reg) && size <= 4 ? pair_lo(o.reg) : o.reg;
}

void load_value(GenContext &g, int reg, const Operand &o, int type) {
  int size = op_size(type);
  if (is_reg(o)) {
    int src = value_reg(o, size);
    if (src != reg) emit(g, "\tmove\t%s,%s\n", rname(src), rname(reg));
    return;
  }
  if (is_const(o)) {
    load_constant(g, reg, static_cast<uint64_t>(const_value(o, type)));
    return;
  }
  if (is_varadr(o)) {
    load_address(g, reg, o);
    return;
  }
  std::string ref = mem_ref(g, o, 0, size, reg);
  emit(g, "\tload%s\t%s,%s\n", size_suffix(size), ref.c_str(), rname(reg));
}

int store_scratch(int data_reg) { return data_reg == R30 ? R28 : R30; }

void store_value(GenContext &g, int reg, const Operand &z, int type) {
  int size = op_size(type);
  if (is_reg(z)) {
    int dest = value_reg(z, size);
    if (dest != reg) emit(g, "\tmove\t%s,%s\n", rname(reg), rname(dest));
    mark_changed(g, dest);
    return;
  }
  std::string ref = mem_ref(g, z, 0, size, store_scratch(reg));
  emit(g, "\tstore%s\t%s,%s\n", size_suffix(size), rname(reg), ref.c_str());
}

bool regs_overlap(int a, int b) {
  if (a == 0 || b == 0) return false;
  if (a == b) return true;
  if (is_pair(a)) return pair_lo(a) == b || pair_hi(a) == b || (is_pair(b) && regs_overlap(pair_lo(a), b));
  if (is_pair(b)) return pair_lo(b) == a || pair_hi(b) == a;
  return false;
}

bool operand_mentions(const Operand &o, int reg) {
  if ((o.flags & REGOBJ) && regs_overlap(o.reg, reg)) return true;
  const AddrMode *am = o.addr_mode;
  return am && (regs_overlap(am->base, reg) || (am->kind == AM_INDEX && regs_overlap(am->index, reg)));
}

bool ic_mentions(const IC *ic, int reg) {
  return operand_mentions(ic->q1, reg) || operand_mentions(ic->q2, reg) ||
         operand_mentions(ic->z, reg);
}

// A register the IC may take for itself: neither reserved for the frame and
// the code generator's fixed uses, nor named by the IC, nor already lent.
// A busy register (holding a value across the IC) qualifies only with
// take_busy; the result registers never do, since SETRETURN and calls
// write them without naming them.
static bool borrowable(const GenContext &g, const IC *ic, int r, std::initializer_list<int> avoid,
                       bool take_busy) {
  if (r >= R27 || r == g.t.sp || r == g.t.fp || r == g.frame_base || g.t.reserved[r]) return false;
  if ((g.busy[r] && !take_busy) || ic_mentions(ic, r)) return false;
  if (g.busy[r] && (r == R0 || r == reg_r(1))) return false;
  for (int a : avoid)
    if (regs_overlap(a, r)) return false;
  for (int s : g.spilled)
    if (s == r) return false;
  return true;
}

int temp_register(GenContext &g, const IC *ic, std::initializer_list<int> avoid) {
  for (int r = R0; r < R27; r++) {
    if (g.t.scratch[r] && borrowable(g, ic, r, avoid, false)) {
      mark_changed(g, r);
      return r;
    }
  }
  // No free scratch register: borrow one and give it back after the IC,
  // a free one first, else one that holds a value the IC does not touch
  // (the register allocator may fill every register over an IC).
  for (bool take_busy : {false, true}) {
    for (int r = R0; r < R27; r++) {
      if (!borrowable(g, ic, r, avoid, take_busy)) continue;
      g.spill_was_busy[r] = g.busy[r];
      g.busy[r] = true;
      g.spilled.push_back(r);
      mark_changed(g, g.t.sp);
      emit(g, "\tsubqt\t4,%s\n", rname(g.t.sp));
      emit(g, "\tstore\t%s,(%s)\n", rname(r), rname(g.t.sp));
      return r;
    }
  }
  ierror("machines/jrisc/machine");
  return R30;
}

// Flag-preserving, so that a compare's flags survive the restore.
void release_temps(GenContext &g) {
  while (!g.spilled.empty()) {
    int r = g.spilled.back();
    g.spilled.pop_back();
    g.busy[r] = g.spill_was_busy[r];
    emit(g, "\tload\t(%s),%s\n", rname(g.t.sp), rname(r));
    emit(g, "\taddqt\t4,%s\n", rname(g.t.sp));
  }
}
