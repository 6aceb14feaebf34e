// Recursive-descent evaluator for assembly expressions with C precedence:
//   or: and ("||" and)*      and: bitor ("&&" bitor)*
//   bitor: xor ("|" xor)*    xor: bitand ("^" bitand)*
//   bitand: eq ("&" eq)*     eq: rel (("=="|"!=") rel)*
//   rel: shift (("<"|"<="|">"|">=") shift)*
//   shift: add (("<<"|">>") add)*   add: mul (("+"|"-") mul)*
//   mul: unary (("*"|"/"|"%") unary)*
//   unary: ("-"|"+"|"~"|"!") unary | "(" or ")" | number | symbol
// Arithmetic is on 64-bit values; users truncate to their field width.
#include "expr.h"

#include <cctype>

namespace tarnsim {

// The cast to unsigned char matters because isalpha is undefined for a negative char other than
// EOF, which bytes above 127 become where char is signed. A digit is refused here, which is how a
// number and a name are told apart by their first character.
bool is_symbol_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
}

// Digits are added for the second character onward, so "a1" is one name. parse_number uses the
// same test to spot letters stuck to the end of a number.
bool is_symbol_char(char c) {
    return is_symbol_start(c) || std::isdigit(static_cast<unsigned char>(c));
}

namespace {

// Each object serves one run(). Every place that sets error_ first checks that it is empty, so the
// earliest error is the one reported; after it, the parse functions return placeholder values
// until the recursion unwinds. text_ and resolve_ are references, so both arguments must outlive
// the parser.
class Parser {
public:
    Parser(const std::string &text, const SymbolResolver &resolve)
        : text_(text), resolve_(resolve) {}

    // Text left over after a full expression is an error: "1 2" stops after the 1 and reports
    // "unexpected '2' in expression". The value is filled in only when no error was recorded, so
    // callers can test either field.
    ExprResult run() {
        ExprResult r;
        int64_t v = parse_binary(0);
        skip_blanks();
        if (error_.empty() && pos_ < text_.size())
            error_ = "unexpected '" + text_.substr(pos_) + "' in expression";
        if (error_.empty())
            r.value = v;
        r.error = error_;
        return r;
    }

private:
    const std::string &text_;
    const SymbolResolver &resolve_;
    size_t pos_ = 0;
    std::string error_;

    void skip_blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }

    // Consumes op only on a match, but skips the blanks before it either way. At the end of the
    // text the compare sees a shorter string and fails, so no separate end test is needed.
    bool accept(const char *op) {
        skip_blanks();
        size_t n = std::char_traits<char>::length(op);
        if (text_.compare(pos_, n, op) != 0)
            return false;
        // "<" must not swallow the first half of "<<" or "<=", and so on.
        char next = pos_ + n < text_.size() ? text_[pos_ + n] : 0;
        if (n == 1 && (op[0] == '<' || op[0] == '>') && (next == op[0] || next == '='))
            return false;
        // Tighter levels look at the text first: in "a||b" the "|" level meets the "||" before its
        // own level does and has to leave it alone.
        if (n == 1 && (op[0] == '&' || op[0] == '|') && next == op[0])
            return false;
        if (n == 1 && op[0] == '!' && next == '=')
            return false;
        pos_ += n;
        return true;
    }

    // Binary levels from loosest (0) to tightest; each row lists its operators.
    static constexpr int levels = 10;

    // Both operands are already evaluated here, so "||" and "&&" do not short-circuit: "0 && x"
    // still fails when x is undefined.
    int64_t apply(const char *op, int64_t a, int64_t b) {
        std::string o = op;
        if (o == "||") return (a || b) ? 1 : 0;
        if (o == "&&") return (a && b) ? 1 : 0;
        if (o == "|") return a | b;
        if (o == "^") return a ^ b;
        if (o == "&") return a & b;
        if (o == "==") return a == b;
        if (o == "!=") return a != b;
        if (o == "<") return a < b;
        if (o == "<=") return a <= b;
        if (o == ">") return a > b;
        if (o == ">=") return a >= b;
        // Shifting by a negative count or by more than 63 is undefined in C++, so those counts get
        // fixed results: 0 here, and copies of the sign bit for ">>", where -8 >> 70 gives -1.
        if (o == "<<") return (b < 0 || b > 63) ? 0 : int64_t(uint64_t(a) << b);
        if (o == ">>") return (b < 0 || b > 63) ? (a < 0 ? -1 : 0) : a >> b;
        // Add, subtract and multiply go through uint64_t so that overflow wraps instead of being
        // undefined signed arithmetic.
        if (o == "+") return int64_t(uint64_t(a) + uint64_t(b));
        if (o == "-") return int64_t(uint64_t(a) - uint64_t(b));
        if (o == "*") return int64_t(uint64_t(a) * uint64_t(b));
        // Only "/" and "%" get this far, so one zero test covers both.
        if (b == 0) {
            if (error_.empty())
                error_ = "division by zero in expression";
            return 0;
        }
        // INT64_MIN / -1 does not fit in 64 bits and can trap, so the quotient wraps to INT64_MIN
        // and the remainder below is 0.
        if (o == "/") return (a == INT64_MIN && b == -1) ? a : a / b;
        return (a == INT64_MIN && b == -1) ? 0 : a % b;
    }

    // Precedence climbing: each level reads its operands from the next tighter one and loops over
    // its own operators, which makes them left-associative. "10-4-3" goes 10, then 6, then 3.
    int64_t parse_binary(int level) {
        static const char *const ops[levels][5] = {
            {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="},
            {"<=", ">=", "<", ">"}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"},
        };
        // This test must come before ops[level] is used, as the table has no row for the unary
        // level.
        if (level == levels)
            return parse_unary();
        int64_t left = parse_binary(level + 1);
        for (;;) {
            const char *found = nullptr;
            // Rows shorter than five are padded with null pointers, hence the check on op before
            // accept.
            for (const char *op : ops[level])
                if (op && accept(op)) {
                    found = op;
                    break;
                }
            if (!found || !error_.empty())
                return left;
            left = apply(found, left, parse_binary(level + 1));
        }
    }

    int64_t parse_unary() {
        // A sign applies to one unary operand only, so "-2*3" is (-2)*3. Negating through uint64_t
        // keeps INT64_MIN defined; it maps to itself.
        if (accept("-")) return int64_t(0 - uint64_t(parse_unary()));
        if (accept("+")) return parse_unary();
        if (accept("~")) return ~parse_unary();
        if (accept("!")) return !parse_unary();
        // Parentheses start again at the loosest level, so any operator may appear inside them.
        if (accept("(")) {
            int64_t v = parse_binary(0);
            if (!accept(")") && error_.empty())
                error_ = "missing ')' in expression";
            return v;
        }
        skip_blanks();
        if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
            return parse_number();
        if (pos_ < text_.size() && is_symbol_start(text_[pos_]))
            return parse_symbol();
        if (error_.empty())
            error_ = pos_ < text_.size() ? "unexpected '" + text_.substr(pos_) + "' in expression"
                                         : "missing operand in expression";
        return 0;
    }

    // Called with pos_ on a digit. Only 0x and 0b change the base; a plain leading zero stays
    // decimal, so "010" is 10. "0x1F" runs 1, then 1*16+15 = 31. Accumulation is modulo 2^64, so
    // sixteen F digits read as -1.
    int64_t parse_number() {
        int base = 10;
        if (text_[pos_] == '0' && pos_ + 1 < text_.size() &&
            (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
            base = 16;
            pos_ += 2;
        } else if (text_[pos_] == '0' && pos_ + 1 < text_.size() &&
                   (text_[pos_ + 1] == 'b' || text_[pos_ + 1] == 'B')) {
            base = 2;
            pos_ += 2;
        }
        uint64_t v = 0;
        size_t start = pos_;
        for (; pos_ < text_.size(); ++pos_) {
            int d = digit_value(text_[pos_]);
            if (d < 0 || d >= base)
                break;
            v = v * base + d;
        }
        // Catches a prefix with no digits after it, such as "0x".
        if (pos_ == start && error_.empty())
            error_ = "malformed number";
        // Catches a number that runs into other characters: "12ab" stops at the a, and "0b12" at
        // the 2, which is not a binary digit.
        if (pos_ < text_.size() && is_symbol_char(text_[pos_]) && error_.empty())
            error_ = "malformed number";
        return int64_t(v);
    }

    static int digit_value(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    int64_t parse_symbol() {
        size_t start = pos_;
        while (pos_ < text_.size() && is_symbol_char(text_[pos_]))
            ++pos_;
        std::string name = text_.substr(start, pos_ - start);
        std::optional<int64_t> v = resolve_(name);
        if (!v) {
            if (error_.empty())
                error_ = "undefined symbol '" + name + "'";
            return 0;
        }
        return *v;
    }
};

} // namespace

ExprResult eval_expr(const std::string &text, const SymbolResolver &resolve) {
    return Parser(text, resolve).run();
}

// Scans characters without parsing, so it also works on text that eval_expr would reject. Numbers
// are skipped whole; otherwise "0x1F" would add a name "x1F".
void expr_symbols(const std::string &text, std::set<std::string> &names) {
    for (size_t i = 0; i < text.size();) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            while (i < text.size() && is_symbol_char(text[i]))
                ++i;
        } else if (is_symbol_start(text[i])) {
            size_t start = i;
            while (i < text.size() && is_symbol_char(text[i]))
                ++i;
            names.insert(text.substr(start, i - start));
        } else {
            ++i;
        }
    }
}

} // namespace tarnsim
