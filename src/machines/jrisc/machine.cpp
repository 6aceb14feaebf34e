// The JRISC target description: type layout and limits, the register file
// with its roles, and the start-up that fills the register tables from the
// target options and declares the support-library functions.
#include "machines/jrisc/machine.h"

#include <cstring>

// Index: 0 none, CHAR, SHORT, INT, LONG, LLONG, FLOAT, DOUBLE, LDOUBLE, VOID,
// POINTER, ARRAY, STRUCT, UNION, ENUM, FUNCTION, BOOL, VECTOR.
int64_t type_sizes[MAX_TYPE + 1] = {0, 1, 2, 4, 4, 8, 4, 8, 8, 0, 4, 0, 0, 0, 4, 0, 1, 0};
int64_t type_aligns[MAX_TYPE + 1] = {1, 1, 2, 4, 4, 4, 4, 8, 8, 1, 4, 1, 1, 1, 4, 1, 1, 1};

int char_bit = 8;
int64_t max_align = 8;
int64_t stack_align = 4;
int64_t param_offset_base = 8;
bool multiple_ccs = false;

int64_t t_min[MAX_TYPE + 1] = {0, -128, -32768, INT32_MIN, INT32_MIN, INT64_MIN};
int64_t t_max[MAX_TYPE + 1] = {0, 127, 32767, INT32_MAX, INT32_MAX, INT64_MAX};
uint64_t tu_max[MAX_TYPE + 1] = {0, 255, 65535, UINT32_MAX, UINT32_MAX, UINT64_MAX};

const char *reg_names[MAXR + 3] = {
    "noreg",
    "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7",
    "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
    "r16", "r17", "r18", "r19", "r20", "r21", "r22", "r23",
    "r24", "r25", "r26", "r27", "r28", "r29", "r30", "r31",
    "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7",
    "R8", "R9", "R10", "R11", "R12", "R13", "R14", "R15",
    "R16", "R17", "R18", "R19", "R20", "R21", "R22", "R23",
    "R24", "R25", "R26", "R27", "R28", "R29", "R30", "R31",
    "r0/r1", "r2/r3", "r4/r5", "r6/r7", "r8/r9", "r10/r11", "r12/r13", "r14/r15",
    "r16/r17", "r18/r19", "r20/r21", "r22/r23", "r24/r25", "r26/r27", "r28/r29", "r30/r31",
    "R0/R1", "R2/R3", "R4/R5", "R6/R7", "R8/R9", "R10/R11", "R12/R13", "R14/R15",
    "R16/R17", "R18/R19", "R20/R21", "R22/R23", "R24/R25", "R26/R27", "R28/R29", "R30/R31",
    "sp", "fp",
};

int reg_size[MAXR + 1];
int reg_type[MAXR + 1];
int reg_prio[MAXR + 1];
int reg_scratch[MAXR + 1];
int reg_availability[MAXR + 1];

TargetSettings target_opts;

bool reg_pair(int reg, RegPair *halves) {
  if (reg < FIRST_PAIR || reg > LAST_PAIR) return false;
  if (halves) *halves = {2 * reg - 129, 2 * reg - 128};
  return true;
}

int reg_by_name(const char *name, bool aliases) {
  if (!name) return 0;
  for (int r = 1; r <= MAXR; r++)
    if (!strcmp(reg_names[r], name)) return r;
  if (!aliases) return 0;
  if (!strcmp(name, reg_names[MAXR + 1])) return target_opts.sp_reg;
  if (!strcmp(name, reg_names[MAXR + 2])) return target_opts.fp_reg;
  return 0;
}

// Sizes, types and priorities. Availability entries are only ever raised:
// -reserve-reg has already written its 1s.
static void init_register_shapes() {
  for (int r = 1; r <= MAXR; r++) {
    bool pair = reg_pair(r, nullptr);
    reg_size[r] = pair ? 8 : 4;
    reg_type[r] = pair ? LLONG : LONG;
    reg_prio[r] = 10;
    reg_scratch[r] = 0;
  }
  reg_prio[gpr(14)] = reg_prio[gpr(15)] = 1;  // kept for frame bases and pointers
}

// The code generator's own registers, the stack and frame registers, and
// the whole other bank are never allocated. r29 is the second half of the
// code generator's scratch pair r28/r29, so it cannot hold a value either.
// A pair with a reserved half is reserved too, so the allocator cannot hand
// out r24/r25 or r30/r31.
static void init_reserved() {
  const int fixed[] = {RETURN_ADDR_REG, ADDR_SCRATCH_REG, gpr(29), SCRATCH_REG, gpr(31),
                       PAIR_SCRATCH1, PAIR_SCRATCH2, target_opts.sp_reg, target_opts.fp_reg};
  for (int r : fixed) reg_availability[r] = 1;
  for (int r = FIRST_BANK1; r <= LAST_BANK1; r++) reg_availability[r] = 1;
  for (int p = FIRST_PAIR; p <= LAST_PAIR; p++) {
    RegPair h;
    reg_pair(p, &h);
    if (reg_availability[h.first] || reg_availability[h.second]) reg_availability[p] = 1;
  }
}

// Registers 1..n and the pairs with a half among them are clobbered by
// calls; reserved registers never are.
static void init_scratch(int n) {
  for (int r = FIRST_GPR; r <= LAST_GPR; r++) reg_scratch[r] = r <= n;
  for (int p = FIRST_PAIR; p <= LAST_GPR_PAIR; p++) reg_scratch[p] = 2 * p - 129 <= n;
  for (int r = 1; r <= MAXR; r++)
    if (reg_availability[r]) reg_scratch[r] = 0;
}

// The support-library routines: result and both parameters of one type,
// passed in the registers below.
static void declare_support_functions() {
  static const char *const bases[] = {"__mulint32", "__divint32", "__modint32",
                                      "__divuint32", "__moduint32"};
  static const char *const suffixes[] = {"", "gpu", "dsp"};
  for (const char *base : bases) {
    bool is_unsigned = strstr(base, "uint") != nullptr;
    int type = is_unsigned ? INT | UNSIGNED : INT;
    int reg1 = is_unsigned ? gpr(2) : gpr(0);
    for (const char *suffix : suffixes) {
      char name[32];
      snprintf(name, sizeof name, "%s%s", base, suffix);
      Var *v = declare_support_function(name, type, type, reg1, type, reg1 + 1, true, nullptr);
      v->flags |= VAR_LIBCALL;
    }
  }
}

bool apply_target_options();  // machine_options.cpp

bool cg_init() {
  init_register_shapes();
  if (!apply_target_options()) return false;
  init_reserved();
  init_scratch(target_opts.volatile_gprs);
  current_section = SEC_UNKNOWN;
  target_function = nullptr;
  declare_support_functions();
  return true;
}
