// Register allocation: which variables of the current function live in
// machine registers (see regs.cpp for the contract).
#pragma once

struct Var;

// Runs on the current IC list of function fn, after its optimizer passes
// and its register-parameter moves.
void allocate_registers(Var *fn);
