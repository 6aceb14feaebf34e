// The file layer: reads tokens from the current file, executes directives
// at the beginning of lines, drops tokens of skipped regions, keeps the
// include stack and detects once-only (guarded) files. It hands compiled
// tokens to macro expansion; a TK_END_OF_FILE marks the end of each file.
// A directive error sets Preprocessor::failed, which ends all input.
#include <cstring>

#include "preprocessor/pp_state.h"
#include "tokens.h"

namespace {

// Delivers tokens through file_token, which empties pp.pending first and then lexes the file on
// top of pp.files. A '#' at the start of a line goes to directive, which picks a handler from a
// table according to whether the region is compiled or skipped; a nonzero result ends all input.
// Conditionals work on f.cond, while f.guard follows the shape of the file so that its record can
// name a guard macro for later includes. An #include just pushes a file, and the next turn of the
// loop reads from it.
SourceFile &current(Preprocessor &pp) { return *pp.files.back(); }

bool warn_on(const Preprocessor &pp) { return pp.flags & PP_WARN; }
bool extra_on(const Preprocessor &pp) { return pp.flags & PP_WARN_EXTRA; }

void drop_line(Preprocessor &pp, SourceFile &f) { read_line_tokens(pp, f); }

void trailing(Preprocessor &pp, SourceFile &f, int64_t line, const char *msg) {
  // The read stands first in the condition because the line must be consumed even when warnings
  // are off.
  if (!read_line_tokens(pp, f).empty() && warn_on(pp)) pp_warning(line, msg);
}

// The rest of the line as characters, line end consumed.
std::string raw_rest(SourceFile &f) {
  std::string s;
  for (int c = lex_peek_char(f, 0).c; c != '\n' && c != EOF; c = lex_peek_char(f, 0).c)
    s += (char)lex_get_char(f).c;
  // The lexer does not see this line end, so the flag is set by hand; without it a '#' on the next
  // line would not count as a directive.
  if (lex_get_char(f).c == '\n') f.line_start = true;
  return s;
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

void skip_blanks(SourceFile &f) {
  for (;;) {
    int c = lex_peek_char(f, 0).c;
    if (is_blank(c)) {
      lex_get_char(f);
    } else if (c == '/' && lex_peek_char(f, 1).c == '*') {
      // The lexer consumes the whole comment as one token, which is dropped, so a comment before
      // the operand does not hide its first character.
      PPToken t;
      lex(f, t);
    } else {
      return;
    }
  }
}

// ---------------------------------------------------------------- guards

void guard_token(SourceFile &f) {
  GuardScan &g = f.guard;
  // Text outside the #ifndef group would be lost if the file were skipped next time, so it rules
  // out a guard. Tokens inside the group do not matter.
  if (f.cond.if_depth == 0 && (g.state == GuardScan::START || g.state == GuardScan::AFTER))
    g.state = GuardScan::NONE;
}

// Has to run before the directive's handler, because it expects if_depth as it was before the
// directive: the opening #ifndef is seen at depth 0 and its #endif at depth 1.
void guard_directive(SourceFile &f, const std::string &name) {
  GuardScan &g = f.guard;
  int depth = f.cond.if_depth;
  switch (g.state) {
    case GuardScan::START:
      g.state = name == "ifndef" && depth == 0 ? GuardScan::IN_GROUP : GuardScan::NONE;
      return;
    case GuardScan::IN_GROUP:
      // An #else or #elif of the outer group can supply text when the macro is defined, so the
      // file cannot be skipped then. Deeper ones are harmless.
      if (depth == 1 && (name == "else" || name == "elif")) g.state = GuardScan::NONE;
      if (depth == 1 && name == "endif") g.state = GuardScan::AFTER;
      return;
    case GuardScan::AFTER: g.state = GuardScan::NONE; return;
    case GuardScan::NONE: return;
  }
}

// ---------------------------------------------------------------- conditionals

bool open_level(Preprocessor &pp, SourceFile &f, int64_t line) {
  CondState &c = f.cond;
  // With the limit of 63 named in the message, the shift by if_depth stays inside the 64-bit
  // else_seen mask.
  if (c.if_depth == MAX_IF_DEPTH) {
    pp_error(line, "too many levels of conditional inclusion (max 63)");
    drop_line(pp, f);
    return false;
  }
  c.if_depth++;
  // Clears the bit left by an earlier conditional at this depth; otherwise the #else of a second
  // #if after a finished #if/#else/#endif would be called rogue.
  c.else_seen &= ~(1ull << c.if_depth);
  return true;
}

// Remembers the depth at which skipping began, so that deeper conditionals are merely counted.
// `taken` tells whether a branch of this conditional has already been compiled, which keeps its
// later branches skipped.
void start_skipping(SourceFile &f, bool taken) {
  f.cond.compiling = false;
  f.cond.skip_depth = f.cond.if_depth;
  f.cond.branch_taken = taken;
}

bool else_seen(const SourceFile &f) { return f.cond.else_seen & (1ull << f.cond.if_depth); }
void set_else_seen(SourceFile &f) { f.cond.else_seen |= 1ull << f.cond.if_depth; }

int do_if(Preprocessor &pp, SourceFile &f, int64_t line) {
  if (!open_level(pp, f, line)) return 1;
  // A negative result is a failure, zero starts skipping, and a positive one leaves the region
  // compiled.
  int r = eval_if(pp, f, line);
  if (r < 0) return 1;
  if (r == 0) start_skipping(f, false);
  return 0;
}

int ifdef_common(Preprocessor &pp, SourceFile &f, int64_t line, bool want_defined) {
  if (!open_level(pp, f, line)) return 1;
  TokenList toks = read_line_tokens(pp, f);
  if (toks.empty()) return pp_error(line, want_defined ? "unfinished #ifdef" : "unfinished #ifndef"), 1;
  if (toks[0].kind != TK_NAME)
    return pp_error(line, want_defined ? "illegal macro name for #ifdef" : "illegal macro name for #ifndef"), 1;
  if (toks.size() > 1 && warn_on(pp))
    pp_warning(line, want_defined ? "trailing garbage in #ifdef" : "trailing garbage in #ifndef");
  // guard_directive has just entered IN_GROUP for the outer #ifndef, so its name is stored here. A
  // nested #ifndef finds the name filled and leaves it.
  if (!want_defined && f.guard.state == GuardScan::IN_GROUP && f.guard.name.empty())
    f.guard.name = toks[0].text;
  bool defined = find_macro(pp, toks[0].text) != nullptr;
  if (defined != want_defined) start_skipping(f, false);
  return 0;
}

int do_ifdef(Preprocessor &pp, SourceFile &f, int64_t line) { return ifdef_common(pp, f, line, true); }
int do_ifndef(Preprocessor &pp, SourceFile &f, int64_t line) { return ifdef_common(pp, f, line, false); }

int do_else(Preprocessor &pp, SourceFile &f, int64_t line) {
  trailing(pp, f, line, "trailing garbage in preprocessing directive");
  if (f.cond.if_depth == 0 || else_seen(f)) return pp_error(line, "rogue #else"), 1;
  set_else_seen(f);
  // This handler runs only in compiled text, so the branch before the #else was the chosen one and
  // the rest is skipped as taken.
  start_skipping(f, true);
  return 0;
}

int do_elif(Preprocessor &pp, SourceFile &f, int64_t line) {
  // The condition is not evaluated: the branch before this #elif was compiled, so its value cannot
  // matter.
  drop_line(pp, f);
  if (f.cond.if_depth == 0 || else_seen(f)) return pp_error(line, "rogue #elif"), 1;
  start_skipping(f, true);
  return 0;
}

int do_endif(Preprocessor &pp, SourceFile &f, int64_t line) {
  trailing(pp, f, line, "trailing garbage in preprocessing directive");
  if (f.cond.if_depth == 0) return pp_error(line, "unmatched #endif"), 1;
  // compiling needs no change, since an #endif reached in compiled text closes a level whose
  // surroundings are compiled too.
  f.cond.if_depth--;
  return 0;
}

// Opens a level without evaluating the condition, so that the matching #endif does not close the
// outer conditional.
int skipped_if(Preprocessor &pp, SourceFile &f, int64_t line) {
  if (!open_level(pp, f, line)) return 1;
  drop_line(pp, f);
  return 0;
}

int skipped_else(Preprocessor &pp, SourceFile &f, int64_t line) {
  drop_line(pp, f);
  CondState &c = f.cond;
  // A deeper #else belongs to a conditional that lies wholly inside skipped text and cannot switch
  // compiling back on.
  if (c.if_depth != c.skip_depth) return 0;
  // A second #else is the same fault whether the group before it was taken.
  if (else_seen(f)) return pp_error(line, "rogue #else"), 1;
  if (!c.branch_taken) c.compiling = true;
  set_else_seen(f);
  return 0;
}

int skipped_elif(Preprocessor &pp, SourceFile &f, int64_t line) {
  CondState &c = f.cond;
  if (c.if_depth != c.skip_depth) return drop_line(pp, f), 0;
  if (else_seen(f)) return drop_line(pp, f), pp_error(line, "rogue #elif"), 1;
  if (c.branch_taken) return drop_line(pp, f), 0;
  // Reached only for the conditional that began the skipping, with no branch taken yet. For #if 0,
  // #elif 1, #elif 1 the first #elif resumes compiling here, and the second goes to do_elif, which
  // starts skipping again.
  int r = eval_if(pp, f, line);
  if (r < 0) return 1;
  if (r > 0) {
    c.compiling = true;
    c.branch_taken = true;
  }
  return 0;
}

int skipped_endif(Preprocessor &pp, SourceFile &f, int64_t) {
  drop_line(pp, f);
  CondState &c = f.cond;
  c.if_depth--;
  // Only the #endif of the conditional that began the skipping takes the depth below skip_depth.
  // With skip_depth 2, going from 3 to 2 keeps skipping and going from 2 to 1 resumes.
  if (c.if_depth < c.skip_depth) c.compiling = true;
  return 0;
}

// ---------------------------------------------------------------- #include

void push_file(Preprocessor &pp, std::string content, const std::string &path, FileRecord *rec,
               int dir_index, int64_t line) {
  auto nf = std::make_unique<SourceFile>();
  source_open_text(*nf, std::move(content), pp.flags);
  nf->name = path;
  nf->record = rec;
  nf->dir_index = dir_index;
  // The innermost includer goes in front. This must happen before the push, while current(pp) is
  // still the includer. The frame borrows the name's characters from the includer's SourceFile,
  // which stays at its heap address when pp.files grows.
  pp.includers.insert(pp.includers.begin(), IncludeFrame{current(pp).name.c_str(), (long)line});
  pp.files.push_back(std::move(nf));
  sync_input_pos(pp);
}

bool read_whole_file(const std::string &path, std::string &content) {
  FILE *in = fopen(path.c_str(), "rb");
  if (!in) return false;
  char chunk[8192];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, in)) > 0) content.append(chunk, n);
  // fread returns 0 both at the end and on an error, so ferror has to tell them apart; a
  // directory, for one, can be opened on some systems but not read.
  bool ok = !ferror(in);
  fclose(in);
  return ok;
}

// SKIPPED counts as success for the callers: the file was found, but its guard macro is defined,
// so nothing is pushed.
enum class Found { NO, SKIPPED, OPENED };

struct IncludeRequest {
  std::string name;
  bool quoted;
  int64_t line;
};

Found try_path(Preprocessor &pp, const IncludeRequest &req, const std::string &path, int dir_index) {
  auto it = pp.by_path.find(path);
  FileRecord *rec = it == pp.by_path.end() ? nullptr : it->second.get();
  // The macro must still be defined at this moment; after an #undef the file is read again. A
  // skipped file is neither opened nor passed to add_dependency here.
  if (rec && !rec->guard.empty() && find_macro(pp, rec->guard)) return Found::SKIPPED;
  std::string content;
  if (!read_whole_file(path, content)) return Found::NO;
  if (!rec) {
    auto r = std::make_unique<FileRecord>();
    r->name = req.name;
    r->path = path;
    r->dir_index = dir_index;
    // by_path owns the record and the source file holds a plain pointer to it. The record is made
    // only after a successful read, so a missing path leaves no entry.
    rec = r.get();
    pp.by_path[path] = std::move(r);
  }
  push_file(pp, std::move(content), path, rec, dir_index, req.line);
  add_dependency(path.c_str(), req.quoted);
  return Found::OPENED;
}

// From "src/a.c" the name "b.h" becomes "src/b.h". A current name without a slash, or an absolute
// requested name, leaves the name as written.
std::string beside_current(const SourceFile &f, const std::string &name) {
  size_t slash = f.name.rfind('/');
  if (slash == std::string::npos || name[0] == '/') return name;
  return f.name.substr(0, slash) + "/" + name;
}

Found search_dirs(Preprocessor &pp, const IncludeRequest &req, int first) {
  for (size_t i = first; i < pp.include_dirs.size(); i++) {
    Found r = try_path(pp, req, pp.include_dirs[i] + "/" + req.name, (int)i);
    if (r == Found::NO) continue;
    // Cached only for OPENED, because only then is current(pp) the file just found; after SKIPPED
    // it is still the includer.
    if (r == Found::OPENED) pp.by_name[req.name] = current(pp).record;
    return r;
  }
  return Found::NO;
}

int open_include(Preprocessor &pp, const IncludeRequest &req, bool next) {
  if (pp.files.size() >= MAX_OPEN_FILES) return pp_error(req.line, "too many nested includes"), 1;
  SourceFile &f = current(pp);
  // A file found beside the current one inherits its dir_index, so an #include_next inside it
  // continues from the same place in the directory list.
  if (req.quoted && !next && try_path(pp, req, beside_current(f, req.name), f.dir_index) != Found::NO)
    return 0;
  if (!next) {
    auto it = pp.by_name.find(req.name);
    // A name found earlier through the directory list is tried at that path first, before the list
    // is searched again.
    if (it != pp.by_name.end() && try_path(pp, req, it->second->path, it->second->dir_index) != Found::NO)
      return 0;
  }
  // #include_next starts behind the current file's directory: in a file from directory 1 the
  // search begins at 2.
  if (search_dirs(pp, req, next ? f.dir_index + 1 : 0) != Found::NO) return 0;
  pp_error(req.line, "file '%s' not found", req.name.c_str());
  return 1;
}

// "<...>" or "\"...\"" read as characters.
int read_delimited_name(Preprocessor &pp, SourceFile &f, IncludeRequest &req) {
  int close = lex_get_char(f).c == '<' ? '>' : '"';
  req.quoted = close == '"';
  // Reading characters instead of tokens keeps the name exactly as spelled. The line end is only
  // peeked at, so a missing closing delimiter does not run into the next line.
  for (;;) {
    int c = lex_peek_char(f, 0).c;
    if (c == '\n' || c == EOF) return pp_error(req.line, "invalid '#include'"), 1;
    lex_get_char(f);
    if (c == close) break;
    req.name += (char)c;
  }
  trailing(pp, f, req.line, "trailing garbage in #include");
  return 0;
}

// The name from macro-expanded operands: one string, or tokens from < to >.
int expanded_name(Preprocessor &pp, SourceFile &f, IncludeRequest &req) {
  TokenList toks = expand_list(pp, read_line_tokens(pp, f));
  if (pp.failed) return 1;
  size_t used = 1;
  if (!toks.empty() && toks[0].kind == TK_STRING) {
    const std::string &s = toks[0].text;
    size_t start = s[0] == 'L' ? 2 : 1;
    if (start == 2 && warn_on(pp)) pp_warning(req.line, "wide string for #include");
    // Cuts off the quotes and a leading L: L"a.h" has 6 characters and start 2, which leaves 6 - 2
    // - 1 = 3 characters, a.h.
    req.name = s.substr(start, s.size() - start - 1);
    req.quoted = true;
  } else if (!toks.empty() && toks[0].kind == TK_LT) {
    for (; used < toks.size() && toks[used].kind != TK_GT; used++) {
      // Blanks right after '<' are dropped and any later gap becomes one blank, so < a .h > gives
      // "a .h".
      if (used > 1 && toks[used].space) req.name += ' ';
      req.name += token_text(toks[used]);
    }
    // The loop ran off the list without meeting a '>'.
    if (used == toks.size()) return pp_error(req.line, "macro expansion did not produce a valid filename for #include"), 1;
    used++;
    req.quoted = false;
    if (extra_on(pp)) pp_warning(req.line, "reconstruction of <foo> in #include");
  } else {
    return pp_error(req.line, "macro expansion did not produce a valid filename for #include"), 1;
  }
  if (toks.size() > used && warn_on(pp)) pp_warning(req.line, "trailing garbage in #include");
  return 0;
}

int include_common(Preprocessor &pp, SourceFile &f, int64_t line, bool next) {
  IncludeRequest req{"", false, line};
  skip_blanks(f);
  // The first character decides before anything is lexed, because a delimited name must not be
  // broken into tokens or macro-expanded.
  int c = lex_peek_char(f, 0).c;
  int r = c == '<' || c == '"' ? read_delimited_name(pp, f, req) : expanded_name(pp, f, req);
  if (r) return r;
  return open_include(pp, req, next);
}

int do_include(Preprocessor &pp, SourceFile &f, int64_t line) { return include_common(pp, f, line, false); }
int do_include_next(Preprocessor &pp, SourceFile &f, int64_t line) { return include_common(pp, f, line, true); }

// ---------------------------------------------------------------- other directives

int do_define(Preprocessor &pp, SourceFile &f, int64_t line) { return define_directive(pp, f, line); }
int do_undef(Preprocessor &pp, SourceFile &f, int64_t line) { return undef_directive(pp, f, line); }

int do_pragma_line(Preprocessor &pp, SourceFile &f, int64_t line) {
  skip_blanks(f);
  std::string text = raw_rest(f);
  while (!text.empty() && (is_blank(text.back()) || text.back() == '\r')) text.pop_back();
  if (!(pp.flags & PP_PRAGMAS)) return 0;
  PPToken t;
  t.kind = TK_PRAGMA;
  t.text = std::move(text);
  t.line = line;
  t.space = true;
  pp.pending.push_back(std::move(t));
  return 0;
}

int do_error(Preprocessor &, SourceFile &f, int64_t line) {
  // The format has no blank after the directive name because raw_rest keeps the one from the
  // source.
  pp_error(line, "#error%s", raw_rest(f).c_str());
  return 1;
}

int do_warning(Preprocessor &, SourceFile &f, int64_t line) {
  pp_warning(line, "#warning%s", raw_rest(f).c_str());
  return 0;
}

bool parse_line_number(Preprocessor &pp, const std::string &text, int64_t line, int64_t &value) {
  bool digits_only = text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits_only && warn_on(pp)) pp_warning(line, "non-standard line number in #line");
  value = 0;
  // Stopping after 11 digits keeps the sum far from overflowing 64 bits. Longer texts are refused
  // by their length below, even with leading zeros, while 2147483648 has ten digits and is caught
  // by its value.
  for (size_t i = 0; i < text.size() && isdigit((unsigned char)text[i]) && i < 11; i++)
    value = value * 10 + (text[i] - '0');
  if (text.size() > 10 || value > 2147483647) {
    pp_error(line, "out-of-bound line number for #line");
    return false;
  }
  return true;
}

int do_line(Preprocessor &pp, SourceFile &f, int64_t line) {
  TokenList toks = expand_list(pp, read_line_tokens(pp, f));
  if (pp.failed) return 1;
  if (toks.empty() || toks[0].kind != TK_NUMBER) return pp_error(line, "not a valid number for #line"), 1;
  int64_t value;
  if (!parse_line_number(pp, toks[0].text, line, value)) return 1;
  if (toks.size() > 1) {
    const PPToken &s = toks[1];
    if (s.kind != TK_STRING) return pp_error(line, "not a valid filename for #line"), 1;
    size_t start = s.text[0] == 'L' ? 2 : 1;
    if (start == 2 && warn_on(pp)) pp_warning(line, "wide string for #line");
    f.name = s.text.substr(start, s.text.size() - start - 1);
    // Assigning f.name may move its characters, and input_pos holds a pointer to them.
    sync_input_pos(pp);
  }
  if (toks.size() > 2 && warn_on(pp)) pp_warning(line, "trailing garbage in #line");
  // The directive's own line end was consumed above, so the number is set for the line that
  // follows.
  lex_set_line(f, value);
  return 0;
}

// A '#' that starts no directive: an error under PP_UNKNOWN_ERROR, else the
// '#', the token after it and the rest of the line go on as ordinary tokens.
int rogue(Preprocessor &pp, SourceFile &f, const PPToken &sharp, PPToken next, bool is_name) {
  int64_t line = sharp.line;
  if (pp.flags & PP_UNKNOWN_ERROR) {
    drop_line(pp, f);
    if (!is_name) return pp_error(line, "rogue '#'"), 1;
    // An unknown name costs only its line and input goes on, whereas a '#' followed by something
    // other than a name ends it.
    return pp_warning(line, "unknown cpp directive '#%s'", next.text.c_str()), 0;
  }
  if (extra_on(pp)) pp_warning(line, "rogue '#' dumped");
  // The '#' now counts as ordinary text, so outside the #ifndef group it rules out a guard.
  guard_token(f);
  PPToken s = sharp;
  s.space = true;
  pp.pending.push_back(std::move(s));
  if (next.kind == TK_NEWLINE) {
    f.line_start = true;
    return 0;
  }
  if (next.kind != TK_END_OF_FILE) pp.pending.push_back(std::move(next));
  return 0;
}

using Handler = int (*)(Preprocessor &, SourceFile &, int64_t);

// A handler starts right after the directive name and, unless it fails, has to consume the rest of
// the line; what it left would be read as ordinary tokens.
struct DirectiveEntry {
  const char *name;
  Handler compiled;
  Handler skipped;  // null: the line is dropped in skipped regions
};

const DirectiveEntry directives[] = {
    {"define", do_define, nullptr},     {"undef", do_undef, nullptr},
    {"if", do_if, skipped_if},          {"ifdef", do_ifdef, skipped_if},
    {"ifndef", do_ifndef, skipped_if},  {"else", do_else, skipped_else},
    {"elif", do_elif, skipped_elif},    {"endif", do_endif, skipped_endif},
    {"include", do_include, nullptr},   {"include_next", do_include_next, nullptr},
    {"pragma", do_pragma_line, nullptr}, {"error", do_error, nullptr},
    {"warning", do_warning, nullptr},   {"line", do_line, nullptr},
};

const DirectiveEntry *find_directive(const std::string &name) {
  for (const DirectiveEntry &d : directives)
    if (name == d.name) return &d;
  return nullptr;
}

// After '#' at the beginning of a line: reads the directive name and runs it.
int directive(Preprocessor &pp, SourceFile &f, const PPToken &sharp) {
  PPToken t;
  bool comment = false;
  do {
    lex(f, t);
    comment |= t.kind == TK_COMMENT;
  } while (t.kind == TK_NONE || t.kind == TK_COMMENT);
  bool compiling = f.cond.compiling;
  if (comment && compiling && extra_on(pp)) pp_warning(sharp.line, "comment in the middle of a cpp directive");
  if (t.kind == TK_NEWLINE || t.kind == TK_END_OF_FILE) {
    if (t.kind == TK_NEWLINE) f.line_start = true;
    guard_directive(f, "");
    if (compiling && extra_on(pp)) pp_warning(sharp.line, "null cpp directive");
    return 0;
  }
  const DirectiveEntry *d = t.kind == TK_NAME ? find_directive(t.text) : nullptr;
  // A null or unknown directive is passed as an empty name, which still cancels a guard before or
  // after the group.
  guard_directive(f, d ? d->name : "");
  if (!compiling) {
    if (d && d->skipped) return d->skipped(pp, f, sharp.line);
    drop_line(pp, f);
    return 0;
  }
  bool is_name = t.kind == TK_NAME;
  if (!d) return rogue(pp, f, sharp, std::move(t), is_name);
  return d->compiled(pp, f, sharp.line);
}

// The end of the current file: true when all input has ended.
bool end_file(Preprocessor &pp) {
  SourceFile &f = current(pp);
  if (pp.files.size() == 1) input_pos.at_eof = true;
  // After a lexer error the missing #endif may be a mere consequence, so it is not reported as
  // well.
  if (f.cond.if_depth != 0 && !f.lex_error)
    pp_error(lex_line(f), "unterminated #if construction (depth %ld)", (long)f.cond.if_depth);
  // AFTER means that nothing but blanks and comments followed the group's #endif, so the whole
  // file depends on the one macro.
  if (f.guard.state == GuardScan::AFTER && f.record) f.record->guard = f.guard.name;
  if (pp.files.size() == 1) {
    pp.ended = true;
    input_pos.at_eof = true;
    return true;
  }
  pp.files.pop_back();
  pp.includers.erase(pp.includers.begin());
  // input_pos still points into the file just destroyed, so it is redirected to the includer. The
  // main file is not popped here, so there is always one to point to.
  sync_input_pos(pp);
  return false;
}

void end_all_input(Preprocessor &pp) {
  // Tokens already in pp.pending are still delivered; after them file_token returns TK_END_OF_FILE
  // on every call.
  pp.failed = pp.ended = true;
  input_pos.at_eof = true;
}

}  // namespace

// The tokens of the rest of a directive line (white space recorded in
// `space`); the line end is consumed.
TokenList read_line_tokens(Preprocessor &pp, SourceFile &f) {
  TokenList out;
  bool space = false, comment = false;
  int64_t comment_line = 0;
  f.lenient = !f.cond.compiling;
  for (;;) {
    PPToken t;
    int k = lex(f, t);
    if (k == TK_NEWLINE) {
      f.line_start = true;
      break;
    }
    // A directive on a last line without a newline ends here too; file_token meets the end of the
    // file at its next lex call.
    if (k == TK_END_OF_FILE) break;
    if (k == TK_NONE || k == TK_COMMENT) {
      space = true;
      if (k == TK_COMMENT && !comment) comment_line = t.line;
      comment |= k == TK_COMMENT;
      continue;
    }
    t.space = space;
    space = false;
    out.push_back(std::move(t));
  }
  if (comment && f.cond.compiling && extra_on(pp))
    pp_warning(comment_line, "comment in the middle of a cpp directive");
  return out;
}

void file_token(Preprocessor &pp, PPToken &t) {
  bool space = false;
  for (;;) {
    if (!pp.pending.empty()) {
      t = std::move(pp.pending.front());
      pp.pending.pop_front();
      return;
    }
    if (pp.ended) {
      t = PPToken{};
      t.kind = TK_END_OF_FILE;
      return;
    }
    SourceFile &f = current(pp);
    // Set again on each turn, because a directive may have changed the region or the current file
    // since the last token.
    f.lenient = !f.cond.compiling;
    if (lex_skip_blanks(f)) space = true;  // white space without a token for it
    int k = lex(f, t);
    if (k == TK_NONE || k == TK_COMMENT || k == TK_NEWLINE) {
      if (k == TK_NEWLINE) f.line_start = true;
      space = true;
      continue;
    }
    if (k == TK_END_OF_FILE) {
      // The result is not needed: t already holds the end marker, and pp.ended makes later calls
      // return another.
      end_file(pp);
      return;
    }
    bool at_line_start = f.line_start;
    f.line_start = false;
    if ((k == TK_SHARP || k == TK_DIG_SHARP) && at_line_start) {
      if (directive(pp, f, t) != 0) end_all_input(pp);
      // A directive line separates tokens as white space does.
      space = true;
      continue;
    }
    // Skipped tokens have cleared line_start as well, so a '#' in the middle of a skipped line is
    // not taken for a directive.
    if (!f.cond.compiling) continue;
    guard_token(f);
    t.space = space;
    return;
  }
}

// input_pos borrows pointers into the current file, so this must be called after every push, pop
// or change of name, and pp.files must not be empty.
void sync_input_pos(Preprocessor &pp) {
  file_changes++;
  SourceFile &f = current(pp);
  input_pos.pp_file = f.name.c_str();
  input_pos.line_text = f.line_copy;
  input_pos.line_column = &f.token_column;
  input_pos.includers = &pp.includers;
}

void start_main_file(Preprocessor &pp, FILE *in, const char *name) {
  auto f = std::make_unique<SourceFile>();
  source_open_stream(*f, in, pp.flags);
  f->name = name;
  auto rec = std::make_unique<FileRecord>();
  rec->name = rec->path = name;
  f->record = rec.get();
  pp.by_path[name] = std::move(rec);
  pp.files.push_back(std::move(f));
  sync_input_pos(pp);
}

void close_all_files(Preprocessor &pp) {
  pp.contexts.clear();
  pp.pending.clear();
  // The frames point at names stored in the files, so they go first.
  pp.includers.clear();
  pp.files.clear();
}
