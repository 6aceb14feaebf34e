// The preprocessor's public entry points: per-unit start and end, the -D/-I
// arguments, and next_token, which takes expanded tokens, drops white space
// and internal markers and hands digraphs on as their equivalents.
#include <cstring>

#include "preprocessor/pp_state.h"

namespace {

// The translation unit being preprocessed; none before the first start.
std::unique_ptr<Preprocessor> unit;

// Kept after the unit ends, for messages given while the run finishes.
std::string last_file_name;
char last_line_text[SourceFile::LINE_COPY];
// pp_end_file points input_pos at this variable itself, so it has to outlive the unit.
int last_token_column;

// Indexed by TokenKind, so the order must follow the enum: "/" stands at TK_SLASH (10), "##" at 58
// and "%:%:" at 66, the last entry. TK_MACRO_ARG (69) lies beyond it and gets the empty string
// from token_spelling.
const char *const spellings[] = {
    " ", "\n", " ", "0000", "name", "bunch", "pragma", "context", "\"dummy string\"", "'dummy char'",
    "/", "/=", "-", "--", "-=", "->", "+", "++", "+=", "<", "<=", "<<", "<<=", ">", ">=", ">>", ">>=",
    "=", "==", "~", "!=", "&", "&&", "&=", "|", "||", "|=", "%", "%=", "*", "*=", "^", "^=", "!",
    "~=", "{", "}", "[", "]", "(", ")", ",", "?", ";", ":", ".", "...", "#", "##", " ", "ouch",
    "<:", ":>", "<%", "%>", "%:", "%:%:",
};

int digraph_equivalent(int kind) {
  switch (kind) {
    case TK_DIG_LBRACKET: return TK_LBRACKET;
    case TK_DIG_RBRACKET: return TK_RBRACKET;
    case TK_DIG_LBRACE: return TK_LBRACE;
    case TK_DIG_RBRACE: return TK_RBRACE;
    case TK_DIG_SHARP: return TK_SHARP;
    case TK_DIG_DSHARP: return TK_DSHARP;
  }
  return kind;
}

bool delivered(const Preprocessor &pp, int kind) {
  switch (kind) {
    case TK_NONE:
    case TK_COMMENT:
    case TK_OPT_NONE:
    case TK_END_OF_LIST:
    case TK_PLACEMARKER: return false;
    case TK_NEWLINE: return pp.flags & PP_NEWLINES;
  }
  return true;
}

}  // namespace

const char *token_spelling(int kind) {
  if (kind < 0 || kind >= (int)(sizeof spellings / sizeof *spellings)) return "";
  return spellings[kind];
}

void pp_init() {
  unit.reset();
  file_changes++;
}

void pp_start_file(FILE *in, const char *name, unsigned long flags) {
  // A new unit drops the macros and include directories of the one before, so -D and -I arguments
  // count only when applied after this call.
  unit = std::make_unique<Preprocessor>();
  unit->flags = flags;
  input_pos.at_eof = false;
  start_main_file(*unit, in, name);
  macros_reset(*unit);
}

void define_option(const char *text) {
  if (!unit) return;
  Preprocessor &pp = *unit;
  const char *eq = strchr(text, '=');
  std::string name = eq ? std::string(text, eq - text) : std::string(text);
  if (name.empty()) return pp_error(-1, "void macro name");
  // The split is at the first '=': "A=b=c" becomes the definition text "A b=c".
  if (eq) return define_text(pp, name + " " + (eq + 1) + "\n");
  Macro *m = find_macro(pp, name);
  if (!m) return define_text(pp, name + " 1\n");
  // Repeating a bare -Dname passes silently while the macro is still a plain 1; another existing
  // definition is reported and stays.
  bool is_one = m->nparams < 0 && m->special == Special::NONE && m->body.size() == 1 &&
                m->body[0].kind == TK_NUMBER && m->body[0].text == "1";
  if (!is_one) pp_error(-1, "macro %s already defined", name.c_str());
}

void add_include_dir(const char *dir) {
  if (unit) unit->include_dirs.push_back(dir);
}

void pp_apply_option(const char *arg) {
  if (arg[0] != '-') return;
  if (arg[1] == 'D') define_option(arg + 2);
  if (arg[1] == 'I') add_include_dir(arg + 2);
}

int next_token(Token *tok) {
  if (!unit) return 1;
  Preprocessor &pp = *unit;
  PPToken &t = pp.current;
  for (;;) {
    expand_next(pp, t);
    // An end-of-file token ends the input only once pp.ended or pp.failed is set; until then the
    // loop asks for the next token.
    if (t.kind == TK_END_OF_FILE) {
      if (pp.ended || pp.failed) return 1;
      continue;
    }
    if (delivered(pp, t.kind)) break;
  }
  tok->kind = digraph_equivalent(t.kind);
  tok->line = t.line;
  tok->text = token_has_text(t.kind) ? t.text.c_str() : nullptr;
  return 0;
}

unsigned long file_changes = 0;

unsigned long pp_file_changes() { return file_changes; }

const char *pp_file_name() {
  // The last record is the file entered last. Without a unit the name saved by pp_end_file is
  // given, which is empty until a unit has ended.
  if (unit && !unit->files.empty()) return unit->files.back()->name.c_str();
  return last_file_name.c_str();
}

void pp_end_file() {
  if (!unit) return;
  file_changes++;
  // These copies must be made before close_all_files and the reset, since the file records belong
  // to the unit. With no file open, the earlier copies stay.
  if (!unit->files.empty()) {
    last_file_name = unit->files.back()->name;
    memcpy(last_line_text, unit->files.back()->line_copy, sizeof last_line_text);
    last_token_column = unit->files.back()->token_column;
  }
  // Taken only after the assignment above, which may move the characters to a new buffer.
  input_pos.pp_file = last_file_name.c_str();
  input_pos.line_text = last_line_text;
  input_pos.line_column = &last_token_column;
  input_pos.includers = nullptr;
  close_all_files(*unit);
  unit.reset();
}
