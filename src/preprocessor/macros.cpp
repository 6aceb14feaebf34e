// Macro table, #define/#undef, and expansion.
//
// Expansion keeps a stack of contexts over the input. A macro's replacement
// is pushed as a context during whose reading the macro is disabled; a name
// read while its macro is disabled is painted (noexpand) for good. Arguments
// are collected unexpanded, substituted (#, ## and pre-expanded arguments)
// and the result is rescanned together with the rest of the input, so a
// function-like name at the end of a replacement may take its arguments from
// what follows. Pre-expansion of an argument and of directive operands reads
// from a bounded context that ends with TK_END_OF_LIST.
#include <cstring>
#include <ctime>

#include "preprocessor/pp_state.h"

namespace {

// Exceeding this limit is an error, while exceeding ISO_PARAMS merely warns, and just when PP_WARN
// is set.
constexpr int MAX_PARAMS = 253;
constexpr int ISO_PARAMS = 127;
// Bounds the recursion expand_list -> expand_next -> expand_macro -> substitute -> expand_list,
// which goes one level deeper for a call nested in an argument.
constexpr int MAX_EXPAND_DEPTH = 256;

// Unsigned arithmetic, so long names wrap harmlessly. "A" gives 5381 * 33 + 65 = 177638, which
// falls in bucket 177638 % 16384 = 13798.
uint64_t djb2(const std::string &s) {
  uint64_t h = 5381;
  for (unsigned char c : s) h = h * 33 + c;
  return h;
}

// Returns the owning head link itself, not the macro, so that callers can insert or unlink through
// it.
std::unique_ptr<Macro> &bucket(Preprocessor &pp, const std::string &name) {
  return pp.macros[djb2(name) % MACRO_BUCKETS];
}

// The cast to unsigned char keeps bytes above 127 from becoming a negative index.
uint32_t &filter_word(Preprocessor &pp, const std::string &name) {
  return pp.macro_filter[name.empty() ? 0 : (unsigned char)name[0]];
}
// Lengths 4 and 36 share a bit, so a set bit means "perhaps defined"; a clear one proves that the
// name is absent.
uint32_t filter_bit(const std::string &name) { return uint32_t{1} << (name.size() % 32); }

// The filter bit must be set along with the insertion, or find_macro would refuse the name without
// looking at its chain. The chain takes ownership.
void add_macro(Preprocessor &pp, std::unique_ptr<Macro> m) {
  filter_word(pp, m->name) |= filter_bit(m->name);
  auto &head = bucket(pp, m->name);
  m->next = std::move(head);
  head = std::move(m);
}

// Walks the owning links rather than the nodes, so the head needs no special case. An unknown name
// is ignored. The filter bit stays set because other names may share it; that costs a chain walk
// at worst.
void remove_macro(Preprocessor &pp, const std::string &name) {
  for (auto *link = &bucket(pp, name); *link; link = &(*link)->next) {
    if ((*link)->name != name) continue;
    // The tail is detached first: assigning to *link destroys the removed macro, and its `next`
    // must be empty by then or the rest of the chain would go with it.
    auto rest = std::move((*link)->next);
    *link = std::move(rest);
    return;
  }
}

// With the default nparams of -1 the name is object-like; _Pragma passes 1 and gets a dummy
// parameter, so that params and nparams agree.
void add_special(Preprocessor &pp, const char *name, Special s, int nparams = -1) {
  auto m = std::make_unique<Macro>();
  m->name = name;
  m->special = s;
  m->nparams = nparams;
  if (nparams == 1) m->params.push_back("x");
  add_macro(pp, std::move(m));
}

// Taken once per reset, so repeated uses of __DATE__ or __TIME__ in a unit agree. The quotes are
// part of the texts because they become the text of TK_STRING tokens unchanged.
void make_date_texts(Preprocessor &pp) {
  time_t now = time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  char buf[64];
  strftime(buf, sizeof buf, "\"%b %d %Y\"", &tmv);
  pp.date = buf;
  strftime(buf, sizeof buf, "\"%H:%M:%S\"", &tmv);
  pp.time = buf;
  // tm_mon counts from 0, hence the + 1: 5 March 2024 gives "(05.03.24)".
  snprintf(buf, sizeof buf, "\"(%02d.%02d.%02d)\"", tmv.tm_mday, tmv.tm_mon + 1, tmv.tm_year % 100);
  pp.amigadate = buf;
}

// Names that #define and #undef refuse. The list is independent of the flags: _Pragma is refused
// even when PP_C99 is off and macros_reset does not add it.
bool is_special_name(const std::string &n) {
  static const char *const names[] = {"defined", "_Pragma", "__LINE__", "__FILE__", "__DATE__",
                                      "__AMIGADATE__", "__TIME__", "__STDC__"};
  for (const char *s : names)
    if (n == s) return true;
  return false;
}

// The digraph spellings have kinds of their own but act as the same operators.
bool is_sharp(int k) { return k == TK_SHARP || k == TK_DIG_SHARP; }
bool is_dsharp(int k) { return k == TK_DSHARP || k == TK_DIG_DSHARP; }

}  // namespace

// pp.flags must be set beforehand, since it decides whether _Pragma exists. The table and its
// filter are cleared together; stale filter bits would do no harm but would let more names through
// to the hash.
void macros_reset(Preprocessor &pp) {
  for (auto &b : pp.macros) b.reset();
  for (uint32_t &w : pp.macro_filter) w = 0;
  make_date_texts(pp);
  add_special(pp, "__LINE__", Special::LINE);
  add_special(pp, "__FILE__", Special::FILE);
  add_special(pp, "__DATE__", Special::DATE);
  add_special(pp, "__AMIGADATE__", Special::AMIGADATE);
  add_special(pp, "__TIME__", Special::TIME);
  add_special(pp, "__STDC__", Special::STDC);
  add_special(pp, "defined", Special::DEFINED);
  if (pp.flags & PP_C99) add_special(pp, "_Pragma", Special::PRAGMA, 1);
  // Goes through the ordinary #define path and is not in is_special_name, so a program may #undef
  // it.
  define_text(pp, "__STDC_HOSTED__ 1\n");
}

// Returns a borrowed pointer, valid until the macro is removed or the table is reset; null when
// the name is not defined. The built-in names are found here too, so `defined __LINE__` gives 1.
Macro *find_macro(Preprocessor &pp, const std::string &name) {
  if (!(filter_word(pp, name) & filter_bit(name))) return nullptr;
  for (Macro *m = bucket(pp, name).get(); m; m = m->next.get())
    if (m->name == name) return m;
  return nullptr;
}

// ---------------------------------------------------------------- #define

namespace {

// Working state for one #define. `pos` is the next token to read and `m` is filled in place; it is
// not in the table yet, so a failed parse leaves the table unchanged.
struct DefineParse {
  Preprocessor &pp;
  const TokenList &toks;
  size_t pos;
  int64_t line;
  Macro &m;
};

// Returns false so that a parser can report and fail in one expression; define_from_tokens turns
// that into its own result 1 with a comma operator.
bool define_error(DefineParse &d, const char *text, const char *arg = nullptr) {
  pp_error(d.line, text, arg);
  return false;
}

bool add_param(DefineParse &d, const std::string &name) {
  for (const std::string &p : d.m.params)
    if (p == name) return define_error(d, "duplicate macro argument");
  // Tested before the insertion: the 253rd parameter is accepted, the 254th refused.
  if ((int)d.m.params.size() == MAX_PARAMS)
    return define_error(d, "too many arguments in macro definition (max 253)");
  d.m.params.push_back(name);
  // Equality rather than "greater than" makes the warning appear once, at the 128th parameter.
  if ((int)d.m.params.size() == ISO_PARAMS + 1 && (d.pp.flags & PP_WARN))
    pp_warning(d.line, "more arguments to macro than the ISO limit (127)");
  return true;
}

// The parameter list after "(": names separated by commas, ended by ")".
bool parse_params(DefineParse &d) {
  // Both flags start false, so `()` is accepted with no parameters, while `(,` fails for lack of a
  // name and `(a,)` fails because a comma is still open.
  bool after_comma = false, after_name = false;
  for (;; d.pos++) {
    if (d.pos >= d.toks.size()) return define_error(d, "truncated macro definition");
    const PPToken &t = d.toks[d.pos];
    // Once "..." has been seen, the closing parenthesis is the one token still accepted.
    if (d.m.variadic && t.kind != TK_RPAREN)
      return define_error(d, "'...' must end the macro argument list");
    if (t.kind == TK_RPAREN || t.kind == TK_COMMA) {
      if (after_comma || (t.kind == TK_COMMA && !after_name))
        return define_error(d, "void macro argument");
      if (t.kind == TK_RPAREN) break;
      after_comma = true;
      after_name = false;
    } else if (t.kind == TK_ELLIPSIS && (d.pp.flags & PP_C99)) {
      if (after_name) return define_error(d, "missing comma before '...'");
      d.m.variadic = 1;
      // The variable part is stored as an ordinary last parameter. The body then finds it by name,
      // and nparams counts it.
      if (!add_param(d, "__VA_ARGS__")) return false;
      after_comma = false;
    } else if (t.kind == TK_NAME) {
      if (after_name) return define_error(d, "missing comma in macro argument list");
      if (!add_param(d, t.text)) return false;
      after_name = true;
      after_comma = false;
    } else {
      return define_error(d, "invalid macro argument");
    }
  }
  // Steps over ")" so that parse_body starts at the first token of the replacement.
  d.pos++;
  d.m.nparams = (int)d.m.params.size();
  return true;
}

int param_index(const Macro &m, const std::string &name) {
  for (size_t i = 0; i < m.params.size(); i++)
    if (m.params[i] == name) return (int)i;
  return -1;
}

// Turns parameter names into TK_MACRO_ARG with an index, so substitution needs no name lookups.
// With `(a, b)`, a body token `b` becomes argument 1 with empty text. Object-like macros have
// nparams -1 and keep their names as they are.
bool parse_body(DefineParse &d) {
  Macro &m = d.m;
  for (size_t i = d.pos; i < d.toks.size(); i++) {
    PPToken t = d.toks[i];
    t.noexpand = false;
    // White space before the body is not part of it; the first token of an expansion gets the
    // spacing of the macro name in expand_macro.
    if (i == d.pos) t.space = false;
    if (t.kind == TK_NAME && m.nparams >= 0) {
      int ix = param_index(m, t.text);
      if (ix >= 0) {
        t.kind = TK_MACRO_ARG;
        t.arg = ix;
        t.text.clear();
      } else if (t.text == "__VA_ARGS__" && (d.pp.flags & PP_C99)) {
        return define_error(d, "'__VA_ARGS__' is forbidden in macros with a fixed number of arguments");
      }
    }
    m.body.push_back(std::move(t));
  }
  return true;
}

// Must run after parse_body, as it recognises parameters by TK_MACRO_ARG. substitute and
// append_operand rely on it: they step to the token after # or ## without a bounds check.
bool check_operators(DefineParse &d) {
  const TokenList &b = d.m.body;
  if (b.empty()) return true;
  if (is_dsharp(b.front().kind) || is_dsharp(b.back().kind))
    return define_error(d, "operator '##' may neither begin nor end a macro");
  for (size_t i = 0; i < b.size(); i++) {
    if (is_dsharp(b[i].kind) && i + 1 < b.size() && is_dsharp(b[i + 1].kind))
      return define_error(d, "quad sharp");
    // In an object-like macro # is an ordinary token, so nothing is required after it.
    if (d.m.nparams >= 0 && is_sharp(b[i].kind) && (i + 1 == b.size() || b[i + 1].kind != TK_MACRO_ARG))
      return define_error(d, "operator '#' not followed by a macro argument");
  }
  return true;
}

// Spacing counts as present or absent, not by amount, and is ignored before the first token. Line
// numbers do not take part, so the same text defined elsewhere still matches.
bool same_tokens(const TokenList &a, const TokenList &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    const PPToken &x = a[i], &y = b[i];
    if (x.kind != y.kind || x.text != y.text || x.arg != y.arg) return false;
    if (i > 0 && x.space != y.space) return false;
  }
  return true;
}

// Parameter names are compared as well: `F(a) a` and `F(b) b` have equal bodies after parsing but
// count as different definitions.
bool same_definition(const Macro &a, const Macro &b) {
  return a.nparams == b.nparams && a.variadic == b.variadic && a.params == b.params &&
         same_tokens(a.body, b.body);
}

// Returns 0 when the macro is defined, or was already defined identically, and 1 after an error.
// The new macro is owned here until add_macro takes it, so the early returns free it.
int define_from_tokens(Preprocessor &pp, const TokenList &toks, int64_t line) {
  auto m = std::make_unique<Macro>();
  DefineParse d{pp, toks, 0, line, *m};
  if (toks.empty() || toks[0].kind != TK_NAME) return define_error(d, "missing macro name"), 1;
  m->name = toks[0].text;
  if (is_special_name(m->name))
    return define_error(d, "trying to redefine the special macro %s", m->name.c_str()), 1;
  d.pos = 1;
  // The "(" must touch the name: `F(x) x` takes a parameter, while `F (x) x` is object-like with
  // the body `(x) x`.
  bool function_like = toks.size() > 1 && toks[1].kind == TK_LPAREN && !toks[1].space;
  if (function_like) {
    d.pos = 2;
    if (!parse_params(d)) return 1;
  } else if (toks.size() > 1 && !toks[1].space && (pp.flags & PP_WARN)) {
    pp_warning(line, "identifier not followed by whitespace in #define");
  }
  if (!parse_body(d) || !check_operators(d)) return 1;
  Macro *old = find_macro(pp, m->name);
  if (!old) {
    add_macro(pp, std::move(m));
    return 0;
  }
  // The old macro stays and the new one is dropped, so pointers to the old one held by contexts
  // remain valid.
  if (same_definition(*old, *m)) return 0;
  return define_error(d, "macro '%s' redefined unidentically", m->name.c_str()), 1;
}

}  // namespace

int define_directive(Preprocessor &pp, SourceFile &f, int64_t line) {
  return define_from_tokens(pp, read_line_tokens(pp, f), line);
}

// Defines from the text of a #define line without the directive name.
void define_text(Preprocessor &pp, const std::string &text) {
  SourceFile f;
  // PP_KEEP_LINE is masked out for this in-memory source; the other flags carry over, so the text
  // is read under the unit's own settings.
  source_open_text(f, text, pp.flags & ~PP_KEEP_LINE);
  define_from_tokens(pp, read_line_tokens(pp, f), -1);
}

// The whole line is read before anything is checked, so an error does not leave half of it in the
// input. Undefining an unknown name succeeds silently, and extra tokens cause a warning at most,
// after the removal.
int undef_directive(Preprocessor &pp, SourceFile &f, int64_t line) {
  TokenList toks = read_line_tokens(pp, f);
  if (toks.empty()) return pp_error(line, "unfinished #undef"), 1;
  if (toks[0].kind != TK_NAME) return pp_error(line, "illegal macro name for #undef"), 1;
  if (is_special_name(toks[0].text))
    return pp_error(line, "trying to undef special macro %s", toks[0].text.c_str()), 1;
  remove_macro(pp, toks[0].text);
  if (toks.size() > 1 && (pp.flags & PP_WARN)) pp_warning(line, "trailing garbage in #undef");
  return 0;
}

// ---------------------------------------------------------------- reading

namespace {

// Every context must leave the stack this way: a bare pop_back would leave its macro disabled for
// the rest of the unit.
void pop_context(Preprocessor &pp) {
  if (Macro *m = pp.contexts.back().macro) m->disabled = false;
  pp.contexts.pop_back();
}

// Disables `m` until the matching pop_context. The push may reallocate the stack, so a Context
// reference must not be held across it.
void push_context(Preprocessor &pp, TokenList toks, Macro *m, bool boundary = false) {
  if (m) m->disabled = true;
  pp.contexts.push_back(Context{std::move(toks), 0, m, boundary});
}

}  // namespace

namespace {

// read_token; for a name read from a context, `*found` is set to its macro
// (none: null) and `*looked_up` to true, so that expansion need not look
// the name up again.
void read_token_looked_up(Preprocessor &pp, PPToken &t, Macro **found, bool *looked_up) {
  *looked_up = false;
  while (!pp.contexts.empty()) {
    Context &c = pp.contexts.back();
    if (c.pos < c.toks.size()) {
      // Tokens are moved out, so a context can be read just once.
      t = std::move(c.toks[c.pos++]);
      // The emptied context stays on the stack until the next read. Its macro is therefore still
      // disabled while the caller handles this last token, but is enabled again once a following
      // "(" is looked for.
      if (c.pos == c.toks.size()) TokenList().swap(c.toks), c.pos = 0;  // release what was read
      if (t.kind == TK_NAME && !t.noexpand) {
        // Names from the file skip this: file_token is reached when no context is left, and then
        // no macro is disabled.
        Macro *m = find_macro(pp, t.text);
        if (m && m->disabled) t.noexpand = true;
        *found = m;
        *looked_up = true;
      }
      return;
    }
    // The boundary is not popped here, so further reads keep returning TK_END_OF_LIST and never
    // run on into the outer input; expand_list removes it.
    if (c.boundary) {
      t = PPToken{};
      t.kind = TK_END_OF_LIST;
      return;
    }
    pop_context(pp);
  }
  file_token(pp, t);
}

}  // namespace

// The next unexpanded token: from the contexts, then from the file. A name
// read from a context while its macro is disabled is painted.
void read_token(Preprocessor &pp, PPToken &t) {
  Macro *found;
  bool looked_up;
  read_token_looked_up(pp, t, &found, &looked_up);
}

void unread_token(Preprocessor &pp, PPToken t) {
  // Nothing is lost, as the boundary context yields this token again on the next read.
  if (t.kind == TK_END_OF_LIST) return;
  // Each put-back is its own context on top of the stack, so several tokens must be put back last
  // one first.
  push_context(pp, TokenList{std::move(t)}, nullptr);
}

// ---------------------------------------------------------------- expansion

namespace {

using ArgList = std::vector<TokenList>;

// Collects the arguments after "(": top-level commas separate them, except
// inside the variable part of a variadic macro.
bool collect_args(Preprocessor &pp, const Macro &m, ArgList &args, int64_t line) {
  // Counts parentheses opened inside the arguments: `F(a,(b,c))` gives two arguments, `a` and
  // `(b,c)`.
  int depth = 0;
  // There is one empty argument from the start, so `F()` yields one empty list; check_arg_count
  // drops it when the macro has no parameters.
  args.assign(1, TokenList{});
  for (;;) {
    PPToken t;
    read_token(pp, t);
    if (t.kind == TK_END_OF_FILE || t.kind == TK_END_OF_LIST) {
      // An end of file goes back so that outer readers see it too; `failed` stops further
      // expansion.
      unread_token(pp, std::move(t));
      pp_error(line, "unfinished macro call");
      pp.failed = true;
      return false;
    }
    if (t.kind == TK_RPAREN && depth == 0) return true;
    if (t.kind == TK_LPAREN) depth++;
    if (t.kind == TK_RPAREN) depth--;
    // True once the last argument has been started. For `(a, ...)` nparams is 2, so `F(1,2,3)`
    // gives `1` and `2,3`, the second comma being kept as a token.
    bool in_variable_part = m.variadic && (int)args.size() == m.nparams;
    if (t.kind == TK_COMMA && depth == 0 && !in_variable_part) {
      args.emplace_back();
      continue;
    }
    // Leading white space is dropped; append_operand later gives the first token the spacing of
    // the parameter in the body.
    if (args.back().empty()) t.space = false;
    args.back().push_back(std::move(t));
  }
}

// Adjusts `args` as well as checking it: on success its size equals nparams, which lets
// substitution index it by parameter number.
bool check_arg_count(Preprocessor &pp, const Macro &m, ArgList &args, int64_t line) {
  if (m.nparams == 0 && args.size() == 1 && args[0].empty()) args.clear();
  int n = (int)args.size();
  if (n >= ISO_PARAMS + 1 && (pp.flags & PP_WARN))
    pp_warning(line, "macro call with %d arguments (ISO specifies 127 max)", n);
  // The variable part may be left out altogether: with `(a, ...)`, `F(1)` gets an empty second
  // argument.
  if (n < m.nparams && m.variadic && n == m.nparams - 1) args.emplace_back();
  if ((int)args.size() < m.nparams) return pp_error(line, "not enough arguments to macro"), false;
  if ((int)args.size() > m.nparams) return pp_error(line, "too many arguments to macro"), false;
  return true;
}

// Looks past white space for the "(" of an invocation; a token that is not
// one is put back.
bool invocation_follows(Preprocessor &pp) {
  PPToken t;
  // This read may pop finished replacements and so enable their macros again, which is how a name
  // at the end of a replacement can be called with arguments from what follows.
  read_token(pp, t);
  if (t.kind == TK_LPAREN) return true;
  unread_token(pp, std::move(t));
  return false;
}

// White space between tokens becomes one space and leading space is dropped. Quotes and
// backslashes are escaped inside string and character tokens alone: the argument `a "x\n"` becomes
// `"a \"x\\n\""`.
[[gnu::noinline]] std::string stringize(const TokenList &arg) {
  std::string s = "\"";
  for (size_t i = 0; i < arg.size(); i++) {
    const PPToken &t = arg[i];
    if (i > 0 && t.space) s += ' ';
    std::string text = token_text(t);
    bool quoted = t.kind == TK_STRING || t.kind == TK_CHAR;
    for (char c : text) {
      if (quoted && (c == '"' || c == '\\')) s += '\\';
      s += c;
    }
  }
  return s + "\"";
}

PPToken make_token(int kind, std::string text, int64_t line, bool space) {
  PPToken t;
  t.kind = kind;
  t.text = std::move(text);
  t.line = line;
  t.space = space;
  return t;
}

// The replacement of one invocation: substitution and ## pasting.
struct Substitution {
  Preprocessor &pp;
  const Macro &m;
  ArgList &args;
  // Parallel to `args` and filled on first use; `done` tells an expansion that came out empty from
  // one not yet made.
  std::vector<TokenList> expanded;
  std::vector<bool> done;
  std::vector<bool> used_raw;  // operand of # or ##: the argument must be kept
  int64_t line;
  TokenList out;
  std::vector<int> expanded_uses;  // uses of each expanded argument still to come
};

// How the body uses each argument: next to # or ## (the argument must be
// kept: `raw`) and the number of places where it is used expanded (the last
// of them may take the expansion's tokens).
void count_argument_uses(Substitution &s) {
  // For the body `x ## y x`, both parameters are marked raw and x also has one expanded use, the
  // last token. x must then be copied for expansion, as its unexpanded form is needed too.
  size_t nargs = s.args.size();
  s.used_raw.assign(nargs, false);
  s.expanded_uses.assign(nargs, 0);
  const TokenList &b = s.m.body;
  for (size_t i = 0; i < b.size(); i++) {
    if (b[i].kind != TK_MACRO_ARG) continue;
    bool before = i > 0 && (is_sharp(b[i - 1].kind) || is_dsharp(b[i - 1].kind));
    bool after = i + 1 < b.size() && is_dsharp(b[i + 1].kind);
    if (before || after)
      s.used_raw[b[i].arg] = true;
    else
      s.expanded_uses[b[i].arg]++;
  }
}

// Arguments not needed unexpanded are moved into their expansion, so that
// deeply nested calls do not keep a copy per level.
TokenList &expanded_arg(Substitution &s, int ix) {
  if (!s.done[ix]) {
    // Expanded at most once per invocation, however often the parameter occurs. The move empties
    // s.args[ix], which is allowed because no # or ## reads it.
    s.expanded[ix] = s.used_raw[ix] ? expand_list(s.pp, s.args[ix]) : expand_list(s.pp, std::move(s.args[ix]));
    s.done[ix] = true;
  }
  return s.expanded[ix];
}

// Appends the tokens body[i] stands for (one operand of ## or an ordinary
// element) to `out`.
void append_operand(Substitution &s, size_t &i, bool raw, TokenList &out) {
  // `i` is taken by reference because # consumes two body tokens; on return it stands on the last
  // one used.
  const TokenList &b = s.m.body;
  const PPToken &t = b[i];
  if (s.m.nparams >= 0 && is_sharp(t.kind)) {
    i++;
    out.push_back(make_token(TK_STRING, stringize(s.args[b[i].arg]), s.line, t.space));
    return;
  }
  if (t.kind != TK_MACRO_ARG) {
    // Copied, not moved: the body belongs to the macro and serves later invocations.
    out.push_back(t);
    return;
  }
  size_t start = out.size();
  if (raw) {
    const TokenList &r = s.args[t.arg];
    // Gives ## an operand even when the argument is empty, so substitute can rely on rhs[0] and on
    // a left operand in `out`.
    if (r.empty()) out.push_back(make_token(TK_PLACEMARKER, "", s.line, false));
    out.insert(out.end(), r.begin(), r.end());
  } else {
    TokenList &r = expanded_arg(s, t.arg);
    int &uses = s.expanded_uses[t.arg];
    // The last expanded use takes the tokens and earlier ones copy them. For the body `x x` the
    // count goes 2, 1 (copy), 0 (move).
    if (uses > 0 && --uses == 0)
      out.insert(out.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
    else
      out.insert(out.end(), r.begin(), r.end());
  }
  if (out.size() > start) out[start].space = t.space;
}

// Joins `rhs` onto `lhs` in place. A placemarker on one side leaves the other unchanged, and two
// of them leave one, so chains such as `a ## b ## c` work with empty arguments.
[[gnu::noinline]] void paste(Substitution &s, PPToken &lhs, PPToken rhs) {
  if (rhs.kind == TK_PLACEMARKER) return;
  if (lhs.kind == TK_PLACEMARKER) {
    rhs.space = lhs.space;
    lhs = std::move(rhs);
    return;
  }
  std::string a = token_text(lhs), b = token_text(rhs);
  PPToken r;
  // The joined spelling must lex as a single token: `x` and `1` give the name `x1`, while `+` and
  // `x` fail and both tokens are kept after the error.
  if (relex_single(a + b, s.pp.flags, r)) {
    r.space = lhs.space;
    r.line = s.line;
    lhs = std::move(r);
    return;
  }
  pp_error(s.line, "operator '##' produced the invalid token '%s%s'", a.c_str(), b.c_str());
  // `lhs` is an element of s.out, so this push may invalidate it; it must not be used afterwards.
  s.out.push_back(std::move(rhs));
}

// Builds the replacement without pushing it. Operators are applied from left to right, with `out`
// holding the result so far and its last token serving as the left operand of the next ##.
TokenList substitute(Preprocessor &pp, const Macro &m, ArgList &args, int64_t line) {
  Substitution s{pp, m, args, std::vector<TokenList>(args.size()), std::vector<bool>(args.size()),
                 {}, line, {}, {}};
  count_argument_uses(s);
  const TokenList &b = m.body;
  s.out.reserve(b.size());
  for (size_t i = 0; i < b.size(); i++) {
    if (is_dsharp(b[i].kind) && !s.out.empty()) {
      // Just the tokens at the seam are joined: with x = `a b` and y = `c d`, `x ## y` gives `a bc
      // d`.
      size_t lhs = s.out.size() - 1;
      TokenList rhs;
      append_operand(s, ++i, true, rhs);
      PPToken first = std::move(rhs[0]);
      paste(s, s.out[lhs], std::move(first));
      for (size_t k = 1; k < rhs.size(); k++) s.out.push_back(std::move(rhs[k]));
      continue;
    }
    // A parameter to the left of ## is inserted unexpanded; one to the right is handled in the
    // branch above.
    bool raw = i + 1 < b.size() && is_dsharp(b[i + 1].kind);
    append_operand(s, i, raw, s.out);
  }
  size_t kept = 0;  // placemarkers go; the rest moves up in place
  for (PPToken &t : s.out) {
    if (t.kind == TK_PLACEMARKER) continue;
    // Results take the line of the invocation, so a __LINE__ in a body reports where the macro was
    // used, not where it was defined.
    t.line = line;
    // Avoids moving a token onto itself, which could lose its text.
    if (&s.out[kept] != &t) s.out[kept] = std::move(t);
    kept++;
  }
  s.out.resize(kept);
  return std::move(s.out);
}

std::string file_string(const std::string &name) {
  std::string s = "\"";
  for (size_t i = 0; i < name.size(); i++) {
    char c = name[i];
    // A pair of backslashes is taken as already escaped and kept, whereas a single one is doubled:
    // both `a\b` and `a\\b` come out as `"a\\b"`.
    if (c == '\\' && i + 1 < name.size() && name[i + 1] == '\\') {
      s += "\\\\";
      i++;
    } else if (c == '\\' || c == '"') {
      s += '\\';
      s += c;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

// The text of _Pragma's string operand: L and quotes removed, \" and \\ reduced.
std::string destringize(const std::string &s) {
  // The text still has its quotes: reading starts after the opening one, and the loop bound leaves
  // out the closing one. `"a \"b\""` becomes `a "b"`.
  size_t start = s[0] == 'L' ? 2 : 1;
  std::string r;
  for (size_t i = start; i + 1 < s.size(); i++) {
    if (s[i] == '\\' && (s[i + 1] == '"' || s[i + 1] == '\\') && i + 2 < s.size()) i++;
    r += s[i];
  }
  return r;
}

// Called with "(" already read. Returns -1 when the input ends inside the call and 1 otherwise,
// even for a bad operand, so reading goes on after ")".
[[gnu::noinline]] int expand_pragma(Preprocessor &pp, const PPToken &name) {
  ArgList args;
  if (!collect_args(pp, *find_macro(pp, "_Pragma"), args, name.line)) return -1;
  // The operand is checked unexpanded, so a macro name that stands for a string is refused, as are
  // two adjacent strings.
  if (args.size() != 1 || args[0].size() != 1 || args[0][0].kind != TK_STRING) {
    pp_error(name.line, "invalid argument to _Pragma");
    return 1;
  }
  // Without PP_PRAGMAS the whole operator vanishes from the output.
  if (pp.flags & PP_PRAGMAS)
    push_context(pp, TokenList{make_token(TK_PRAGMA, destringize(args[0][0].text), name.line, true)}, nullptr);
  return 1;
}

// The results keep the line and spacing of the name they replace. The last three cases have no
// fixed token and return the name itself.
[[gnu::noinline]] PPToken special_token(Preprocessor &pp, Special s, const PPToken &name) {
  switch (s) {
    case Special::LINE: return make_token(TK_NUMBER, std::to_string(name.line), name.line, name.space);
    case Special::FILE: return make_token(TK_STRING, file_string(pp_file_name()), name.line, name.space);
    case Special::DATE: return make_token(TK_STRING, pp.date, name.line, name.space);
    case Special::AMIGADATE: return make_token(TK_STRING, pp.amigadate, name.line, name.space);
    case Special::TIME: return make_token(TK_STRING, pp.time, name.line, name.space);
    case Special::STDC: return make_token(TK_NUMBER, "1", name.line, name.space);
    case Special::NONE:
    case Special::PRAGMA:
    case Special::DEFINED: break;
  }
  return name;
}

// `defined NAME` or `defined ( NAME )` inside #if becomes 1 or 0; a malformed
// operand leaves a token that the evaluator rejects.
[[gnu::noinline]] void expand_defined(Preprocessor &pp, PPToken &t) {
  // Operands are read with read_token, not expand_next: expanding the name first would test its
  // replacement instead.
  PPToken a, name;
  read_token(pp, a);
  bool paren = a.kind == TK_LPAREN;
  if (paren) read_token(pp, name); else name = a;
  bool ok = name.kind == TK_NAME;
  if (ok && paren) {
    PPToken close;
    read_token(pp, close);
    ok = close.kind == TK_RPAREN;
    if (!ok) unread_token(pp, std::move(close));
  }
  if (!ok) {
    // Goes back after `close`, so the two are read again in their original order; the "(" is not
    // restored.
    unread_token(pp, std::move(name));
    t = make_token(TK_BUNCH, "defined", t.line, t.space);
    return;
  }
  bool d = find_macro(pp, name.text) != nullptr;
  t = make_token(TK_NUMBER, d ? "1" : "0", t.line, t.space);
}

// Expands the invocation of `m` named by `name`: 0 when it is no invocation,
// 1 when its replacement has been pushed (or it produced nothing), -1 after
// an error that ends the input.
int expand_macro(Preprocessor &pp, Macro *m, const PPToken &name) {
  if (m->special == Special::PRAGMA) return invocation_follows(pp) ? expand_pragma(pp, name) : 0;
  if (m->special != Special::NONE) {
    // No macro is attached, since the replacement is a single literal token that cannot name the
    // macro again.
    push_context(pp, TokenList{special_token(pp, m->special, name)}, nullptr);
    return 1;
  }
  ArgList args;
  if (m->nparams >= 0) {
    // A function-like name without "(" is left as a plain identifier; the token looked at has been
    // put back.
    if (!invocation_follows(pp)) return 0;
    if (!collect_args(pp, *m, args, name.line)) return -1;
    // The arguments have been consumed by now, so a call with a wrong count disappears from the
    // output.
    if (!check_arg_count(pp, *m, args, name.line)) return 1;
  }
  // Must come before the push, while `m` is still enabled, so that calls in the arguments expand.
  // With `F(x) x+1`, `F(F(1))` first turns the argument into `1+1` and then gives `1+1+1`; after
  // the push, an F in the replacement would be painted.
  TokenList r = substitute(pp, *m, args, name.line);
  if (!r.empty()) r[0].space = name.space;
  push_context(pp, std::move(r), m);
  return 1;
}

}  // namespace

// The next token after macro expansion.
void expand_next(Preprocessor &pp, PPToken &t) {
  // Loops because a replacement is only pushed, not returned: its first token is read on the next
  // round and may itself be a macro, and an empty replacement simply leads on to what follows.
  for (;;) {
    Macro *m = nullptr;
    bool looked_up;
    read_token_looked_up(pp, t, &m, &looked_up);
    if (t.kind != TK_NAME || t.noexpand || pp.failed) return;
    // Needed for names that came straight from the file.
    if (!looked_up) m = find_macro(pp, t.text);
    if (!m) return;
    if (m->special == Special::DEFINED) {
      // Outside #if, `defined` is passed on as an ordinary name.
      if (pp.in_if) expand_defined(pp, t);
      return;
    }
    int r = expand_macro(pp, m, t);
    if (r == 0) return;
    if (r < 0) {
      // An unfinished call ends the input for the caller; expand_list recognises this kind and
      // cleans up its contexts.
      t = PPToken{};
      t.kind = TK_END_OF_FILE;
      return;
    }
  }
}

// Fully expands a bounded token list.
TokenList expand_list(Preprocessor &pp, TokenList toks) {
  TokenList out;
  // Checked before the depth is raised, so this return needs no decrement. `failed` limits the
  // message to one while the outer levels unwind.
  if (pp.expand_depth >= MAX_EXPAND_DEPTH) {
    if (!pp.failed) pp_error(toks.empty() ? 0 : toks[0].line, "macro arguments nested too deeply (max 256)");
    pp.failed = true;
    return out;
  }
  pp.expand_depth++;
  // The boundary keeps a function-like name at the end of an argument from taking a "(" out of the
  // text after the argument.
  push_context(pp, std::move(toks), nullptr, true);
  for (;;) {
    PPToken t;
    expand_next(pp, t);
    if (t.kind == TK_END_OF_LIST) break;
    // Contexts above the boundary go through pop_context so that their macros are enabled again;
    // the boundary itself is removed below, as on the normal path.
    if (t.kind == TK_END_OF_FILE) {
      // an error inside: drop what is left of the list
      while (!pp.contexts.back().boundary) pop_context(pp);
      break;
    }
    // Painted names keep their mark in the result, so the later rescan does not expand them
    // either.
    out.push_back(std::move(t));
  }
  pop_context(pp);
  pp.expand_depth--;
  return out;
}
