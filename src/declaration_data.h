// Static data from initializer lists: writing the static and external objects
// of a scope through the target's data directives, the address constants of
// static initializers, and reading bytes back out of an initializer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "declaration.h"

// Installs gen_var as the scope layer's writer of static data.
void data_start_unit();

// Writes the static and external objects of a list (a scope being left).
void gen_var(Var *list);
// Writes the data of one object of type `t` initialized by `init`, zero
// filled where the list says nothing. String literals whose addresses it
// holds follow it as objects of their own.
void gen_clist(FILE *f, const Type *t, const ConstList *init);
// -dontkeep-initialized-data: a static or external object is written right
// after its initializer and its list is dropped.
void gen_initialized_now(Var *v);

// The object an address constant of a static initializer designates: a
// static or external Var, or a string literal; plus the byte offset.
struct StaticAddress {
  Var *var = nullptr;
  const ExprNode *string = nullptr;
  int64_t offset = 0;
};
// True when `n` is such an address constant (the address of a static or
// external object or a string literal, plus a constant offset).
bool static_address(const ExprNode *n, StaticAddress *address);

// Whether an automatic aggregate of type `t` with these initializer counts
// is copied whole from an anonymous static constant (true) or initialized
// element by element (false).
bool init_by_static_copy(const Type *t, const InitStats &stats);

// The byte that an object of type `t` initialized by `init` holds at
// `offset` (big-endian memory order); -1 when it is not a known constant.
int clist_byte(const Type *t, const ConstList *init, int64_t offset);
// The n bytes from `offset` combined big-endian; false when one is unknown.
bool clist_integer(const Type *t, const ConstList *init, int64_t offset, int n, uint64_t *value);
