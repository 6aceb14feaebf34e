// The C parser's declaration layer: the translation-unit loop the driver runs
// per input file, declaration specifiers, declarators, struct/union/enum
// specifiers, whole declarations, and the type-compatibility tests. Also the
// small token cursor all front-end parsers share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarn.h"
#include "tokens.h"

// Consumes the ';' that ends a declaration (the declaration is complete
// before the token after it is read).
void finish_declaration();
// Installs the front end's hooks into the scope tables (initializer lists
// are released with their Vars).
void front_start_unit();
// Parses external declarations until the end of the input; the driver
// then closes the unit.
void translation_unit();

// What parsing declaration specifiers yields besides the base type; one
// instance, overwritten by every specifier parse.
struct DeclAttributes {
  int storage_class = 0;  // 0 none, AUTO..TYPEDEF
  int reg = 0;            // __reg register, 0 none
  bool is_inline = false;
  std::string vattr;      // ";"-separated __vattr and __readsmem/__writesmem texts
  uint64_t mask = 0;      // __mask value, 0 none
  uint64_t attr_bits = 0; // one bit per target attribute keyword
  int64_t align = 0;      // strictest _Alignas given, 0 none
  bool typedef_type = false;  // the type was given by a typedef name
  bool any_specifier = false;  // a type, qualifier, sign, storage class or register was given
  bool type_given = false;     // a type specifier (or typedef name) was given
};
extern DeclAttributes decl_attributes;

// The name the last declarator declared ("" for an abstract one).
extern std::string current_name;

// True if the current token (with `look_ahead`, the next one) starts a
// declaration: a specifier keyword or a typedef name.
bool is_declaration_start(bool look_ahead);
// The base type of the specifiers (owned by the caller), or none when no
// specifier at all was given.
Type *declaration_specifiers();
// Applies a declarator to `base` (consumed) and returns the full type; the
// declared name is left in current_name.
Type *declarator(Type *base);
// type-name := specifier-qualifier-list abstract-declarator
// Used by casts and the size operators; a name in it gives message 356.
Type *parse_type_name();
// One complete declaration or function definition.
void var_declaration();
// '_Static_assert' is the current token; static_assertion() parses and
// checks the assertion up to its ')' (the caller takes the ';').
bool static_assertion_follows();
void static_assertion();

// True for object types whose size is known (not void, not a function, not
// an array of unknown size, not a struct or union without members); a
// variable-length array's size is known at run time.
bool is_complete_type(const Type *t);

// Combined type code of a new type specifier after the previous one.
int settyp(int new_spec, int old);

bool compatible_types(const Type *a, const Type *b, int mask);
bool compatible_params(const Type *a, const Type *b);

// struct-or-union-specifier and enum-specifier, after their keyword.
Type *struct_or_union_specifier(int kind);
Type *enum_specifier();

// The nesting level of a parameter list that a function declarator left
// open because a body may follow; -1 when none is open; and its parameters.
extern int open_parameter_level;
extern StructDecl *open_parameter_decl;

// Variable-length arrays in parameter lists. While a parameter list (or an
// old-style parameter declaration) is parsed, a dimension that names an
// object gets a variable at the list's level at once, but its expression can
// only be checked once the parameters exist: it waits here until the body
// starts (function_body) or the list is closed without one.
extern int parameter_context;  // > 0 inside parameter declarations
struct PendingDim {
  Var *dim;              // the variable of the dimension
  struct ExprNode *tree; // the dimension, parsed but not checked; owned
  int level;             // the parameter list's nesting level
};
extern std::vector<PendingDim> pending_dims;
// Set by the expression parser around the type name of a cast or sizeof:
// its run-time dimensions get their variables at once, but the expressions
// are collected here, to be assigned where the expression is evaluated
// (a loop's condition runs every time, not once where it was parsed).
extern std::vector<PendingDim> *expression_dims;
// Releases the pending dimensions of `level` (all of them for -1).
void drop_pending_dims(int level);
// The dimension variables of parameter types live only as long as the
// parameter level: the function type keeps the dimensions unspecified.
void strip_vla_dims(StructDecl *params);
// A parameter list ends without a body: its pending dimensions go, its
// types keep no dimension variables, its level is left.
void close_parameter_list(int level, StructDecl *params);
// Set around the declarator of a declaration, the only place where a
// function body may follow a parameter list.
extern bool body_may_follow;

// A function definition: the declarator of `fn` left its parameter level
// open and the current token follows the declarator.
void function_definition(Var *fn, const DeclAttributes &attrs);
// Consumes the ';' that ends a declaration (the declaration is complete
// before the token after it is read).
void finish_declaration();
// Installs the front end's hooks into the scope tables (initializer lists
// are released with their Vars).
void front_start_unit();
// Parses external declarations until the end of the input.
void external_declarations();

// Set by the statement layer while it parses a for-statement header.
extern bool in_for_header;

// --- Initializer lists ----------------------------------------------------
// One element of an initializer list: a leaf holds a constant (`value`) or an
// expression (`tree`); a list element holds its index and the initializer of
// that element or member in `sub`.
struct ConstList : PooledRecord {
  ConstValue value{};
  struct ExprNode *tree = nullptr;
  int64_t index = 0;  // list: element index or member number; leaf: 0, -1, -2
  ConstList *sub = nullptr;
  ConstList *next = nullptr;
};
ConstList *new_clist();
void free_clist(ConstList *list);
// Highest index of a list's elements (-1 for an empty list).
int64_t clist_highest_index(const ConstList *list);

// Counts of one top-level initializer.
struct InitStats {
  long constant = 0, constant_bytes = 0;
  long non_constant = 0, non_constant_bytes = 0;
};
// Parses the initializer of an object of type `t` at the current token.
ConstList *parse_initializer(Type *t, bool non_constant_ok, InitStats *stats);

// --- The token cursor -----------------------------------------------------
// Kind and text of the current token (inline: the parser asks for them at
// every step).
inline int tk() { return end_of_input ? TK_NONE : token.kind; }
inline const char *tk_text() { return token.text ? token.text : ""; }
// Consumes the current token.
void advance();
// Consumes the current token when it has `kind`.
bool accept(int kind);
// Consumes a token of `kind`, or reports `msg` and goes on as if it had been
// there.
void expect(int kind, int msg);
// The kind of the token after the current one (the current stays current).
int peek_next_kind(std::string *text = nullptr);
// True at the end of the input.
bool at_end();
// The text of the string literals from the current token on, joined (the
// attribute and assertion forms); their messages are reported.
std::string adjacent_strings();
