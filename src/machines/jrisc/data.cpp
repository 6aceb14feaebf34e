// Static data and section directives for the JRISC assembly output: the
// current section, the spelling of object labels, the head of each object
// (section, alignment, label, linkage) and its data directives. All text
// goes through the assembly emitter; with no stream nothing is written and
// the current section stays as it was.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "machines/jrisc/machine.h"

Section current_section = SEC_UNKNOWN;

static const char *section_directive(Section s) {
  switch (s) {
    case SEC_DATA: return "\t.data\n";
    case SEC_BSS: return "\t.bss\n";
    case SEC_TEXT: return "\t.text\n";
    case SEC_RODATA: return "\t.section\t.rodata\n";
    case SEC_NAMED: case SEC_UNKNOWN: return nullptr;
  }
  return nullptr;
}

void switch_section(FILE *f, Section s) {
  if (!f || s == current_section) return;
  const char *directive = section_directive(s);
  if (!directive) return;
  asm_emit(f, "%s", directive);
  current_section = s;
}

int bank_of(const char *attr) {
  const char *p = attr ? strstr(attr, "bank(") : nullptr;
  int bank;
  if (!p || sscanf(p + 5, "%i", &bank) != 1) return -1;
  return bank;
}

// "section(name)" in the attribute text: the name runs to ')' or the end.
static bool named_section(FILE *f, const char *attr) {
  const char *p = attr ? strstr(attr, "section(") : nullptr;
  if (!p) return false;
  p += 8;
  int length = (int)strcspn(p, ")");
  asm_emit(f, "\t.section\t%.*s\n", length, p);
  return true;
}

// Local memory of the GPU or DSP, optionally one numbered bank of it.
static bool space_section(FILE *f, const Var *v) {
  int space = var_space(v);
  if (!is_local_space(space)) return false;
  const char *base = space == SPACE_GPU_LOCAL ? "gpu" : "dsp";
  int bank = bank_of(v->vattr);
  if (bank >= 0)
    asm_emit(f, "\t.section\t\".%sbank%d\",\"acrwx\"\n", base, bank);
  else
    asm_emit(f, "\t.section\t\".%s\",\"acrwx\"\n", base);
  return true;
}

bool select_section(FILE *f, const Var *v) {
  if (!named_section(f, v->vattr) && !space_section(f, v)) return false;
  if (f) current_section = SEC_NAMED;
  return true;
}

void emit_symbol(FILE *f, const Var *v) {
  if (v->storage_class == STATIC)
    asm_emit(f, "l%" PRId64, v->offset);
  else
    asm_emit(f, "_%s", v->identifier);
}

static bool is_function(const Var *v) { return v->type && (v->type->flags & NQ) == FUNCTION; }

// Section by initializer and constness, unless the object names its own;
// then alignment and label.
static void object_head(FILE *f, const Var *v) {
  if (!select_section(f, v)) {
    if (!v->clist)
      switch_section(f, SEC_BSS);
    else
      switch_section(f, is_const_type(v->type) ? SEC_RODATA : SEC_DATA);
  }
  gen_align(f, var_align(v));
  emit_symbol(f, v);
  asm_emit(f, ":\n");
}

void gen_var_head(FILE *f, const Var *v) {
  if (v->storage_class == STATIC) {
    if (!is_function(v)) object_head(f, v);
    return;
  }
  if (v->storage_class != EXTERN) return;
  const char *linkage = (v->flags & VAR_NEEDS_ONLY) ? "needs" : "global";
  asm_emit(f, "\t.%s\t_%s\n", linkage, v->identifier);
  // A function's label comes with its code, not with its data.
  if ((v->flags & (VAR_DEFINED | VAR_TENTATIVE)) && !is_function(v)) object_head(f, v);
}

void gen_ds(FILE *f, int64_t size, const Type *) {
  if (size > 0) asm_emit(f, "\t.space\t%" PRId64 "\n", size);
}

void gen_align(FILE *f, int64_t align) {
  if (align > 1) asm_emit(f, "\t.balign\t%" PRId64 "\n", align);
}

static const char *directive_name(int type) {
  switch (type & NQ) {
    case CHAR: case BOOL: return "byte";
    case SHORT: return "2byte";
    default: return "4byte";
  }
}

static void emit_image(FILE *f, const unsigned char *b) {
  asm_emit(f, "0x%02x%02x%02x%02x", b[0], b[1], b[2], b[3]);
}

// An 8-byte integer as two words, the high one first as the target stores it.
static void emit_llong(FILE *f, const ConstValue *value, int type) {
  uint64_t bits = value->vullong;
  uint32_t low = (uint32_t)bits;
  if (type & UNSIGNED)
    asm_emit(f, "%" PRIu32 ",%" PRIu32, (uint32_t)(bits >> 32), low);
  else
    asm_emit(f, "%" PRId32 ",%" PRIu32, (int32_t)(bits >> 32), low);
}

// Enumerations read as int, _Bool as unsigned char.
static int integer_type(int type) {
  int code = type & NQ;
  if (code == ENUM) return INT | (type & UNSIGNED);
  if (code == BOOL) return CHAR | UNSIGNED;
  return type & NU;
}

static void emit_value(FILE *f, int type, const ConstValue *value) {
  switch (type & NQ) {
    case FLOAT:
      emit_image(f, value->vfloat);
      return;
    case DOUBLE: case LDOUBLE:
      emit_image(f, value->vdouble);
      asm_emit(f, ",");
      emit_image(f, value->vdouble + 4);
      return;
    case LLONG:
      emit_llong(f, value, type);
      return;
    case POINTER:
      asm_emit(f, "%" PRIu32, value->vpointer);
      return;
    default:
      load_const(value, integer_type(type));
      if (type & UNSIGNED)
        asm_emit(f, "%" PRIu64, max_uint_value);
      else
        asm_emit(f, "%" PRId64, max_int_value);
      return;
  }
}

void gen_dc_value(FILE *f, int type, const ConstValue *value) {
  asm_emit(f, "\t.%s\t", directive_name(type));
  emit_value(f, type, value);
  asm_emit(f, "\n");
}

void gen_dc_address(FILE *f, int type, const Operand *address) {
  asm_emit(f, "\t.%s\t", directive_name(type));
  if (address->flags & VAROBJ) {
    if (address->value.vmax != 0) asm_emit(f, "%" PRId64 "+", address->value.vmax);
    emit_symbol(f, address->var);
  } else {
    emit_value(f, POINTER, &address->value);
  }
  asm_emit(f, "\n");
}
