// Assembly-time expressions: numbers, symbols and the C operators, as in
// "8+_a" and the branch-distance expressions the compiler writes. The text
// is parsed and evaluated in one go; symbols are resolved by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace tarnsim {

// Gives a symbol's value, or nothing when it is undefined.
using SymbolResolver = std::function<std::optional<int64_t>(const std::string &)>;

struct ExprResult {
    std::optional<int64_t> value; // empty on error
    std::string error;            // why, when empty
};

ExprResult eval_expr(const std::string &text, const SymbolResolver &resolve);

// Adds every symbol name the expression mentions to names.
void expr_symbols(const std::string &text, std::set<std::string> &names);

bool is_symbol_start(char c);
bool is_symbol_char(char c);

} // namespace tarnsim
