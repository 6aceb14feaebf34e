// Identifiers and scopes: the Var records of every declared or invented
// name, the per-level lists they live in, the string pools that hold their
// names, struct/union/enum tags and member lists, and the table of external
// names. A level's records stay alive when the level closes (the function's
// IC still points at them): they move to the function's merged lists and are
// released in bulk at the end of the function or of the translation unit.
// Every lookup (locals of every level, typedef names, tags, goto and case
// labels, external names) goes through a hash index, so its cost does not
// grow with the number of names in scope.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "machines/jrisc/machine.h"
#include "supp_internal.h"

int nesting_level = -1;
Level levels[MAXNESTING];
Level merged;
Var *first_ext, *last_ext;
Label *first_label, *last_label;
int64_t max_frame_size;
const char empty_string[] = "";
ScopeHooks scope_hooks;
TransUnit *first_tunit, *current_tunit;

namespace {

constexpr long DEBUG_TRACE = 1;
const char PROTOTYPE_ONLY[] = "<prototype-only>";

int64_t arg_offset;   // running offset of the current function's stack parameters
Level unit_decls;     // member lists of closed functions, released with the unit
Level kept;           // what cross-module mode keeps until the end of the run

Level &current_level() { return levels[nesting_level < 0 ? 0 : nesting_level]; }

template <class T>
void append(T *&first, T *&last, T *item) {
  item->next = nullptr;
  if (last) last->next = item;
  else first = item;
  last = item;
}

template <class T>
void splice(T *&first, T *&last, T *&from_first, T *&from_last) {
  if (!from_first) return;
  if (last) last->next = from_first;
  else first = from_first;
  last = from_last;
  from_first = from_last = nullptr;
}

void splice_level(Level &to, Level &from) {
  splice(to.first_var, to.last_var, from.first_var, from.last_var);
  splice(to.first_string, to.last_string, from.first_string, from.last_string);
  splice(to.first_decl, to.last_decl, from.first_decl, from.last_decl);
  splice(to.first_tag, to.last_tag, from.first_tag, from.last_tag);
}

// The external-name table: chains of indexes into `nodes`, newest first.
// The table doubles when it holds twice as many names as buckets, so lookups
// stay O(1) on average however many names a unit declares; rebuilding keeps
// every chain newest first, so the same record is found as without growth.
struct HashNode {
  Var *var;
  size_t hash;  // djb2 of the name, so most mismatches need no string compare
  int next;
};
std::vector<int> buckets;
std::vector<HashNode> nodes;

size_t djb2(const char *s) {
  size_t h = 5381;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; p++) h = h * 33 + *p;
  return h;
}

void link_node(int i) {
  size_t b = nodes[i].hash % buckets.size();
  nodes[i].next = buckets[b];
  buckets[b] = i;
}

void grow_hash_table() {
  buckets.assign(2 * buckets.size() + 1, -1);  // odd sizes spread djb2 better
  for (size_t i = 0; i < nodes.size(); i++) link_node(static_cast<int>(i));
}

void hash_insert(Var *v) {
  if (buckets.empty()) return;
  if (nodes.size() >= 2 * buckets.size()) grow_hash_table();
  nodes.push_back(HashNode{v, djb2(v->identifier), -1});
  link_node(static_cast<int>(nodes.size() - 1));
}

void hash_clear() {
  std::fill(buckets.begin(), buckets.end(), -1);
  nodes.clear();
}

// The index of the names the level lists hold, so that finding a local,
// typedef name or tag costs the same however many names are in scope. Each
// distinct name has one entry whose chains of bindings (Vars, tags) run from
// the innermost level down; entering a record binds it at its level, leaving
// a level unbinds that level's records. Within a level the earliest record
// stays bound (a later one of the same name binds nothing), so a lookup
// answers exactly what a walk of the lists, innermost level first, would.
// A declaration may be entered at a level below an open parameter level, so
// a record is inserted at its level's place in the chain, not always on top.
struct NameEntry {
  size_t hash;
  int next;     // chain of name_buckets
  int var_top;  // innermost Var binding, -1 none
  int tag_top;  // innermost tag binding, -1 none
  std::string name;
};
struct Binding {
  void *record;  // Var or StructTag; none while the binding is free
  int level;
  int entry;
  int below;  // next binding of the same name at a lower level, -1 none
  bool tag;
  bool block_extern;  // a block-scope extern: the level's own records come first
};
std::vector<int> name_buckets;
std::vector<NameEntry> name_entries;
std::vector<Binding> bindings;
std::vector<int> free_bindings;
std::vector<int> level_bindings[MAXNESTING];  // the bindings made at each level
int top_bound_level = -1;                     // highest level with bindings

int find_entry(const char *name, size_t h) {
  if (name_buckets.empty()) return -1;
  for (int i = name_buckets[h % name_buckets.size()]; i >= 0; i = name_entries[i].next)
    if (name_entries[i].hash == h && name_entries[i].name == name) return i;
  return -1;
}

void link_entry(int i) {
  size_t b = name_entries[i].hash % name_buckets.size();
  name_entries[i].next = name_buckets[b];
  name_buckets[b] = i;
}

int intern_name(const char *name) {
  size_t h = djb2(name);
  int i = find_entry(name, h);
  if (i >= 0) return i;
  if (name_entries.size() >= name_buckets.size()) {
    name_buckets.assign(2 * name_buckets.size() + 1021, -1);
    for (size_t j = 0; j < name_entries.size(); j++) link_entry(static_cast<int>(j));
  }
  name_entries.push_back(NameEntry{h, -1, -1, -1, name});
  i = static_cast<int>(name_entries.size() - 1);
  link_entry(i);
  return i;
}

int &chain_top(int entry, bool tag) { return tag ? name_entries[entry].tag_top : name_entries[entry].var_top; }

void bind_name(const char *name, void *record, bool tag, bool block_extern = false) {
  int level = nesting_level < 0 ? 0 : nesting_level;
  int e = intern_name(name);
  int above = -1, at = chain_top(e, tag);
  while (at >= 0 && bindings[at].level > level) {
    above = at;
    at = bindings[at].below;
  }
  if (at >= 0 && bindings[at].level == level) {  // the earlier record wins...
    if (bindings[at].block_extern && !block_extern) {  // ...unless it is a block extern
      bindings[at].record = record;
      bindings[at].block_extern = false;
    }
    return;
  }
  int b;
  if (free_bindings.empty()) {
    b = static_cast<int>(bindings.size());
    bindings.emplace_back();
  } else {
    b = free_bindings.back();
    free_bindings.pop_back();
  }
  bindings[b] = Binding{record, level, e, at, tag, block_extern};
  (above < 0 ? chain_top(e, tag) : bindings[above].below) = b;
  level_bindings[level].push_back(b);
  if (level > top_bound_level) top_bound_level = level;
}

void unbind(int b) {
  Binding &gone = bindings[b];
  int above = -1, at = chain_top(gone.entry, gone.tag);
  while (at != b) {
    above = at;
    at = bindings[at].below;
  }
  (above < 0 ? chain_top(gone.entry, gone.tag) : bindings[above].below) = gone.below;
  gone.record = nullptr;
  free_bindings.push_back(b);
}

// The innermost binding of a name at a level from `lowest` up to the
// current one; -1 when there is none.
int visible_binding(const char *name, bool tag, int lowest) {
  int e = find_entry(name, djb2(name));
  int b = e < 0 ? -1 : chain_top(e, tag);
  while (b >= 0 && bindings[b].level > nesting_level) b = bindings[b].below;
  return b >= 0 && bindings[b].level >= lowest ? b : -1;
}

// Leaving `level`: its records, and any above it, are no longer visible.
void unbind_level(int level) {
  if (level < 0) return;
  for (int l = top_bound_level; l >= level; l--) {
    for (int b : level_bindings[l]) unbind(b);
    level_bindings[l].clear();
  }
  if (top_bound_level >= level) top_bound_level = level - 1;
  if (top_bound_level >= 0) return;
  // Nothing is bound: the next unit starts with an empty index.
  name_entries.clear();
  name_buckets.clear();
  bindings.clear();
  free_bindings.clear();
}

const char *pool_string(Level &level, const char *text, size_t length) {
  if (!text || length == 0 || text == empty_string) return empty_string;
  PoolString *s = static_cast<PoolString *>(alloc_or_die(sizeof(PoolString) + length + 1));
  s->length = length;
  memcpy(s->text, text, length);
  s->text[length] = '\0';
  append(level.first_string, level.last_string, s);
  return s->text;
}

void free_strings(Level &level) {
  for (PoolString *s = level.first_string; s;) {
    PoolString *next = s->next;
    release_block(s);
    s = next;
  }
  level.first_string = level.last_string = nullptr;
}

// Tags go; the member lists they named stay and print as prototype-only.
void free_tags(Level &level) {
  for (StructTag *t = level.first_tag; t;) {
    StructTag *next = t->next;
    if (t->decl) t->decl->tag = PROTOTYPE_ONLY;
    release_block(t);
    t = next;
  }
  level.first_tag = level.last_tag = nullptr;
}

void free_decls(Level &level) {
  for (StructDecl *d = level.first_decl; d;) {
    StructDecl *next = d->next;
    free_struct_decl(d);
    d = next;
  }
  level.first_decl = level.last_decl = nullptr;
}

void clear_vla(VlaState &vla) { vla = VlaState{}; }

void gen_var_hook(Var *list) {
  if (scope_hooks.gen_var && list) scope_hooks.gen_var(list);
}

}  // namespace

// ---------------------------------------------------------------------------
// Strings, translation units, the external table

const char *add_string(const char *text, size_t length) { return pool_string(current_level(), text, length); }

const char *add_string(const char *text) { return add_string(text, text ? strlen(text) : 0); }

void new_translation_unit() {
  TransUnit *u = static_cast<TransUnit *>(alloc_or_die(sizeof(TransUnit)));
  *u = TransUnit{};
  if (current_tunit) {
    current_tunit->next = u;
    for (Var *v = first_ext; v; v = v->next)
      if (!(v->flags & VAR_LIBCALL)) v->flags |= VAR_OTHER_UNIT;
  } else {
    first_tunit = u;
  }
  current_tunit = u;
}

void create_hash_table(size_t n) {
  buckets.assign(n, -1);
  nodes.clear();
  for (Var *v = first_ext; v; v = v->next) hash_insert(v);
}

void free_hash_table() {
  buckets.clear();
  buckets.shrink_to_fit();
  nodes.clear();
  nodes.shrink_to_fit();
}

Var *find_ext_var(const char *identifier) {
  if (!identifier || !*identifier) return nullptr;
  if (buckets.empty()) {
    for (Var *v = first_ext; v; v = v->next)
      if (strcmp(v->identifier, identifier) == 0) return v;
    return nullptr;
  }
  size_t h = djb2(identifier);
  for (int i = buckets[h % buckets.size()]; i >= 0; i = nodes[i].next)
    if (nodes[i].hash == h && strcmp(nodes[i].var->identifier, identifier) == 0) return nodes[i].var;
  return nullptr;
}

void declare_block_extern(Var *v) {
  if (nesting_level <= 0) return;
  if (*v->identifier) bind_name(v->identifier, v, false, true);
}

Var *find_var(const char *identifier, int lowest_level) {
  if (!identifier || !*identifier) return nullptr;
  if (lowest_level < 0) lowest_level = 0;
  int b = visible_binding(identifier, false, lowest_level);
  if (b >= 0) return static_cast<Var *>(bindings[b].record);
  if (lowest_level != 0) return nullptr;
  Var *v = find_ext_var(identifier);
  return v && !(v->flags & VAR_OTHER_UNIT) ? v : nullptr;
}

bool is_typedef_name(const char *identifier) {
  Var *v = find_var(identifier, 0);
  return v && v->storage_class == TYPEDEF;
}

Var *find_level_var(const char *identifier, int level) {
  if (!identifier || !*identifier) return nullptr;
  int e = find_entry(identifier, djb2(identifier));
  int b = e < 0 ? -1 : chain_top(e, false);
  while (b >= 0 && bindings[b].level > level) b = bindings[b].below;
  return b >= 0 && bindings[b].level == level ? static_cast<Var *>(bindings[b].record) : nullptr;
}

// ---------------------------------------------------------------------------
// Variables

namespace {

bool returns_array_or_function(const Type *t) {
  if (!t || (t->flags & NQ) != FUNCTION || !t->next) return false;
  int r = t->next->flags & NQ;
  return r == ARRAY || r == FUNCTION;
}

Var *new_var(Type *type, int storage_class, ConstList *clist) {
  static uint64_t serial;
  Var *v = static_cast<Var *>(memset(alloc_or_die(sizeof(Var)), 0, sizeof(Var)));
  v->serial = ++serial;
  v->type = type;
  v->clist = clist;
  v->nesting = nesting_level < 0 ? 0 : nesting_level;
  v->storage_class = storage_class;
  v->decl_line = static_cast<int>(input_pos.token_line);
  v->decl_file = input_pos.parse_file;
  v->tunit = current_tunit;
  v->index = -1;
  return v;
}

// Steps for the flag bits given with the storage class word.
int apply_parameter_bits(Var *v, int word) {
  if (word & SC_PARAM) v->flags |= VAR_WRITTEN;
  if (!(word & SC_REG_PARAM)) return word;
  v->flags |= VAR_REG_PARAM;
  if (word & SC_REG_SLOT) return word;
  if ((word & SC_OLD_STYLE) && v->type && (v->type->flags & NQ) == FLOAT) v->flags |= VAR_PROMOTED_PARAM;
  return word & ~SC_PARAM;
}

void enter_external(Var *v, const char *identifier) {
  v->identifier = pool_string(levels[0], identifier, identifier ? strlen(identifier) : 0);
  append(first_ext, last_ext, v);
  hash_insert(v);
}

void enter_local(Var *v, const char *identifier) {
  Level &level = current_level();
  v->identifier = pool_string(level, identifier, identifier ? strlen(identifier) : 0);
  if (level.last_var) {
    v->offset = level.last_var->offset + type_size(level.last_var->type);
  } else {
    v->offset = 0;
    arg_offset = 0;
  }
  append(level.first_var, level.last_var, v);
  if (*v->identifier) bind_name(v->identifier, v, false);
  if (current_tunit && !current_tunit->first_var && v->nesting == 0) current_tunit->first_var = v;
}

void place_local(Var *v) {
  Level &level = current_level();
  int64_t size = type_size(v->type);
  if ((opt_bits & 2) && v->nesting == 1) {
    // Placed after every inner block's locals; aligned, since an unaligned
    // frame slot faults on the processor even before the optimizer runs.
    v->offset = round_up(max_frame_size, type_align(v->type));
  } else {
    v->offset = round_up(level.frame_top, type_align(v->type));
  }
  level.frame_top = v->offset + size;
  if (level.frame_top > max_frame_size) max_frame_size = level.frame_top;
}

}  // namespace

void align_local(Var *v) {
  if ((v->storage_class != AUTO && v->storage_class != REGISTER) || v->offset < 0) return;
  if (v->align <= type_align(v->type)) return;
  // Frames are only as aligned as the stack: more cannot be had by offsets.
  int64_t frame_align = stack_align ? stack_align : max_align;
  if (v->align > frame_align) {
    char what[64];
    snprintf(what, sizeof what, "an alignment of %lld for an automatic object",
             static_cast<long long>(v->align));
    report(MSG_NOT_SUPPORTED, what);
    return;
  }
  Level &level = current_level();
  v->offset = round_up(v->offset, v->align);
  int64_t top = v->offset + type_size(v->type);
  if (top > level.frame_top) level.frame_top = top;
  if (top > max_frame_size) max_frame_size = top;
}

namespace {

// An old-style float parameter arrives as double: convert it in place.
void convert_promoted(Var *v) {
  IC *ic = new_ic();
  ic->code = CONVERT;
  ic->optype = FLOAT;
  ic->optype2 = DOUBLE;
  ic->q1.flags = VAROBJ;
  ic->q1.var = v;
  ic->z.flags = VAROBJ;
  ic->z.var = v;
  add_ic(ic);
}

void place_stack_parameter(Var *v, int word) {
  bool promoted = (word & SC_OLD_STYLE) && (v->type->flags & NQ) == FLOAT;
  Type dbl{};
  dbl.flags = DOUBLE;
  const Type *slot_type = promoted ? &dbl : v->type;
  int64_t size = type_size(slot_type);
  arg_offset = round_up(arg_offset, type_align(slot_type));
  arg_offset = round_up(arg_offset, stack_align ? stack_align : max_align);
  int64_t position = arg_offset;
  int code = slot_type->flags & NQ;
  // The caller stores a char or short argument as a whole int, so its value
  // lies in the slot's last bytes (big-endian) under -short-push too.
  if (code == CHAR || code == SHORT) {
    position += type_sizes[INT] - size;
    arg_offset += short_push ? size : type_sizes[INT];
  } else {
    arg_offset += size;
  }
  v->offset = -(position + max_align);
  if (promoted) {
    v->flags |= VAR_PROMOTED_PARAM;
    convert_promoted(v);
  }
}

bool is_printf_name(const char *n) {
  return !strcmp(n, "printf") || !strcmp(n, "fprintf") || !strcmp(n, "sprintf");
}

bool is_scanf_name(const char *n) { return !strcmp(n, "scanf") || !strcmp(n, "fscanf") || !strcmp(n, "sscanf"); }

}  // namespace

Var *add_var(const char *identifier, Type *type, int word, ConstList *clist) {
  if (returns_array_or_function(type)) report(25);
  int sc = word & SC_MASK;
  Var *v = new_var(type, sc, clist);
  word = apply_parameter_bits(v, word);
  bool vla = is_vla(type);
  // A typedef fixes the size of its VLA type when it is declared.
  if (vla && sc != AUTO && sc != REGISTER && sc != TYPEDEF) report(315);
  v->priority = sc == REGISTER ? 200 : 0;
  if (sc == EXTERN) enter_external(v, identifier);
  else enter_local(v, identifier);
  if (sc == STATIC) v->offset = ++label_counter;
  bool local = sc == AUTO || sc == REGISTER;
  if (local && !(word & SC_PARAM)) place_local(v);
  if (local && (word & SC_PARAM)) place_stack_parameter(v, word);
  bool function = type && (type->flags & NQ) == FUNCTION;
  if (sc == EXTERN && function && is_printf_name(v->identifier)) v->flags |= VAR_PRINTF_LIKE;
  if (sc == EXTERN && function && is_scanf_name(v->identifier)) v->flags |= VAR_SCANF_LIKE;
  if (vla && local && scope_hooks.vla_declare) scope_hooks.vla_declare(v);
  return v;
}

Var *add_tmp_var(Type *type) {
  type->flags &= NU;
  return add_var(empty_string, type, AUTO, nullptr);
}

Var *declare_support_function(const char *name, int result, int param1, int reg1, int param2, int reg2,
                              bool summary, const char *inline_asm) {
  if (Var *v = find_ext_var(name)) return v;
  int params = param1 ? (param2 ? 2 : 1) : 0;
  StructDecl *decl = new_struct_decl(FUNCTION, params + 1);
  const int codes[2] = {param1, param2};
  const int regs[2] = {reg1, reg2};
  for (int i = 0; i <= params; i++) {
    StructMember &m = decl->members[i];
    m.type = new_type(i < params ? codes[i] : VOID);
    m.align = type_align(m.type);
    m.storage_class = AUTO;
    m.reg = i < params ? regs[i] : 0;
  }
  Type *type = new_type(FUNCTION, new_type(result));
  type->members = decl;
  Var *v = add_var(name, type, EXTERN, nullptr);
  v->flags |= VAR_LIBCALL;
  if (!inline_asm && !summary) return v;
  v->fi = new_fi();
  v->fi->inline_asm = copy_string(inline_asm);
  if (summary) v->fi->fi_flags = FI_ALL_CALLS | FI_ALL_USES | FI_ALL_CHANGES | FI_ALWAYS_RETURNS | FI_NOSIDEFX;
  return v;
}

int unused_var_warnings(const Var *v) {
  if (v->flags & VAR_ADDRESS_TAKEN) return 0;
  if (v->storage_class != AUTO && v->storage_class != REGISTER) return 0;
  if (!v->identifier || !*v->identifier || !v->type) return 0;
  int code = v->type->flags & NQ;
  if (code < CHAR || code > POINTER) return 0;
  int warnings = 0;
  if (!(v->flags & VAR_WRITTEN)) warnings |= WARN_NEVER_ASSIGNED;
  if (!(v->flags & VAR_READ)) warnings |= WARN_NEVER_USED;
  return warnings;
}

void free_var(Var *list) {
  while (list) {
    Var *next = list->next;
    release_block(list->vattr);
    int warnings = unused_var_warnings(list);
    if (warnings & WARN_NEVER_ASSIGNED) report(64, list->identifier);
    if (warnings & WARN_NEVER_USED) report(65, list->identifier);
    freetyp(list->type);
    if (list->fi) {
      if (debug_flags & DEBUG_TRACE) printf("free_fi of function %s\n", list->identifier);
      free_fi(list->fi);
      if (debug_flags & DEBUG_TRACE) printf("end free_fi of function %s\n", list->identifier);
    }
    if (list->clist && scope_hooks.free_clist) scope_hooks.free_clist(list->clist);
    release_block(list);
    list = next;
  }
}

// ---------------------------------------------------------------------------
// Member lists and tags

StructDecl *new_struct_decl(int kind, int count) {
  StructDecl *d = static_cast<StructDecl *>(memset(alloc_or_die(sizeof(StructDecl)), 0, sizeof(StructDecl)));
  d->kind = kind;
  d->count = count;
  d->tunit = current_tunit;
  d->tag = empty_string;
  if (kind != ENUM && count > 0) {
    d->members = static_cast<StructMember *>(alloc_or_die(count * sizeof(StructMember)));
    for (int i = 0; i < count; i++) d->members[i] = StructMember{empty_string, nullptr, 0, -1, -1, 0, 0};
  }
  Level &level = current_level();
  append(level.first_decl, level.last_decl, d);
  return d;
}

namespace {

struct MemberIndex {
  const StructMember *members;  // the array and count the index was made from
  int count;
  std::unordered_map<std::string_view, const StructMember *> first;
};
std::unordered_map<const StructDecl *, MemberIndex> member_indexes;

void index_members(MemberIndex &index, const StructDecl *d) {
  for (int i = 0; i < d->count; i++) {
    const StructMember &m = d->members[i];
    if (m.name && *m.name) {
      index.first.emplace(m.name, &m);  // an earlier member keeps the name
    } else if (m.type && ((m.type->flags & NQ) == STRUCT || (m.type->flags & NQ) == UNION) && m.type->members) {
      index_members(index, m.type->members);
    }
  }
}

}  // namespace

const StructMember *indexed_member(const StructDecl *decl, const char *name) {
  MemberIndex &index = member_indexes[decl];
  if (index.members != decl->members || index.count != decl->count || index.first.empty()) {
    index.members = decl->members;
    index.count = decl->count;
    index.first.clear();
    index_members(index, decl);
  }
  auto it = index.first.find(name);
  return it == index.first.end() ? nullptr : it->second;
}

void free_struct_decl(StructDecl *decl) {
  member_indexes.erase(decl);
  if (decl->members)
    for (int i = 0; i < decl->count; i++) freetyp(decl->members[i].type);
  release_block(decl->members);
  release_block(decl);
}

void add_si(const char *tag, StructDecl *decl) {
  Level &level = current_level();
  StructTag *t = static_cast<StructTag *>(alloc_or_die(sizeof(StructTag)));
  t->name = pool_string(level, tag, tag ? strlen(tag) : 0);
  t->decl = decl;
  append(level.first_tag, level.last_tag, t);
  bind_name(t->name, t, true);
  decl->tag = t->name;
}

StructDecl *find_tag(const char *tag, int lowest_level) {
  if (lowest_level < 0) lowest_level = 0;
  int b = visible_binding(tag, true, lowest_level);
  if (b >= 0) {
    StructTag *t = static_cast<StructTag *>(bindings[b].record);
    if (debug_flags & DEBUG_TRACE)
      printf("found tag <%s> at nesting %d->%p\n", tag, bindings[b].level, static_cast<void *>(t->decl));
    return t->decl;
  }
  if (debug_flags & DEBUG_TRACE) printf("didn't find tag <%s>\n", tag);
  return nullptr;
}

namespace {

// The current function's labels by goto name and by switch, so that neither
// a goto nor a switch walks every label of the function.
std::unordered_map<std::string, Label *> goto_labels;
std::unordered_map<int, std::vector<Label *>> labels_of_switch;

}  // namespace

void add_label(Label *l) {
  append(first_label, last_label, l);
  if (l->switch_number) labels_of_switch[l->switch_number].push_back(l);
  else goto_labels.emplace(l->name, l);  // the first of a name stays
}

Label *find_goto_label(const char *name) {
  auto it = goto_labels.find(name);
  return it == goto_labels.end() ? nullptr : it->second;
}

const std::vector<Label *> &switch_labels(int switch_number) {
  static const std::vector<Label *> none;
  auto it = labels_of_switch.find(switch_number);
  return it == labels_of_switch.end() ? none : it->second;
}

void free_labels() {
  for (Label *l = first_label; l;) {
    Label *next = l->next;
    release_block(l);
    l = next;
  }
  first_label = last_label = nullptr;
  goto_labels.clear();
  labels_of_switch.clear();
}

// ---------------------------------------------------------------------------
// Function summaries

FunctionInfo *new_fi() {
  FunctionInfo *fi = static_cast<FunctionInfo *>(memset(alloc_or_die(sizeof(FunctionInfo)), 0, sizeof(FunctionInfo)));
  fi->inline_size = -1;
  return fi;
}

void free_fi(FunctionInfo *fi) {
  if (!fi) return;
  free_IC(fi->inline_code);
  free_IC(fi->opt_code);
  free_var(fi->vars);
  release_block(fi->inline_asm);
  release_block(fi->call_list);
  release_block(fi->use_list);
  release_block(fi->change_list);
  release_block(fi);
}

// ---------------------------------------------------------------------------
// Entering and leaving levels

void enter_block() {
  if (nesting_level + 1 >= MAXNESTING) {
    report(9, nesting_level + 1);
    return;
  }
  int64_t top = nesting_level >= 1 ? levels[nesting_level].frame_top : 0;
  nesting_level++;
  Level &level = levels[nesting_level];
  clear_vla(level.vla);
  // File scope keeps what was declared before the unit started (the target's
  // support functions); leaving level 0 has already emptied it otherwise.
  if (nesting_level > 0) level = Level{};
  level.frame_top = top;
  if (nesting_level == 0 && !current_tunit) new_translation_unit();
  if (nesting_level != 1) return;
  merged = Level{};
  free_labels();
  max_frame_size = 0;
  arg_offset = 0;
}

namespace {

// End of a function: its static locals are written, everything else goes.
void close_function() {
  if (keep_bodies) {  // bodies live on for cross-module generation
    splice_level(kept, merged);
    return;
  }
  gen_var_hook(merged.first_var);
  free_labels();
  free_var(merged.first_var);
  merged.first_var = merged.last_var = nullptr;
  free_tags(merged);
  splice(unit_decls.first_decl, unit_decls.last_decl, merged.first_decl, merged.last_decl);
  free_strings(merged);
}

// End of the translation unit.
void close_unit() {
  Level &level = levels[0];
  if (keep_bodies) {
    splice_level(kept, level);
    return;
  }
  free_tags(level);
  gen_var_hook(first_ext);
  gen_var_hook(level.first_var);
  free_var(first_ext);
  first_ext = last_ext = nullptr;
  hash_clear();
  free_var(level.first_var);
  level.first_var = level.last_var = nullptr;
  free_decls(unit_decls);
  free_decls(merged);
  free_decls(level);
  free_strings(level);
}

}  // namespace

// Set while a level is being left, so that raus, entered from a fatal message
// raised meanwhile, does not leave it again.
bool leaving_block;

void leave_block() {
  int n = nesting_level;
  if (scope_hooks.forget_save_slots) scope_hooks.forget_save_slots(n);
  if (n < 0) {
    report(10);
    return;
  }
  Level &level = levels[n];
  leaving_block = true;
  if (level.vla.saved_sp && scope_hooks.vla_leave) scope_hooks.vla_leave(n);
  clear_vla(level.vla);
  if (n > 0) splice_level(merged, level);
  if (n == 1) close_function();
  if (n == 0) close_unit();
  unbind_level(n);
  nesting_level--;
  leaving_block = false;
}

void reset_scopes() {
  while (nesting_level >= 0) leave_block();
  free_labels();
  free_var(merged.first_var);
  free_tags(merged);
  free_decls(merged);
  free_strings(merged);
  merged = Level{};
  free_var(kept.first_var);
  free_tags(kept);
  free_decls(kept);
  free_decls(unit_decls);
  free_strings(kept);
  kept = Level{};
  unit_decls = Level{};
  while (first_tunit) {
    TransUnit *next = first_tunit->next;
    release_block(first_tunit);
    first_tunit = next;
  }
  current_tunit = nullptr;
  label_counter = 0;
  unbind_level(0);  // records entered before level 0 was opened
}
