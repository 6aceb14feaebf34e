// The statement layer: parses C statements and emits their control flow as
// ICs while it parses (there is no statement tree). It keeps the function's
// goto, case and default labels, the break and continue targets, the
// current switch and the loop weight; expressions inside are checked by
// type_expression and lowered by gen_ic.
#include <algorithm>
#include <cstring>
#include <vector>

#include "declaration.h"
#include "ic_internal.h"
#include "machines/jrisc/machine.h"
#include "main.h"
#include "statements.h"
#include "tokens.h"
#include "type_expr.h"

// Turns C statements into branches, labels and tests in a single pass. statement() looks at the
// first token and picks a parser from the keyword table; nested statements come back through
// statement(). `stmt` carries the context between those calls: loops and switches save its
// targets, install their own and restore them, and its label counts tell an outer statement
// whether dead code became reachable inside. suppress_ic works beside it, turning generation off
// for branches that a constant condition rules out. stmt_start_function must run before a
// function's statements and check_labels after them, since a goto may name a later label.
StatementState stmt;

namespace {

// --- Small helpers -------------------------------------------------------------

bool keyword_is(const char *word) { return tk() == TK_NAME && !strcmp(tk_text(), word); }

// Parses a full expression and checks it; none after an error.
ExprNode *checked_expression(const Type *context = nullptr) {
  // A tree that fails the check is freed here, so the caller owns, and must free, only a non-null
  // result.
  ExprNode *e = expression();
  if (!e) return nullptr;
  if (!type_expression(e, context)) {
    free_expression(e);
    return nullptr;
  }
  return e;
}

bool is_scalar_type(const Type *t) {
  return t && (is_arith_code(t->flags) || (t->flags & NQ) == POINTER || (t->flags & NQ) == ENUM);
}

bool is_integer_type(const Type *t) {
  return t && (is_integer_code(t->flags) || (t->flags & NQ) == ENUM);
}

void warn_assignment_in_condition(const ExprNode *e) {
  if (node_kind(e) == ASSIGN) report(164);
}

// A checked condition, or none (reported) when it is missing or not scalar.
ExprNode *condition(int empty_msg, int type_msg) {
  // The closing token is only looked at, not consumed: the caller still expects the parenthesis or
  // semicolon itself, after an error too.
  if (tk() == TK_RPAREN || tk() == TK_SEMICOLON) {
    report(empty_msg);
    return nullptr;
  }
  ExprNode *e = checked_expression();
  if (!e) return nullptr;
  if (!is_scalar_type(e->type)) {
    report(type_msg);
    free_expression(e);
    return nullptr;
  }
  warn_assignment_in_condition(e);
  return e;
}

// `nonzero` is written only when the result is true. Callers preset it, and the loops rely on
// that: with no condition at all it keeps their initial true.
bool constant_value(const ExprNode *e, bool &nonzero) {
  if (!e || !is_constant_node(e)) return false;
  nonzero = !const_is_zero(&e->value, e->type->flags & NU);
  return true;
}

// Lowers a condition: control goes to t when true, f when false. A value
// left by the condition is tested: `branch_if_false` picks BEQ f (else BNE t).
void lower_condition(ExprNode *e, int t, int f, bool branch_if_false) {
  if (!e) return;
  gen_ic(e, t, f);
  // No operand left means gen_ic has already branched to t and f itself. Otherwise one test is
  // added and the other outcome falls through, so the caller must place t right after this code
  // when branch_if_false is set, and f right after it when it is not.
  if (!e->result_operand.flags) return;
  if (branch_if_false)
    gen_test(&e->result_operand, op_type(e->type), BEQ, f);
  else
    gen_test(&e->result_operand, op_type(e->type), BNE, t);
}

// Only the side effects of a constant condition.
void lower_side_effects(ExprNode *e) {
  // Nothing is generated for a constant without side effects; otherwise the value is computed, its
  // temporary released and the result ignored.
  if (!e || !e->sidefx) return;
  gen_ic(e, 0, 0);
  read_discarded_volatile(e);
  free_temp(e->result_operand);
}

// An expression whose value is unused. A cast to void says so on purpose
// (`(void)arg;` for an unused parameter), so it draws no warning.
void lower_for_effect(ExprNode *e) {
  if (!e) return;
  statement_form(e);
  if (!e->sidefx) {
    bool discarded = node_kind(e) == CAST && e->type && (e->type->flags & NQ) == VOID;
    if (!discarded) report(153);
    return;
  }
  gen_ic(e, 0, 0);
  read_discarded_volatile(e);
  free_temp(e->result_operand);
}

// Re-binds the identifiers of a condition lowered a second time.
void rebind_identifiers(ExprNode *e) {
  if (!e) return;
  if (node_kind(e) == IDENTIFIER && e->identifier) {
    // An identifier that the lookup does not find keeps the variable it had.
    if (Var *v = find_var(e->identifier, 0)) e->var = v;
  }
  rebind_identifiers(e->left);
  rebind_identifiers(e->right);
  for (ArgNode *a = e->args; a; a = a->next) rebind_identifiers(a->arg);
}

// Kept in a local of each loop or switch, so nesting needs no separate stack. A switch replaces
// only break_label after saving, which lets `continue` inside it still reach the loop around it.
struct SavedTargets {
  int break_label, continue_label;
};
SavedTargets save_targets() { return {stmt.break_label, stmt.continue_label}; }
void restore_targets(const SavedTargets &s) {
  stmt.break_label = s.break_label;
  stmt.continue_label = s.continue_label;
}

// Scales the weight of code by loop depth: from 1 at the start of a function, two nested loops
// give 1 * 10 * 10 = 100. Each call needs its leave_loop_body, or the code after the loop keeps
// the loop's weight.
void enter_loop_body() { usage_weight *= 10; }
void leave_loop_body() {
  if (usage_weight >= 10) usage_weight /= 10;
}

void expect_semicolon() { expect(TK_SEMICOLON, 54); }

// --- Labels --------------------------------------------------------------------

Label *new_label_record(const char *name, int switch_number) {
  Label *l = static_cast<Label *>(alloc_or_die(sizeof(Label)));
  *l = Label{};
  l->name = add_string(name);
  l->number = new_label();
  l->switch_number = switch_number;
  add_label(l);
  return l;
}

// A label can be reached by a jump even inside a branch that its constant
// condition never enters: the code from it on is generated again.
void label_reached(int number, bool goto_label = false) {
  // Both counts only grow while a function is parsed, so comparing them before and after a
  // statement shows whether it held a label. suppress_ic has to be cleared before gen_label, so
  // that the label itself belongs to the generated code.
  stmt.labels_defined++;
  if (goto_label) stmt.goto_labels_defined++;
  suppress_ic = false;
  gen_label(number);
}

// The statement after a label, unless the block ends.
void labelled_statement() {
  if (tk() != TK_RBRACE) statement();
}

void goto_label_definition(const char *name) {
  if (!*name) report(130);
  Label *l = find_goto_label(name);
  // Flag 1 means defined, 2 means named by a goto, 4 means default. A goto that came first has
  // already made the record, and reusing it gives the definition the number its branches target.
  // On a second definition only the message is issued, and the statement behind it is still
  // parsed.
  if (l && (l->flags & 1)) {
    report(131, name);
  } else {
    if (!l) l = new_label_record(name, 0);
    l->flags |= 1;
    label_reached(l->number, true);
  }
  labelled_statement();
}

void default_statement() {
  if (!accept(TK_COLON)) report(70);
  if (!stmt.current_switch) {
    report(150);
    labelled_statement();
    return;
  }
  Label *l = new_label_record("default", stmt.current_switch);
  // Several defaults in one switch are accepted here; gen_dispatch counts and reports them.
  l->flags = 1 | 4;
  label_reached(l->number);
  labelled_statement();
}

void case_statement() {
  ExprNode *e = conditional_expression();
  if (!accept(TK_COLON)) report(70);
  // type_expression is called directly instead of through checked_expression, so `e` still belongs
  // to this function after a failed check and is freed below on every path.
  bool ok = e && type_expression(e, nullptr);
  if (!stmt.current_switch) {
    report(132);
    ok = false;
  } else if (ok && (!is_constant_node(e) || e->sidefx)) {
    report(133);
    ok = false;
  } else if (ok && !is_integer_type(e->type)) {
    report(134);
    ok = false;
  }
  if (ok) {
    Label *l = new_label_record("", stmt.current_switch);
    l->flags = 1;
    // The record keeps its own value, converted to the switch type, so the expression can be freed
    // and gen_dispatch compares all cases in one type.
    l->case_value = convert_const(e->value, e->type->flags & NU, stmt.switch_type);
    label_reached(l->number);
  }
  if (e) free_expression(e);
  labelled_statement();
}

// --- Jumps ---------------------------------------------------------------------

void goto_statement() {
  if (tk() != TK_NAME) {
    report(144);
  } else if (is_keyword(tk_text())) {
    report(216, tk_text());
    advance();
  } else {
    const char *name = tk_text();
    // For a forward goto the record is created here without flag 1; the definition sets that flag
    // later, or check_labels reports the label as undefined.
    Label *l = find_goto_label(name);
    if (!l) l = new_label_record(name, 0);
    l->flags |= 2;
    gen_branch(BRA, l->number);
    advance();
  }
  expect_semicolon();
}

void break_statement() {
  // Label 0 stands for no target, that is, a break outside any loop or switch.
  if (!stmt.break_label)
    report(146);
  else
    gen_branch(BRA, stmt.break_label);
  expect_semicolon();
}

void continue_statement() {
  if (!stmt.continue_label)
    report(145);
  else
    gen_branch(BRA, stmt.continue_label);
  expect_semicolon();
}

// Is `e` (or an ADD/SUB of a pointer with it) the address of an auto variable?
bool address_of_auto(const ExprNode *e) {
  int k = node_kind(e);
  // Follows pointer arithmetic through its left operand, so `&a + 1` is judged like `&a`. An
  // integer on the left with the pointer on the right is not followed.
  if ((k == ADD || k == SUB) && e->left && e->left->type && (e->left->type->flags & NQ) == POINTER)
    return address_of_auto(e->left);
  if (k != ADDRESS && k != ADDRESS_ARRAY && k != ADDRESS_STRUCT) return false;
  // Steps from a member or first element down to the object that holds it. Any other node ends the
  // walk, so only storage inside the variable itself counts, and a static variable does not.
  const ExprNode *o = e->left;
  while (o && (node_kind(o) == DEREF_STRUCT || node_kind(o) == FIRSTELEMENT)) o = o->left;
  return o && node_kind(o) == IDENTIFIER && o->var &&
         (o->var->storage_class == AUTO || o->var->storage_class == REGISTER);
}

// A function designator (or an array) returned decays to its address.
ExprNode *decayed(ExprNode *e) {
  if (e->type) decay_value(e);
  return e;
}

// Needs a non-null return type, which return_statement checks first. The value leaves in one of
// two ways: stored through the pointer held in hidden_result, or handed over by a SETRETURN that
// names the return register and the size.
void return_value(ExprNode *e) {
  const Type *rt = stmt.return_type;
  if (address_of_auto(e)) report(224);
  if (!check_assignment(rt, e)) return;
  gen_ic(e, 0, 0);
  Operand v = e->result_operand;
  // Only scalars are converted; other values are passed on as they are.
  if (is_scalar_code(rt->flags)) v = convert_value(v, op_type(e->type), op_type(rt));
  if (stmt.hidden_result) {
    Operand z{};
    z.flags = VAROBJ | DREFOBJ;
    z.var = stmt.hidden_result;
    z.dtype = POINTER;
    gen_assign(v, z, rt);
    return;
  }
  IC *ic = new_ic();
  ic->code = SETRETURN;
  ic->optype = is_scalar_code(rt->flags) ? op_type(rt) : rt->flags & NQ;
  // Returning a volatile object reads it: the mark keeps the read.
  if (e->lvalue && e->type && (e->type->flags & VOLATILE)) ic->optype |= VOLATILE;
  ic->q1 = v;
  ic->z.reg = rt->reg ? rt->reg : return_reg(rt);
  ic->q2.value.vmax = type_size(rt);
  add_ic(ic);
}

void return_statement() {
  stmt.has_return = true;
  bool returns_value = stmt.return_type != nullptr;
  if (tk() == TK_SEMICOLON) {
    if (returns_value) report(156);
  } else {
    ExprNode *e = checked_expression(stmt.return_type);
    if (e && !returns_value) {
      // An expression of type void gets a message of its own, apart from a real value returned
      // where none is expected. Either way its side effects are kept.
      report((e->type->flags & NQ) == VOID ? 225 : 155);
      lower_side_effects(e);
    } else if (e) {
      e = decayed(e);
      return_value(e);
    }
    if (e) free_expression(e);
  }
  // Every return, even one with an error, branches to the function's single return label, after
  // the value has been put in place.
  gen_branch(BRA, stmt.return_label);
  expect_semicolon();
}

// --- Selection -----------------------------------------------------------------

void parenthesized_open() { expect(TK_LPAREN, 151); }
void parenthesized_close() { expect(TK_RPAREN, 59); }

// A branch parsed with IC generation suppressed (or as it was) up to a label
// inside it; true when it held a label.
bool statement_suppressed(bool suppress) {
  bool was = suppress_ic;
  // Counting labels detects one at any depth of the statement. In `if (0) { a(); L: b(); }` the
  // call of a is suppressed, L turns generation on, b is generated and the count differs by one.
  // Generation then stays on, even if it was off before the whole statement.
  int labels = stmt.labels_defined;
  if (suppress) suppress_ic = true;
  statement();
  bool reached = stmt.labels_defined != labels;
  // Code after a label falls through to what follows the branch.
  suppress_ic = was && !reached;
  return reached;
}

void if_statement() {
  parenthesized_open();
  ExprNode *e = condition(135, 136);
  parenthesized_close();
  int t = new_label(), f = new_label();
  bool nonzero = false;
  bool constant = constant_value(e, nonzero);
  if (constant) {
    lower_side_effects(e);
    // Has to be emitted before suppression starts. The branch is needed although the body is
    // dropped, because a label inside can bring part of that body back.
    if (!nonzero) gen_branch(BRA, f);
    statement_suppressed(!nonzero);
    if (!nonzero) gen_label(f);
    if (keyword_is("else")) {
      advance();
      int end = new_label();
      // Skips the else part, which may likewise hold a label and so produce code.
      if (nonzero) gen_branch(BRA, end);
      statement_suppressed(nonzero);
      if (nonzero) gen_label(end);
    }
  } else {
    if (e) {
      // If gen_ic leaves a value, BEQ goes to f and a true condition falls into the body, so t is
      // not placed. If gen_ic has branched itself, t must be placed right here.
      gen_ic(e, t, f);
      if (e->result_operand.flags)
        gen_test(&e->result_operand, op_type(e->type), BEQ, f);
      else
        gen_label(t);
    }
    statement();
    if (keyword_is("else")) {
      advance();
      int end = new_label();
      gen_branch(BRA, end);
      gen_label(f);
      statement();
      gen_label(end);
    } else {
      gen_label(f);
    }
  }
  if (e) free_expression(e);
}

struct CaseEntry {
  const Label *label;
  // Orders the cases with one unsigned comparison. For a signed type the top bit is flipped: -1
  // becomes 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000, so -1 sorts before 0.
  uint64_t key;
};

void gen_dispatch(const Operand &value, int type, int exit_label) {
  std::vector<CaseEntry> cases;
  const Label *deflt = nullptr;
  int defaults = 0;
  bool u = type & UNSIGNED;
  for (const Label *l : switch_labels(stmt.current_switch)) {
    if (l->flags & 4) {
      deflt = l;
      defaults++;
      continue;
    }
    int64_t v = const_int_bits(&l->case_value, type);
    cases.push_back({l, u ? (uint64_t)v : (uint64_t)v ^ (uint64_t{1} << 63)});
  }
  if (defaults > 1) report(139);
  std::stable_sort(cases.begin(), cases.end(),
                   [](const CaseEntry &a, const CaseEntry &b) { return a.key < b.key; });
  bool duplicate = false;
  // The value is compared once per distinct case, so its temporary must survive the whole chain;
  // it is unpinned and freed only after the last comparison.
  pin_temp(value);
  for (size_t i = 0; i < cases.size(); i++) {
    // Sorting puts equal keys side by side. For cases 5, 1, 5 the chain tests 1, then the first 5,
    // skips the other and reports the duplicate once after the loop.
    if (i > 0 && cases[i].key == cases[i - 1].key) {
      duplicate = true;
      continue;
    }
    Operand c{};
    c.flags = CONSTOBJ;
    c.value = cases[i].label->case_value;
    gen_simple(COMPARE, type, &value, &c, nullptr);
    gen_branch(BEQ, cases[i].label->number);
  }
  if (duplicate) report(201);
  unpin_temp(value);
  free_temp(value);
  // Reached when no comparison matched: goes to the default label, or past the switch when there
  // is none.
  gen_branch(BRA, deflt ? deflt->number : exit_label);
}

// The switch value in a temporary of the switch type.
Operand switch_value(ExprNode *e, int &type) {
  gen_ic(e, 0, 0);
  type = op_type(e->type) & NU;
  int c = type & NQ;
  // A char or short is compared in its own width only where the machine allows it; otherwise the
  // switch type is the promoted one, and the case values are converted to that as well.
  if ((c == CHAR || c == SHORT) && !narrow_operation(COMPARE, type)) type = promote(type) & NU;
  Operand v = convert_value(e->result_operand, op_type(e->type), type);
  // gen_dispatch pins and frees this operand, so anything that is not already a plain temporary
  // register is copied into one.
  if (is_temp_reg(v) && !(v.flags & DREFOBJ)) return v;
  Operand t = new_temp(type);
  gen_assign(v, t, type);
  return t;
}

void switch_statement() {
  bool was_suppressed = suppress_ic;
  int goto_labels = stmt.goto_labels_defined;
  // Generation is turned on even in unreachable code; the old state returns at the end unless a
  // goto label was defined inside.
  suppress_ic = false;
  parenthesized_open();
  ExprNode *e = tk() == TK_RPAREN ? nullptr : checked_expression();
  if (!e && tk() == TK_RPAREN) report(137);
  if (e && !is_integer_type(e->type)) {
    report(138);
    free_expression(e);
    e = nullptr;
  }
  if (e) warn_assignment_in_condition(e);
  parenthesized_close();
  // Stays INT after a bad switch expression, so the case labels still have a type to convert to.
  int type = INT;
  Operand value{};
  if (e) value = switch_value(e, type);
  SavedTargets targets = save_targets();
  int saved_switch = stmt.current_switch, saved_type = stmt.switch_type;
  int exit_label = new_label();
  stmt.break_label = exit_label;
  // A fresh number for each switch keeps the labels of a nested switch out of the outer one's
  // dispatch.
  stmt.current_switch = ++stmt.switch_count;
  stmt.switch_type = type;
  // The comparisons belong before the body, but the cases are known only once the body is parsed.
  // So the ICs up to here are set aside, the body is collected in an empty list, and the dispatch
  // is appended to the old list before the body is joined behind it.
  park_ic_list(first_ic, last_ic);
  first_ic = last_ic = nullptr;
  statement();
  // Must be taken before unparking, which overwrites both list ends.
  IC *body_first = first_ic, *body_last = last_ic;
  unpark_ic_list(first_ic, last_ic);
  if (e) gen_dispatch(value, type, exit_label);
  if (body_first) {
    body_first->prev = last_ic;
    if (last_ic)
      last_ic->next = body_first;
    else
      first_ic = body_first;
    last_ic = body_last;
  }
  gen_label(exit_label);
  restore_targets(targets);
  stmt.current_switch = saved_switch;
  stmt.switch_type = saved_type;
  if (e) free_expression(e);
  // A switch in unreachable code is reached through a goto label inside.
  suppress_ic = was_suppressed && stmt.goto_labels_defined == goto_labels;
}

// --- Loops ---------------------------------------------------------------------

// ICs emitted after a loop body carry the position of the loop head.
struct HeadPosition {
  long line;
  const char *file;
};
HeadPosition head_position() { return {input_pos.token_line, input_pos.parse_file}; }
// Acts for the scope it is declared in: the destructor puts the current position back, so parsing
// goes on with the right line.
struct PositionOverride {
  HeadPosition saved;
  explicit PositionOverride(const HeadPosition &p) : saved(head_position()) {
    input_pos.token_line = p.line;
    input_pos.parse_file = p.file;
  }
  ~PositionOverride() {
    input_pos.token_line = saved.line;
    input_pos.parse_file = saved.file;
  }
};

// The way into a while or for loop: around a body that a constant false
// condition eliminates, or, for a condition that is not constant, to the test
// at the bottom (optimizing: through a first test at the top).
void enter_loop(ExprNode *cond, bool constant, bool eliminated, int test, int exit) {
  if (eliminated) {
    report(152);
    gen_branch(BRA, exit);
    return;
  }
  if (constant) return;
  // Without optimization the loop starts with a jump to the bottom test. With it, the condition is
  // lowered twice: once here, falling into `top` when true, and once at the bottom by the caller,
  // which is why its identifiers are bound again.
  if (!(opt_bits & 2)) {
    gen_branch(BRA, test, LOOPMARK);
    return;
  }
  int top = new_label();
  lower_condition(cond, top, exit, true);
  gen_label(top);
  rebind_identifiers(cond);
}

void while_statement() {
  HeadPosition head = head_position();
  parenthesized_open();
  ExprNode *e = condition(141, 140);
  int h = new_label(), c = new_label(), x = new_label();
  bool nonzero = true;
  // A missing condition (reported) loops like a true one.
  bool constant = !e || constant_value(e, nonzero);
  bool sidefx = e && e->sidefx;
  SavedTargets targets = save_targets();
  stmt.break_label = x;
  bool eliminated = constant && !nonzero;
  // Label c is placed below only when there is a test or side effect to run there. Otherwise
  // continue goes straight to the head of an endless loop, or to the exit when the condition is
  // false.
  stmt.continue_label = constant && !sidefx ? (nonzero ? h : x) : c;
  enter_loop(e, constant, eliminated, c, x);
  gen_label(h, LOOPMARK);
  enter_loop_body();
  parenthesized_close();
  bool reached = statement_suppressed(eliminated);
  {
    PositionOverride at_head(head);
    if (!constant || sidefx) gen_label(c);
    if (!constant)
      lower_condition(e, h, x, false);
    else if (nonzero) {
      lower_side_effects(e);
      gen_branch(BRA, h);
    } else if (reached) {
      // The body was entered through a label inside it; the condition is false, so control runs on
      // into the exit.
      lower_side_effects(e);
    }
    gen_label(x);
  }
  leave_loop_body();
  restore_targets(targets);
  if (e) free_expression(e);
}

void do_statement() {
  HeadPosition head = head_position();
  int h = new_label(), x = new_label();
  int c = new_label();
  SavedTargets targets = save_targets();
  stmt.break_label = x;
  stmt.continue_label = c;
  enter_loop_body();
  gen_label(h);
  statement();
  gen_label(c);
  ExprNode *e = nullptr;
  if (keyword_is("while")) {
    advance();
    parenthesized_open();
    e = condition(141, 143);
    parenthesized_close();
  } else {
    // Without a condition no branch back is generated, and the body runs once.
    report(154);
  }
  {
    PositionOverride at_head(head);
    bool nonzero = false;
    if (constant_value(e, nonzero)) {
      lower_side_effects(e);
      if (nonzero) gen_branch(BRA, h);
    } else if (e) {
      lower_condition(e, h, x, false);
    }
    gen_label(x);
  }
  leave_loop_body();
  restore_targets(targets);
  if (e) free_expression(e);
  expect_semicolon();
}

void for_initialization(bool &opened_level) {
  if (c99 && is_declaration_start(false)) {
    enter_block();
    // Tells for_statement to close the scope, which has to last over the condition, the increment
    // and the body.
    opened_level = true;
    in_for_header = true;
    var_declaration();
    in_for_header = false;
    return;
  }
  if (tk() != TK_SEMICOLON) {
    ExprNode *e = checked_expression();
    lower_for_effect(e);
    if (e) free_expression(e);
  }
  expect_semicolon();
}

void for_statement() {
  HeadPosition head = head_position();
  parenthesized_open();
  bool opened_level = false;
  for_initialization(opened_level);
  ExprNode *cond = nullptr;
  if (tk() != TK_SEMICOLON) cond = condition(141, 142);
  expect_semicolon();
  ExprNode *inc = nullptr;
  // Parsed here but lowered only after the body, so the tree is kept until the end.
  if (tk() != TK_RPAREN) inc = checked_expression();
  parenthesized_close();
  int h = new_label(), t = new_label(), x = new_label(), n = new_label();
  bool nonzero = true;
  bool constant = !cond || constant_value(cond, nonzero);
  SavedTargets targets = save_targets();
  stmt.break_label = x;
  stmt.continue_label = n;
  bool eliminated = constant && !nonzero;
  // Unoptimized, `for (i = 0; i < 3; i++)` becomes: jump to t; h, body; n, i++; t, test and branch
  // to h; x. The test runs 4 times and the body 3. continue goes to n, so it does not skip the
  // increment.
  enter_loop(cond, constant, eliminated, t, x);
  if (!eliminated) gen_label(h, LOOPMARK);
  enter_loop_body();
  bool reached = statement_suppressed(eliminated);
  {
    PositionOverride at_head(head);
    bool was = suppress_ic;
    // Nothing can reach the increment of an eliminated body without a label, so it is only
    // checked, not generated. The earlier state is restored before the exit label.
    if (eliminated && !reached) suppress_ic = true;
    gen_label(n);
    lower_for_effect(inc);
    if (!constant) {
      gen_label(t);
      lower_condition(cond, h, x, false);
    } else if (nonzero) {
      if (cond && cond->sidefx) {
        gen_label(t);
        lower_side_effects(cond);
      }
      gen_branch(BRA, h);
    } else if (reached) {
      lower_side_effects(cond);
    }
    suppress_ic = was;
    gen_label(x);
  }
  leave_loop_body();
  restore_targets(targets);
  if (cond) free_expression(cond);
  if (inc) free_expression(inc);
  if (opened_level) leave_block();
}

// --- Expression statements and blocks ------------------------------------------

void expression_statement() {
  if (accept(TK_SEMICOLON)) return;
  ExprNode *e = expression();
  if (e && type_expression(e, nullptr)) lower_for_effect(e);
  if (e) free_expression(e);
  expect_semicolon();
}

void block() {
  enter_block();
  compound_statement();
  leave_block();
}

struct Keyword {
  const char *word;
  void (*parse)();
};
// Each parser is called with its keyword already consumed. `else` has no entry because
// if_statement takes it itself.
const Keyword keywords[] = {
    {"if", if_statement},         {"switch", switch_statement}, {"for", for_statement},
    {"while", while_statement},   {"do", do_statement},         {"goto", goto_statement},
    {"continue", continue_statement}, {"break", break_statement}, {"return", return_statement},
    {"case", case_statement},     {"default", default_statement},
};

}  // namespace

void statement() {
  if (at_end()) {
    report(56);
    return;
  }
  if (tk() == TK_LBRACE) {
    block();
    return;
  }
  if (tk() != TK_NAME) {
    expression_statement();
    return;
  }
  // Built on the first call; the position it finds is used directly as an index into `keywords`.
  static const WordIndex keyword_index(keywords, [](const Keyword &k) { return k.word; });
  int k = keyword_index.find(tk_text());
  if (k >= 0) {
    advance();
    keywords[k].parse();
    return;
  }
  // One token of lookahead tells a label from an expression that starts with a name. The name is
  // stored before advancing, since the current token then changes.
  if (peek_next_kind() == TK_COLON && !is_keyword(tk_text())) {
    const char *name = add_string(tk_text());
    advance();
    advance();
    goto_label_definition(name);
    return;
  }
  expression_statement();
}

// Opens no scope of its own; block() does that around it for nested blocks.
void compound_statement() {
  if (!accept(TK_LBRACE)) {
    report(157);
    return;
  }
  block_items();
  if (!accept(TK_RBRACE)) report(56);
}

void block_items() {
  bool declarations_allowed = true;
  while (!at_end() && tk() != TK_RBRACE) {
    bool is_decl = is_declaration_start(false);
    // Before C99, declarations count only ahead of the first statement; a later one goes to
    // statement() instead.
    if (is_decl && (declarations_allowed || c99)) {
      var_declaration();
      continue;
    }
    declarations_allowed = false;
    long before = token_count;
    const char *text = token.text;
    statement();
    // If statement() consumed nothing, for instance at a token it cannot use, one token is
    // skipped; without this the loop would not end.
    if (!at_end() && token_count == before && token.text == text) advance();
  }
}

void check_labels() {
  // Runs once the whole body is parsed, when forward gotos have met their labels. Case and default
  // labels are exempt from the unused check, as no goto names them.
  for (Label *l = first_label; l; l = l->next) {
    if (!(l->flags & 1))
      report(147, l->name);
    else if (l->switch_number == 0 && !(l->flags & 2))
      report(148, l->name);
  }
  free_labels();
}

// A null return_type means the function returns no value. The reset also clears the label counts
// and switch numbers left by the function before.
void stmt_start_function(const Type *return_type, Var *hidden_result, int return_label) {
  stmt = StatementState{};
  stmt.return_type = return_type;
  stmt.hidden_result = hidden_result;
  stmt.return_label = return_label;
  usage_weight = 1;
}
