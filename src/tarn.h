// The core records every stage of the compiler shares: types, identifiers and
// their scope tables, the intermediate code, function summaries, and the
// support services under them (memory, assembly emitter, constant values).
//
// Records are plain data linked by pointers; the operations are functions
// over them. Who owns what is said at each record. Nothing here reports
// failure to its caller: a fatal condition ends the run through the driver.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct Type;
struct Var;
struct StructDecl;
struct StructMember;
struct StructTag;
struct TransUnit;
struct Label;
struct IC;
struct FunctionInfo;
struct ConstList;  // initializer list element (front end, declaration.h)
struct AddrMode;   // addressing mode of an operand (code generator)

// ===========================================================================
// Types
// ===========================================================================

// Type codes: the low byte of a flags word. The numbering is fixed; the same
// codes label IC operations and operands.
enum TypeCode : int {
  CHAR = 1,
  SHORT = 2,
  INT = 3,
  LONG = 4,
  LLONG = 5,
  FLOAT = 6,
  DOUBLE = 7,
  LDOUBLE = 8,
  VOID = 9,
  POINTER = 10,
  ARRAY = 11,
  STRUCT = 12,
  UNION = 13,
  ENUM = 14,
  FUNCTION = 15,
  BOOL = 16,
  VECTOR = 17,
};

constexpr int MAX_TYPE = 17;     // highest code with a size/alignment entry
constexpr int MAX_INT = 17;      // the widest integer of constant arithmetic
constexpr int NQ = 0xFF;         // mask: the type code alone
constexpr int NU = 0x1FF;        // mask: the arithmetic type (code + UNSIGNED)

// Qualifier bits above the code.
constexpr int UNSIGNED = 0x100;
constexpr int CONST = 0x200;
constexpr int VOLATILE = 0x400;
constexpr int RESTRICT = 0x800;
constexpr int STRING_CONST = 0x2000;  // element type of a string literal
constexpr int BOOL_QUAL = 0x4000;     // truth-value marker
constexpr int SIGNED_GIVEN = 0x8000;  // explicit `signed` (declaration parser only)
constexpr int PVOLATILE = 0x10000;    // dereferenced operand reached through pointer to volatile

// Vector codes: base + count - 1, count 2, 3, 4, 8 or 16.
constexpr int VECTOR_BOOL = 18;
constexpr int VECTOR_CHAR = 34;
constexpr int VECTOR_SHORT = 50;
constexpr int VECTOR_INT = 66;
constexpr int VECTOR_LONG = 82;
constexpr int VECTOR_FLOAT = 98;
constexpr int VECTOR_LAST = 113;

inline bool is_vector_code(int flags) {
  int c = flags & NQ;
  return c >= VECTOR_BOOL && c <= VECTOR_LAST;
}
inline bool is_integer_code(int flags) {
  int c = flags & NQ;
  return c >= CHAR && c <= LLONG;
}
inline bool is_float_code(int flags) {
  int c = flags & NQ;
  return c >= FLOAT && c <= LDOUBLE;
}
inline bool is_arith_code(int flags) {  // CHAR..LDOUBLE
  int c = flags & NQ;
  return c >= CHAR && c <= LDOUBLE;
}
inline bool is_scalar_code(int flags) {  // CHAR..POINTER, ENUM and BOOL
  int c = flags & NQ;
  return (c >= CHAR && c <= POINTER && c != VOID) || c == ENUM || c == BOOL;
}

// Storage classes (Var::storage_class, StructMember::storage_class).
enum StorageClass : int {
  AUTO = 1,
  REGISTER = 2,
  STATIC = 3,
  EXTERN = 4,
  TYPEDEF = 5,
};

// One record of a type chain. Created zeroed; the chain belongs to whoever
// holds its first record and is released whole by freetyp.
struct Type {
  int flags;              // type code in bits 0-7, qualifier bits above
  Type *next;             // POINTER: pointee; ARRAY: element; FUNCTION: return type
  StructDecl *members;    // STRUCT/UNION/ENUM members, FUNCTION parameters; shared
  int64_t size;           // ARRAY: element count (0 unknown); vectors: shown by the printer
  Var *vla_dim;           // ARRAY with a run-time dimension: the variable holding it; shared
  char *attr;             // attribute text, several joined by ';'; owned
  int reg;                // register named by a register attribute; 0 none
};

Type *new_type();
Type *new_type(int flags, Type *next = nullptr);  // a record with flags and next set
Type *copy_type(const Type *t);   // deep copy of the chain; members and vla_dim shared
void freetyp(Type *t);            // release the chain and its attr texts
int64_t type_size(const Type *t);
int64_t type_align(const Type *t);
int64_t var_align(const Var *v);  // the type's alignment, raised by _Alignas
bool is_vla(const Type *t);
// Some pointer or array level of the chain (not inside a parameter list)
// has a run-time dimension: a VLA or a pointer to one.
bool is_variably_modified(const Type *t);
Var *vla_size_code(const Type *t);  // appends the MULTs computing the size; returns the temporary
int make_vector_type(int element_flags, int count);  // keeps the qualifier bits
int vector_element(int flags);                       // element code, qualifier bits kept
int vector_count(int flags);       // element count (3 for a 3-element vector)
int first_scalar(const Type *t);
bool is_const_type(const Type *t);
int64_t member_offset(const StructDecl *decl, const char *name);
void print_type(FILE *f, const Type *t);
const char *type_name(int flags);  // "char", ..., "vector"; "strange" for 0 and unknown codes

// Compatibility of two chains. `qualified` compares the qualifier bits too;
// function types are compatible when their returns are and, if both have
// prototypes, their parameters are pairwise.
bool types_equal(const Type *a, const Type *b, bool qualified);
bool is_prototyped(const Type *function);  // FUNCTION type with a parameter list

// ===========================================================================
// Constant values
// ===========================================================================

// An 8-byte constant, read by the type code plus UNSIGNED of its context.
// Integers are host byte order with the target's widths; floating values are
// the target's big-endian IEEE-754 images.
union ConstValue {
  int8_t vchar;
  uint8_t vuchar;
  int16_t vshort;
  uint16_t vushort;
  int32_t vint;
  uint32_t vuint;
  int32_t vlong;          // long is 32 bits on the target
  uint32_t vulong;
  int64_t vllong;
  uint64_t vullong;
  int64_t vmax;           // MAX_INT; also the byte offset of a VAROBJ and IC sizes
  uint64_t vumax;         // unsigned MAX_INT
  uint32_t vpointer;
  unsigned char vfloat[4];
  unsigned char vdouble[8];
  unsigned char vldouble[8];
};

// The value registers of constant conversion. load_const fills all of them;
// store_const reads the one its type needs.
extern int64_t max_int_value;     // signed widest integer
extern uint64_t max_uint_value;   // unsigned widest integer
extern double max_float_value;    // widest floating value (host double, DOUBLE precision)
extern int8_t char_value;
extern uint8_t uchar_value;
extern int16_t short_value;
extern uint16_t ushort_value;
extern int32_t int_value;
extern uint32_t uint_value;
extern int32_t long_value;
extern uint32_t ulong_value;
extern int64_t llong_value;
extern uint64_t ullong_value;
extern unsigned char float_value[4];   // FLOAT image of max_float_value
extern unsigned char double_value[8];  // DOUBLE image of max_float_value

void load_const(const ConstValue *value, int type);
void store_const(ConstValue *dest, int type);
// Set the registers from a computed result (as load_const of MAX_INT,
// unsigned MAX_INT or DOUBLE would); used by constant folding.
void set_max_int(int64_t v);
void set_max_uint(uint64_t v);
void set_max_float(double v);
// Convenience over load/store: convert `value` from type `from` to type `to`.
ConstValue convert_const(ConstValue value, int from, int to);
bool const_is_zero(const ConstValue *value, int type);
// Integer constants without touching the value registers: the value of an
// integer or pointer constant, extended by its signedness (0 for other
// kinds), and the store of an integer into such a constant (truncating).
int64_t const_int_bits(const ConstValue *value, int type);
void int_to_const(ConstValue *dest, int type, int64_t v);

// ===========================================================================
// Intermediate code
// ===========================================================================

// Node and IC codes: one numbering for expression trees and ICs. Codes above
// NOP never appear in an IC list.
enum IcCode : int {
  COMMA = 1,
  ASSIGN = 2,
  ASSIGN_ADD = 3,
  ASSIGN_SUB = 4,
  ASSIGN_MULT = 5,
  ASSIGN_DIV = 6,
  ASSIGN_MOD = 7,
  ASSIGN_AND = 8,
  ASSIGN_XOR = 9,
  ASSIGN_OR = 10,
  ASSIGN_LSHIFT = 11,
  ASSIGN_RSHIFT = 12,
  COND = 13,
  LOR = 14,
  LAND = 15,
  OR = 16,
  XOR = 17,
  AND = 18,
  EQUAL = 19,
  NOTEQUAL = 20,
  LESS = 21,
  LESSEQ = 22,
  GREATER = 23,
  GREATEREQ = 24,
  LSHIFT = 25,
  RSHIFT = 26,
  ADD = 27,
  SUB = 28,
  MULT = 29,
  DIV = 30,
  MOD = 31,
  LOGNOT = 32,
  BITNOT = 33,
  PREINC = 34,
  POSTINC = 35,
  PREDEC = 36,
  POSTDEC = 37,
  MINUS = 38,
  DEREF = 39,
  ADDRESS = 40,
  CAST = 41,
  CALL = 42,
  INDEX = 43,
  DEREF_STRUCT_PTR = 44,
  DEREF_STRUCT = 45,
  IDENTIFIER = 46,
  CONSTANT = 47,
  STRING = 48,
  MEMBER = 49,
  CONVERT = 50,
  CONVERT_SHORT = 51,
  CONVERT_INT = 52,
  CONVERT_LONG = 53,
  CONVERT_FLOAT = 54,
  CONVERT_DOUBLE = 55,
  CONVERT_VOID = 56,
  CONVERT_POINTER = 57,
  CONVERT_UCHAR = 58,
  CONVERT_USHORT = 59,
  CONVERT_UINT = 60,
  CONVERT_ULONG = 61,
  ADDRESS_ARRAY = 62,
  FIRSTELEMENT = 63,
  PMULT = 64,
  ALLOCREG = 65,
  FREEREG = 66,
  PCONSTANT = 67,
  TEST = 68,
  LABEL = 69,
  BEQ = 70,
  BNE = 71,
  BLT = 72,
  BGE = 73,
  BLE = 74,
  BGT = 75,
  BRA = 76,
  COMPARE = 77,
  PUSH = 78,
  POP = 79,
  ADDRESS_STRUCT = 80,
  ADDI2P = 81,
  SUBIFP = 82,
  SUBPFP = 83,
  PUSHREG = 84,
  POPREG = 85,
  POPARGS = 86,
  SAVEREGS = 87,
  RESTOREREGS = 88,
  ILABEL = 89,
  DC = 90,
  ALIGN = 91,
  COLON = 92,
  GETRETURN = 93,
  SETRETURN = 94,
  MOVEFROMREG = 95,
  MOVETOREG = 96,
  NOP = 97,
  BITFIELD = 98,
};
constexpr int LAST_IC_CODE = NOP;  // highest code valid in an IC list
extern const char *const ename[BITFIELD + 1];  // printed names; [0] = "strange"

inline bool is_branch(int code) { return code >= BEQ && code <= BRA; }
inline bool is_cond_branch(int code) { return code >= BEQ && code < BRA; }
int invert_branch(int code);  // BEQ<->BNE, BLT<->BGE, BLE<->BGT

// Operand flags; 0 means the operand is absent.
constexpr int CONSTOBJ = 0x1;     // constant in value
constexpr int VAROBJ = 0x2;       // variable var at byte offset value.vmax
constexpr int TEMPOBJ = 0x8;      // compiler temporary
constexpr int DREFOBJ = 0x20;     // the object at the address held; dtype = the pointer type
constexpr int REGOBJ = 0x40;      // a register (with VAROBJ: the variable lives in reg)
constexpr int VARADR = 0x80;      // the address of var (with VAROBJ)
constexpr int SAVESLOT = 0x100;   // save slot of MOVEFROMREG/MOVETOREG
constexpr int CONSTVAROBJ = 0x200;  // VAROBJ naming a const-var

// One operand of an IC (three per IC) or the result of an expression node.
struct Operand {
  int flags;            // operand flags above
  int reg;              // register number; 0 none
  int dtype;            // DREFOBJ: type of the pointer holding the address (+PVOLATILE)
  Var *var;             // the variable (VAROBJ)
  AddrMode *addr_mode;  // code generator's addressing mode; owned by the IC; from alloc_or_die
  ConstValue value;     // CONSTOBJ: the constant; VAROBJ: offset (vmax); sizes of ASSIGN etc.
};

// Element of the use/change/call lists of an IC or a FunctionInfo.
struct VarRef {
  Var *var;   // the object or function; none for anonymous memory
  int flags;  // type flags of the access, or a number given by a pragma
};

// IC flags.
constexpr int LOOPMARK = 1;  // LABEL heads a while loop; BRA jumps to a loop test
constexpr int EFF_IC = 2;    // marked by the optimizer's effective-IC analysis

// One three-address instruction. ICs are owned by the list they are in.
struct IC {
  IC *prev, *next;     // list links; the ends are first_ic/last_ic
  int code;            // IcCode
  int optype;          // operation type; LABEL and branches: the label number
  int optype2;         // CONVERT source, shift-count type, pointer type, ASSIGN/PUSH alignment
  int defnum;          // number as a definition (reaching definitions)
  int exprnum;         // number as an expression (available expressions)
  int copynum;         // number as a copy (available copies)
  int change_count;    // entries of change_list
  VarRef *change_list; // variables the IC may change; owned (alloc_or_die)
  int use_count;       // entries of use_list
  VarRef *use_list;    // variables the IC may read; owned
  int call_count;      // CALL: entries of call_list; 0 = callees unknown
  VarRef *call_list;   // CALL: functions this call may reach; owned
  int line;            // source line when appended
  Operand q1, q2, z;   // sources and destination
  const char *file;    // source file when appended; shared
  int arg_count;       // CALL: number of argument ICs
  IC **arg_list;       // CALL: the ICs passing the arguments; the array is owned
  IC *copy;            // latest duplicate while a list is being copied
  int ic_flags;        // LOOPMARK, EFF_IC
};

// The list under construction and the state add_ic reads.
extern IC *first_ic, *last_ic;
extern long ic_count;         // incremented by every append
extern int usage_weight;      // loop weight added to priorities (1 outside loops)
extern bool suppress_ic;      // unreachable region: nothing is appended
extern int label_counter;     // last label number handed out in this unit

IC *new_ic();
void add_ic(IC *ic);          // may merge or drop the IC: do not use it afterwards
void insert_ic(IC *pos, IC *ic);  // behind pos, or at the front when pos is none
void move_ic(IC *pos, IC *ic);
void remove_ic(IC *ic);       // unlink and free
void free_IC(IC *first);      // free the list from first onwards
// A list set aside while another is built (a switch body before its
// dispatch), taken back last in, first out; `free_open_ic` frees the
// current list and the parked ones when a run ends inside a function.
void park_ic_list(IC *first, IC *last);
void unpark_ic_list(IC *&first, IC *&last);
void free_open_ic();
void print_ic(FILE *f, const IC *ic);
void print_ic_list(FILE *f, const IC *first);
void print_operand(FILE *f, const Operand *o, int type);
// Writes "function %s\n" and the list to a dump stream (-ic1/-ic2) if open.
void dump_ic_list(FILE *f, const char *function_name, const IC *first);
// Releases a temporary register that an IC has read. The IC generator sets
// it to its own allocator's release (which appends the FREEREG); none means
// append the FREEREG only.
extern void (*free_reg_hook)(int reg);
// Set while the front end appends VLA allocations, releases and jump
// fix-ups: those ICs are kept even behind a BRA (the jump analysis reads
// them in list order).
extern bool vla_fixup_active;

// ===========================================================================
// Identifiers, variables and scopes
// ===========================================================================

// Var flag bits.
constexpr uint64_t VAR_READ = 0x1;
constexpr uint64_t VAR_WRITTEN = 0x2;
constexpr uint64_t VAR_DEFINED = 0x4;
constexpr uint64_t VAR_ADDRESS_TAKEN = 0x8;
constexpr uint64_t VAR_EMITTED = 0x10;
constexpr uint64_t VAR_PROMOTED_PARAM = 0x20;
constexpr uint64_t VAR_TENTATIVE = 0x40;
constexpr uint64_t VAR_WARNED_UNDEF = 0x80;  // optimizer only
constexpr uint64_t VAR_PRINTF_LIKE = 0x200;
constexpr uint64_t VAR_SCANF_LIKE = 0x400;
constexpr uint64_t VAR_TYPE_MIXED = 0x800;   // optimizer only
constexpr uint64_t VAR_DREF_MIXED = 0x1000;  // optimizer only
constexpr uint64_t VAR_REG_PARAM = 0x2000;
constexpr uint64_t VAR_OTHER_UNIT = 0x8000;
constexpr uint64_t VAR_REFERENCED = 0x10000;
constexpr uint64_t STATICAUTO = 0x20000;
constexpr uint64_t VAR_INLINE = 0x40000;
constexpr uint64_t VAR_EXTERN_INLINE = 0x80000;
constexpr uint64_t VAR_LIBCALL = 0x100000;
constexpr uint64_t VAR_NEEDS_ONLY = 0x200000;

// Extra bits of the storage-class word given to add_var.
constexpr int SC_MASK = 0x7;           // the storage class itself
constexpr int SC_PARAM = 0x8;          // a parameter
constexpr int SC_OLD_STYLE = 0x10;     // parameter of an old-style definition
constexpr int SC_REG_PARAM = 0x2000;   // register-passed parameter
constexpr int SC_REG_SLOT = 0x4000;    // (with SC_REG_PARAM) also owns an argument slot

// One identifier or compiler-made variable. Block-scope records live until
// the end of their function, file-scope records until the end of the unit.
struct Var {
  int storage_class;     // AUTO..TYPEDEF
  int reg;               // register; 0 none
  int priority;          // register priority (200 for `register`, plus usage weights)
  uint64_t flags;        // VAR_* bits
  const char *identifier;  // pooled name; anonymous: empty_string
  int nesting;           // level current at creation
  int index;             // optimizer's variable number; -1 none
  int index_generation;  // numbering run that set index
  int64_t offset;        // frame offset, -(stack parameter position + max align), label, count
  int decl_line;         // where declared
  const char *decl_file;
  int def_line;          // where defined (with VAR_DEFINED)
  const char *def_file;
  Type *type;            // owned
  ConstList *clist;      // initializer; owned
  Var *next;             // next in the holding list
  FunctionInfo *fi;      // functions: summary record; owned
  Var *inline_copy;      // temporary replacing it while its function is inlined
  TransUnit *tunit;      // the unit that declared it
  char *vattr;           // __vattr texts joined by ';'; owned
  Operand const_operand; // const-vars: the constant
  int const_type;        // const-vars: the constant's type code
  uint64_t attr_bits;    // target attribute keywords given
  int64_t align;         // alignment given with _Alignas; 0: the type's
};

// A translation unit of the run (several in cross-module mode).
struct TransUnit {
  Var *first_var;   // first file-scope Var of the unit
  TransUnit *next;
};
extern TransUnit *first_tunit, *current_tunit;
void new_translation_unit();  // appends a node and makes it current

// A member, parameter or enumeration constant list of a type.
struct StructMember {
  const char *name;    // pooled; empty for unnamed parameters and bit-fields
  Type *type;          // owned
  int64_t align;       // alignment, limited by the packing pragma
  int bit_offset;      // bit-field offset; -1 not a bit-field
  int bit_width;       // bit-field width; -1 not a bit-field
  int storage_class;   // parameters: AUTO or REGISTER
  int reg;             // parameters: register given or chosen
};

struct StructDecl {
  int count;                // members (ENUM: enumeration constants, no array)
  int kind;                 // STRUCT, UNION, ENUM or FUNCTION
  TransUnit *tunit;
  StructDecl *next;         // next in its level's list
  StructMember *members;    // the member array; owned
  const char *tag;          // tag name; "<prototype-only>" once out of scope
};
// A fresh record of `count` zeroed members (bit fields -1) appended to the
// current level's list.
StructDecl *new_struct_decl(int kind, int count);

struct StructTag {
  const char *name;
  StructDecl *decl;
  StructTag *next;
};

// Goto, case and default labels of the function being compiled.
struct Label {
  const char *name;     // pooled; empty for case, "default" for default
  int number;           // label number
  int flags;            // 1 defined, 2 used by a goto, 4 default
  int switch_number;    // switch it belongs to; 0 goto label
  Label *next;
  ConstValue case_value;  // case only, in the switch type
};

// One entry of a level's string pool.
struct PoolString {
  PoolString *next;
  size_t length;
  char text[];  // the copy, NUL-terminated
};

// Variable-length-array state of a level. A VLA declared after a label of
// the level (or of a block inside it) takes a saved stack pointer of its own,
// so that a jump back to that label can free it without freeing the VLAs
// declared before the label.
struct VlaState {
  Var *saved_sp;       // stack pointer before the level's first VLA; none until then
  Var *current_sp;     // the latest one saved in the level
  long label_stamp;    // vla_label_count when current_sp was saved
};
// LABELs appended so far (add_ic counts them for the VLA saved pointers).
extern long vla_label_count;

// The lists of one nesting level; first/last pairs make appends O(1). The
// function-wide merged lists use the same record.
struct Level {
  Var *first_var, *last_var;            // non-external Vars entered here
  PoolString *first_string, *last_string;
  StructDecl *first_decl, *last_decl;
  StructTag *first_tag, *last_tag;
  int64_t frame_top;                    // top of this level's locals in the frame
  VlaState vla;
};

constexpr int MAXNESTING = 128;
extern int nesting_level;                // current level; 0 file scope, -1 before the unit opens
extern Level levels[MAXNESTING];
extern Level merged;                     // closed inner levels of the current function
extern Var *first_ext, *last_ext;        // every EXTERN Var of the unit
extern Label *first_label, *last_label;  // the current function's labels
extern int64_t max_frame_size;           // largest local frame of the current function
extern const char empty_string[];        // the shared name of anonymous variables

// Calls leaving a level makes into the front end and the IC generator. Each
// is set by its owner before parsing starts; none means nothing to do.
struct ScopeHooks {
  void (*gen_var)(Var *list);            // write static data of a list
  void (*free_clist)(ConstList *list);   // release an initializer list
  void (*forget_save_slots)(int level);  // IC generator's register save slots
  void (*vla_leave)(int level);          // restore the stack of a level with VLAs
  void (*vla_declare)(Var *v);           // allocate a variable-length array at run time
};
extern ScopeHooks scope_hooks;

// Identifier table (external names) with `buckets` chains; 0 = linear search.
void create_hash_table(size_t buckets);
void free_hash_table();

const char *add_string(const char *text, size_t length);
const char *add_string(const char *text);
Var *add_var(const char *identifier, Type *type, int storage_word, ConstList *clist);
Var *add_tmp_var(Type *type);
Var *declare_support_function(const char *name, int result, int param1, int reg1,
                              int param2, int reg2, bool summary, const char *inline_asm);
Var *find_var(const char *identifier, int lowest_level);
Var *find_ext_var(const char *identifier);
// Raises the frame offset of the automatic `v`, just entered at the current
// level, to its _Alignas alignment (an error beyond the stack's alignment).
void align_local(Var *v);
// Makes the file-scope record `v` the meaning of its name at the current
// block level and below (a block-scope extern declaration).
void declare_block_extern(Var *v);
bool is_typedef_name(const char *identifier);
Var *find_level_var(const char *identifier, int level);  // non-external records of one level only
void add_si(const char *tag, StructDecl *decl);
StructDecl *find_tag(const char *tag, int lowest_level);
void enter_block();
void leave_block();
void free_var(Var *list);
// The unused-variable warnings free_var gives for v (bits below).
constexpr int WARN_NEVER_ASSIGNED = 1;  // "var <%s> was never assigned a value"
constexpr int WARN_NEVER_USED = 2;      // "var <%s> was never used"
int unused_var_warnings(const Var *v);
void free_struct_decl(StructDecl *decl);  // the member array and its types
void free_labels();                        // the current function's label list
void add_label(Label *l);                  // appends to it, and to its indexes
Label *find_goto_label(const char *name);  // the first goto label of that name
const std::vector<Label *> &switch_labels(int switch_number);  // a switch's, in order
void reset_scopes();                       // back to a fresh translation unit (tests, cross-module)

// ===========================================================================
// Function summaries
// ===========================================================================

constexpr uint64_t FI_ALL_CALLS = 0x1;
constexpr uint64_t FI_ALL_REGS = 0x2;
constexpr uint64_t FI_ALL_USES = 0x4;
constexpr uint64_t FI_ALL_CHANGES = 0x8;
constexpr uint64_t FI_STACK = 0x10;
constexpr uint64_t FI_ALWAYS_RETURNS = 0x20;
constexpr uint64_t FI_NEVER_RETURNS = 0x40;
constexpr uint64_t FI_NOSIDEFX = 0x80;
constexpr uint64_t FI_USES_VLA = 0x400;
constexpr uint64_t FI_NOINLINE = 0x800;
constexpr uint64_t FI_FULL_INLINE = 0x1000;

constexpr int MAXR = 96;  // highest register number

// Per-function summary; owned by the function's Var.
struct FunctionInfo {
  IC *inline_code;       // stored inlinable body: first IC
  IC *inline_code_end;   //   and last IC
  IC *opt_code;          // optimized code kept for cross-module generation
  Var *vars;             // variables that outlive the body
  Var *block_vars;       // second list kept with the stored body
  char *inline_asm;      // text of an inline-assembly function; owned
  uint64_t fi_flags;     // FI_* bits
  int call_count, use_count, change_count;
  VarRef *call_list;     // functions it may call; owned
  VarRef *use_list;      // objects it may read; owned
  VarRef *change_list;   // objects it may change; owned
  int64_t frame_size;    // frame size of opt_code
  uint64_t regs_changed[2];  // bit r set: register r (1..96) may change
  uint64_t stack1, stack2;   // stack usage from the attributes
  int64_t inline_size;   // IC count of the optimized body; -1 unknown
};
FunctionInfo *new_fi();    // zeroed, inline_size -1
void free_fi(FunctionInfo *fi);
inline bool fi_reg_changed(const FunctionInfo *fi, int r) {
  return (fi->regs_changed[r / 64] >> (r % 64)) & 1;
}
inline void fi_set_reg_changed(FunctionInfo *fi, int r) {
  fi->regs_changed[r / 64] |= uint64_t{1} << (r % 64);
}

// ===========================================================================
// Memory services: never return failure (out of memory ends the run)
// ===========================================================================

void *alloc_or_die(size_t size);
void *realloc_or_die(void *block, size_t size);
void release_block(void *block);
char *copy_string(const char *text);  // alloc_or_die copy; none gives none
void release_tracked_blocks();        // drop the live list (debug bit 0x10000)
size_t tracked_block_count();         // live blocks under debug bit 0x10000

// Base of the records the front end makes and drops by the million (tree
// nodes, initializer lists): `new` and `delete` go through alloc_or_die's
// free lists instead of malloc.
struct PooledRecord {
  static void *operator new(size_t size) { return alloc_or_die(size); }
  static void operator delete(void *block) { release_block(block); }
};

// Run-wide switches of the core services, set by the driver from its options.
extern bool dmalloc;             // -dmalloc: size headers and fill bytes
extern bool short_push;          // -short-push: char/short arguments take their own size
extern bool no_inline_peephole;  // -no-inline-peephole
extern bool keep_bodies;         // cross-module mode: levels keep function bodies

// ===========================================================================
// Assembly emitter: a 4-line window in front of the output
// ===========================================================================

constexpr int ASM_WINDOW = 4;
constexpr int ASM_LINE_SIZE = 1024;

// The window the assembly peephole sees: a ring of ASM_WINDOW line buffers
// holding NUL-terminated lines.
struct AsmWindow {
  char lines[ASM_WINDOW][ASM_LINE_SIZE];
  int first;     // oldest line not yet written
  int current;   // line being filled
  int pos;       // write position in it
};
extern AsmWindow asm_window;
// The assembly peephole, run after each completed line: `newest` is the ring
// index of the line just closed, `count` the complete lines in the window
// (newest included; the lines before newest are (newest+3)%4, ...). It may
// rewrite lines in place or drop the newest with asm_drop_last, and returns
// true when it changed something. Set by the code generator; none = off.
extern bool (*asm_peephole)(AsmWindow *w, int newest, int count);
extern bool asm_disabled;  // -wpo: the emitter writes nothing

void asm_init();
// The main output: its lines gather in a large buffer until asm_flush.
void asm_gather_output(FILE *f);
void asm_emit(FILE *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
void asm_emit_char(FILE *f, int c);
void asm_emit_text(FILE *f, const char *text, size_t length);  // unformatted
// vsnprintf's result for the emitter's formats, faster for the plain
// conversions (%s %c %d %u %x, with l or ll); anything else goes to vsnprintf.
int asm_format(char *buf, size_t size, const char *format, va_list ap);

// The characters printf would make of `format` with the plain conversions
// above, handed one by one to `put`. Returns false (having consumed part of
// `ap`) at the first conversion it does not know.
template <class Put>
bool format_walk(const char *format, va_list ap, Put put) {
  for (const char *p = format; *p; p++) {
    if (*p != '%') {
      put(*p);
      continue;
    }
    const char *conv = ++p;  // first character after the '%'
    int longs = 0;
    while (*p == 'l' && longs < 2) p++, longs++;
    char digits[24], *first = digits + sizeof digits;
    unsigned long long v = 0;
    bool negative = false;
    if (*p == '%' && p == conv) {
      put('%');
      continue;
    } else if (*p == 'c' && p == conv) {
      put(static_cast<char>(va_arg(ap, int)));
      continue;
    } else if (*p == 's' && p == conv) {
      const char *t = va_arg(ap, const char *);
      for (t = t ? t : "(null)"; *t; t++) put(*t);
      continue;
    } else if (*p == 'd') {
      long long d = longs == 0 ? va_arg(ap, int) : longs == 1 ? va_arg(ap, long) : va_arg(ap, long long);
      negative = d < 0;
      v = negative ? 0 - static_cast<unsigned long long>(d) : static_cast<unsigned long long>(d);
    } else if (*p == 'u' || *p == 'x') {
      v = longs == 0 ? va_arg(ap, unsigned) : longs == 1 ? va_arg(ap, unsigned long) : va_arg(ap, unsigned long long);
    } else {
      return false;
    }
    if (*p == 'x') {
      do {
        *--first = "0123456789abcdef"[v & 15];
        v >>= 4;
      } while (v);
    } else {
      do {  // a constant divisor: no division instruction
        *--first = static_cast<char>('0' + v % 10);
        v /= 10;
      } while (v);
    }
    if (negative) put('-');
    for (; first < digits + sizeof digits; first++) put(*first);
  }
  return true;
}
void asm_emit_number(FILE *f, int64_t value, bool is_unsigned);
void asm_emit_const(FILE *f, const ConstValue *value, int type);
void asm_flush(FILE *f);
void asm_drop_last();
void asm_emit_inline(FILE *f, const char *text);

// In-place quicksort (deterministic; used by CSE, copy propagation, regs).
void qsort_generic(void *base, size_t count, size_t size,
                   int (*compare)(const void *, const void *));
