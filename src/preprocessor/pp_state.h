// Records shared by the preprocessor's stages: the token as it travels
// through expansion, macros, one open source file (the lexer state saved on
// the include stack), the expansion contexts and the per-unit record that
// holds them all. Only the preprocessor's own files include this header.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "main.h"
#include "preprocessor/preprocessor.h"

// Kinds that never leave the preprocessor.
enum : int {
  TK_END_OF_FILE = 70,   // one file ended (or all input, see Preprocessor::ended)
  TK_END_OF_LIST = 71,   // end of a bounded token list (argument, directive)
  TK_PLACEMARKER = 72,   // empty operand of ##
};

// A token inside the preprocessor. `space` records white space before it,
// which matters for stringizing and for "(" directly after a macro name.
struct PPToken {
  int kind = TK_NONE;
  bool space = false;
  bool noexpand = false;  // painted: a macro name that is never expanded again
  int arg = 0;            // parameter index of a TK_MACRO_ARG
  int64_t line = 0;
  std::string text;
};
using TokenList = std::vector<PPToken>;

enum class Special { NONE, LINE, FILE, DATE, AMIGADATE, TIME, STDC, PRAGMA, DEFINED };

struct Macro {
  std::string name;
  int nparams = -1;  // -1 object-like
  std::vector<std::string> params;
  int variadic = 0;  // the last parameter is __VA_ARGS__
  TokenList body;    // replacement list; parameters as TK_MACRO_ARG
  Special special = Special::NONE;
  bool disabled = false;  // its expansion is being rescanned
  std::unique_ptr<Macro> next;  // hash chain
};

// Conditional-inclusion state of one file.
struct CondState {
  int if_depth = 0;
  uint64_t else_seen = 0;  // bit n: the conditional at depth n had its #else
  bool compiling = true;
  int skip_depth = 0;
  bool branch_taken = false;
};

// Once-only record of a file, keyed by path.
struct FileRecord {
  std::string name, path;
  int dir_index = -1;
  std::string guard;  // empty until a guard is detected
};

// Detection of a file whose content is one #ifndef NAME ... #endif group.
struct GuardScan {
  enum State { START, IN_GROUP, AFTER, NONE } state = START;
  std::string name;
};

// A logical character (after line ends, trigraphs and splices) and its line.
struct LChar {
  int c;
  int64_t line;
};

// One source being read: a file (streamed or held in memory) or a text.
struct SourceFile {
  FILE *stream = nullptr;  // streamed through `buf` when set
  std::string buf;
  size_t fill = 0, pos = 0;
  int raw_ahead[3];         // physical characters read ahead (CR LF folded)
  int nraw = 0;
  LChar ahead[4];           // logical characters read ahead
  int nahead = 0;
  int64_t phys_line = 1;    // line of the next physical character
  unsigned long flags = 0;
  bool line_start = true;   // a '#' here starts a directive
  bool lenient = false;     // skipped region: unfinished strings are quiet
  bool quiet = false;       // no messages at all (re-lexing pasted text)
  bool lex_error = false;   // a lexical error ended this source
  long trigraphs = 0;
  CondState cond;
  GuardScan guard;
  FileRecord *record = nullptr;
  std::string name;         // name in messages and __FILE__
  int dir_index = -1;       // search directory the file was found in
  // The whole current physical line for messages (up to LINE_COPY - 1
  // characters), the characters of it read so far and the column where the
  // last token started.
  static constexpr int LINE_COPY = 4096;
  char line_copy[LINE_COPY] = {0};
  int line_len = 0;
  int token_column = 0;
  bool line_closed = true;
};

// A list of tokens being read before the input: a macro's replacement
// (`macro` is disabled meanwhile), pushed-back tokens, or a bounded list
// (`boundary`: reading stops at its end with TK_END_OF_LIST).
struct Context {
  TokenList toks;
  size_t pos = 0;
  Macro *macro = nullptr;
  bool boundary = false;
};

constexpr int MACRO_BUCKETS = 16384;
constexpr int MAX_OPEN_FILES = 1024;
constexpr int MAX_IF_DEPTH = 63;

struct Preprocessor {
  unsigned long flags = 0;
  std::vector<std::unique_ptr<Macro>> macros{MACRO_BUCKETS};
  // Bit (length % 32) of entry [first character] is set for every name ever
  // defined in the unit: most names are refused here without hashing.
  uint32_t macro_filter[256] = {};
  std::vector<std::unique_ptr<SourceFile>> files;  // include stack, back() current
  std::vector<IncludeFrame> includers;             // innermost first
  std::vector<std::string> include_dirs;
  std::unordered_map<std::string, std::unique_ptr<FileRecord>> by_path;
  std::unordered_map<std::string, FileRecord *> by_name;
  std::vector<Context> contexts;
  std::deque<PPToken> pending;  // tokens made by directives (#pragma, rogue '#')
  std::string date, time, amigadate;
  bool in_if = false;   // expanding a #if line: `defined` is an operator
  bool failed = false;  // an error ended the input
  bool ended = false;   // all input has been read
  int expand_depth = 0;  // nesting of argument pre-expansion
  PPToken current;      // the token last handed out by next_token
};

// Message texts the preprocessor reports by text.
namespace ppmsg {
inline const char *const TRIGRAPH = "trigraph ??%c encountered";
inline const char *const TRUNCATED_TOKEN = "truncated token";
inline const char *const UNFINISHED_STRING = "unfinished string at end of line";
inline const char *const ILLEGAL_CHAR = "illegal character '%c'";
inline const char *const TRUNCATED_COMMENT = "truncated comment";
inline const char *const UNTERMINATED_LINE_COMMENT = "unterminated // comment";
inline const char *const MALFORMED_UCN = "malformed identifier with UCN: '%s'";
}  // namespace ppmsg

// lexer.cpp
void source_open_text(SourceFile &f, std::string text, unsigned long flags);
void source_open_stream(SourceFile &f, FILE *in, unsigned long flags);
int lex(SourceFile &f, PPToken &t);
// Passes over the blanks at the read position that need no character-layer
// work; true when there were any. lex would have given them as one TK_NONE.
bool lex_skip_blanks(SourceFile &f);
LChar lex_peek_char(SourceFile &f, int k);
LChar lex_get_char(SourceFile &f);
void lex_set_line(SourceFile &f, int64_t line);
int64_t lex_line(SourceFile &f);
std::string token_text(const PPToken &t);
bool relex_single(const std::string &text, unsigned long flags, PPToken &out);

// macros.cpp
void macros_reset(Preprocessor &pp);
Macro *find_macro(Preprocessor &pp, const std::string &name);
int define_directive(Preprocessor &pp, SourceFile &f, int64_t line);
int undef_directive(Preprocessor &pp, SourceFile &f, int64_t line);
void define_text(Preprocessor &pp, const std::string &text);
void read_token(Preprocessor &pp, PPToken &t);
void unread_token(Preprocessor &pp, PPToken t);
void expand_next(Preprocessor &pp, PPToken &t);
TokenList expand_list(Preprocessor &pp, TokenList toks);

// directives.cpp
void file_token(Preprocessor &pp, PPToken &t);
TokenList read_line_tokens(Preprocessor &pp, SourceFile &f);
void start_main_file(Preprocessor &pp, FILE *in, const char *name);
void close_all_files(Preprocessor &pp);
void sync_input_pos(Preprocessor &pp);

// preprocessor.cpp: the count behind pp_file_changes
extern unsigned long file_changes;

// eval_if.cpp
int eval_if(Preprocessor &pp, SourceFile &f, int64_t line);
int eval_tokens(const TokenList &toks, int64_t line);
