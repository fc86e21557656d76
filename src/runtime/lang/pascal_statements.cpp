/*
 * Translates Pascal statements into JavaScript text by recursive descent over the token stream.
 * Statement looks at the leading token and hands off to a specialised method, which consumes its
 * tokens, emits opening text on its first token's line and emits closing braces on LastLine() or
 * on the closing keyword's line. StatementList handles separated sequences, and Body handles the
 * single statement after then, do, else and the case and on labels. WithStatement and each named
 * on handler push symbol scopes that are popped before they return. TryStatement holds its catch
 * variable on handlers_ while the except part is parsed.
 */
#include "runtime/lang/pascal_translator.h"

namespace leafcast::lang {

void PascalTranslator::StatementList(std::initializer_list<std::u16string_view> ends) {
  // The list also ends at end of input, so a missing terminator leaves the caller's Expect to
  // report it.
  auto at_end = [&] {
    for (auto w : ends)
      if (IsWord(w)) return true;
    return Peek().kind == TokenKind::kEof;
  };
  while (!at_end()) {
    Statement();
    // Semicolons separate rather than terminate: in "a; b; end" the last ";" is consumed, and then
    // at_end stops the loop before "end".
    if (AcceptSym(u";")) continue;
    if (at_end()) break;
    // Two statements with no ";" between them reach this point.
    Expected(u"';'");
  }
}

void PascalTranslator::Body() {
  // An empty branch, as in "if x then else y", emits nothing, so only the surrounding braces
  // appear.
  if (IsSym(u";") || IsWord(u"else") || IsWord(u"end")) return;
  Statement();
}

void PascalTranslator::Statement() {
  // The guard lives for this whole call, so it spans every statement nested below it.
  Nesting nesting(*this);
  const Token& t = Peek();
  if (t.kind == TokenKind::kInclude) {
    Next();
    EmitInclude(t.line, t.text);
    return;
  }
  // An empty statement consumes nothing and leaves ";" or "end" for the caller.
  if (IsSym(u";") || IsWord(u"end")) return;
  if (IsWord(u"begin")) {
    Next();
    Emit(t.line, u"{");
    StatementList({u"end"});
    Emit(ExpectWord(u"end").line, u"}");
  } else if (IsWord(u"if")) {
    IfStatement();
  } else if (IsWord(u"case")) {
    CaseStatement();
  } else if (IsWord(u"for")) {
    ForStatement();
  } else if (IsWord(u"while")) {
    Next();
    Expr cond = Expression();
    ExpectWord(u"do");
    Emit(t.line, u"while (" + cond.js + u") {");
    Body();
    Emit(LastLine(), u"}");
  } else if (IsWord(u"repeat")) {
    Next();
    Emit(t.line, u"do {");
    StatementList({u"until"});
    const Token& until = ExpectWord(u"until");
    Expr cond = Expression();
    // repeat runs until the condition holds, so the condition is negated: "repeat ... until n > 3"
    // ends as "} while (!(n > 3));" when cond.js is "n > 3".
    Emit(until.line, u"} while (!(" + cond.js + u"));");
  } else if (IsWord(u"with")) {
    WithStatement();
  } else if (IsWord(u"try")) {
    TryStatement();
  } else if (IsWord(u"raise")) {
    RaiseStatement();
  } else if (IsWord(u"exit")) {
    ExitStatement();
  } else if (IsWord(u"break") || IsWord(u"continue")) {
    // Pascal keywords ignore case, so "Break" is emitted as "break;".
    Emit(t.line, LowerAscii(Next().text) + u";");
  } else if (IsName()) {
    SimpleStatement();
  } else {
    Fail(t, u"Statement expected");
  }
}

void PascalTranslator::SimpleStatement() {
  // The token is copied so it stays usable after Designator consumes tokens.
  const Token first = Peek();
  bool known_var = false;
  if (const Symbol* s = Lookup(first.text))
    known_var = s->kind == SymbolKind::kVar || s->kind == SymbolKind::kRef;
  Expr target = Designator();
  static const std::u16string_view kCompound[] = {u"+=", u"-=", u"*=", u"/="};
  if (IsSym(u":=")) {
    Next();
    if (!target.assignable) Fail(first, u"Left side cannot be assigned to");
    Expr value = Expression();
    Text v = value.js;
    // Records and arrays are passed through $copy so that an assignment does not leave both sides
    // sharing one value.
    if (Is(target.type, TypeKind::kRecord) || Is(target.type, TypeKind::kArray))
      v = u"$copy(" + v + u")";
    Emit(first.line, Assign(target, v) + u";");
    return;
  }
  for (auto op : kCompound) {
    if (!IsSym(op)) continue;
    Next();
    if (!target.assignable) Fail(first, u"Left side cannot be assigned to");
    Expr value = Expression();
    Emit(first.line, Update(target, [&](TextView cur) {
                       // The first character of the operator is the arithmetic operator, so "x +=
                       // 2" builds "(cur + 2)" from the current value.
                       return u"(" + Text(cur) + u" " + Text(op.substr(0, 1)) + u" " + value.js +
                              u")";
                     }) + u";");
    return;
  }
  // A bare name used as a statement is a call without arguments, as in "Writeln" becoming
  // "Writeln()". A lone variable whose designator is just its own js fails instead.
  if (!target.is_call) {
    if (known_var && target.js == Lookup(first.text)->js) Fail(first, u"Statement expected");
    target.js += u"()";
  }
  Emit(first.line, target.js + u";");
}

void PascalTranslator::IfStatement() {
  const Token& t = Next();
  Expr cond = Expression();
  ExpectWord(u"then");
  Emit(t.line, u"if (" + cond.js + u") {");
  Body();
  // A dangling else goes to the innermost if, because Body returns at else without consuming it.
  if (IsWord(u"else")) {
    Emit(Next().line, u"} else {");
    Body();
  }
  Emit(LastLine(), u"}");
}

void PascalTranslator::CaseStatement() {
  const Token& t = Next();
  Expr selector = Expression();
  ExpectWord(u"of");
  Text tmp = Temp(u"c");
  Emit(t.line, u"{ const " + tmp + u" = " + selector.js + u";");
  bool first = true;
  while (!IsWord(u"else") && !IsWord(u"otherwise") && !IsWord(u"end")) {
    const Token& at = Peek();
    Text cond;
    do {
      Expr lo = Expression();
      if (!cond.empty()) cond += u" || ";
      if (AcceptSym(u"..")) {
        Expr hi = Expression();
        // "1, 3..5:" builds "c == 1 || (c >= 3 && c <= 5)", where c is the temporary.
        cond += u"(" + tmp + u" >= " + lo.js + u" && " + tmp + u" <= " + hi.js + u")";
      } else {
        cond += tmp + u" == " + lo.js;
      }
    } while (AcceptSym(u","));
    ExpectSym(u":");
    Emit(at.line, Text(first ? u"if (" : u"else if (") + cond + u") {");
    first = false;
    Body();
    Emit(LastLine(), u"}");
    // An arm with no ";" after it ends the arm list, so the next word must be else, otherwise or
    // end.
    if (!AcceptSym(u";")) break;
  }
  if (IsWord(u"else") || IsWord(u"otherwise")) {
    // When no arm came before (first is still true), the else part is emitted as a plain block
    // instead of an else.
    Emit(Next().line, first ? u"{" : u"else {");
    StatementList({u"end"});
    Emit(LastLine(), u"}");
  }
  Emit(ExpectWord(u"end").line, u"}");
}

void PascalTranslator::ForStatement() {
  const Token& t = Next();
  const Token& at = Peek();
  Expr var = Designator();
  if (!var.assignable || var.is_call) Fail(at, u"Variable required");
  // "for x in items" assigns each element of $iter(items) to the variable at the top of the loop
  // body.
  if (AcceptWord(u"in")) {
    Expr items = Expression();
    ExpectWord(u"do");
    Text tmp = Temp(u"v");
    Emit(t.line,
         u"for (const " + tmp + u" of $iter(" + items.js + u")) { " + Assign(var, tmp) + u";");
    Body();
    Emit(LastLine(), u"}");
    return;
  }
  ExpectSym(u":=");
  Expr from = Expression();
  bool down = IsWord(u"downto");
  if (!down)
    ExpectWord(u"to");
  else
    Next();
  Expr to = Expression();
  ExpectWord(u"do");
  // The bound is held in a const so it is evaluated only once: "for i := 1 to n" gives "for (const
  // f = n; i <= f; i++)" after i is set to 1, where f is the temporary.
  Text limit = Temp(u"f");
  Text step;
  // Char variables step through $Ord and $Chr rather than ++ or --.
  if (Is(var.type, TypeKind::kChar))
    step = Assign(var, u"$Chr($Ord(" + var.js + u")" + (down ? u" - 1)" : u" + 1)"));
  else
    step = var.js + (down ? u"--" : u"++");
  Emit(t.line, u"{ " + Assign(var, from.js) + u"; for (const " + limit + u" = " + to.js + u"; " +
                   var.js + (down ? u" >= " : u" <= ") + limit + u"; " + step + u") {");
  Body();
  Emit(LastLine(), u"} }");
}

void PascalTranslator::WithStatement() {
  const Token& t = Next();
  Text head = u"{";
  int scopes = 0, js_withs = 0;
  do {
    Expr target = Expression();
    Text tmp = Temp(u"w");
    head += u" const " + tmp + u" = " + target.js + u";";
    // When a target's type lists fields, each field is declared in a new scope as a variable whose
    // js is "tmp.field", so bare field names resolve to the temporary. Targets without known
    // fields fall back to a JavaScript with block.
    if (target.type && !target.type->fields.empty()) {
      PushScope();
      ++scopes;
      for (const auto& f : target.type->fields) {
        // The declared field names take the position of the with token.
        Token name = t;
        name.text = f.name;
        Declare(name, Symbol{SymbolKind::kVar, tmp + u"." + f.name, f.type, nullptr, std::nullopt,
                             nullptr});
      }
    } else {
      head += u" with (" + tmp + u") {";
      ++js_withs;
    }
  } while (AcceptSym(u","));
  ExpectWord(u"do");
  Emit(t.line, head);
  Body();
  // One brace closes each JavaScript with and one closes the outer block, and then every scope
  // pushed above is popped.
  Emit(LastLine(), Text(js_withs, u'}') + u" }");
  while (scopes--) PopScope();
}

void PascalTranslator::TryStatement() {
  const Token& t = Next();
  Emit(t.line, u"try {");
  StatementList({u"except", u"finally"});
  if (IsWord(u"finally")) {
    // The finally form has no catch part and ends at its own end.
    Emit(Next().line, u"} finally {");
    StatementList({u"end"});
    Emit(ExpectWord(u"end").line, u"}");
    return;
  }
  const Token& x = ExpectWord(u"except");
  Text e = Temp(u"e");
  Emit(x.line, u"} " + CatchHead(e));
  handlers_.push_back(e);
  if (IsWord(u"on")) {
    bool first = true;
    while (IsWord(u"on")) {
      const Token& on = Next();
      std::optional<Token> name;
      // A ":" two tokens ahead marks a named handler, "on E: EClass do". The name is read first
      // and then the colon is skipped.
      if (IsSym(u":", 1)) {
        name = ExpectName();
        Next();
      }
      const Token& cls = ExpectName();
      ExpectWord(u"do");
      // Handlers chain as if / else if tests on $isexc, using the class name as a string literal.
      Text open = Text(first ? u"" : u"else ") + u"if ($isexc(" + e + u", " +
                  JsStringLiteral(cls.text) + u")) {";
      first = false;
      PushScope();
      // The handler's name is declared in that handler's own scope with the exception type, and is
      // bound to the caught value.
      if (name) {
        Symbol& s = Declare(*name, Symbol{SymbolKind::kVar, u"", PascalExceptionType(), nullptr,
                                          std::nullopt, nullptr});
        open += u" let " + s.js + u" = " + e + u";";
      }
      Emit(on.line, open);
      Body();
      PopScope();
      Emit(LastLine(), u"}");
      if (!AcceptSym(u";")) break;
    }
    if (IsWord(u"else")) {
      Emit(Next().line, u"else {");
      StatementList({u"end"});
      Emit(LastLine(), u"}");
    } else {
      // Without an else part, an exception that matches no handler is thrown again.
      Emit(LastLine(), u"else { throw " + e + u"; }");
    }
  } else {
    // An except part with no on handlers catches every exception.
    StatementList({u"end"});
  }
  handlers_.pop_back();
  Emit(ExpectWord(u"end").line, u"}");
}

bool PascalTranslator::AtStatementEnd() const {
  return IsSym(u";") || IsWord(u"end") || IsWord(u"else") || IsWord(u"until") ||
         IsWord(u"except") || IsWord(u"finally") || Peek().kind == TokenKind::kEof;
}

void PascalTranslator::RaiseStatement() {
  const Token& t = Next();
  // A raise with nothing after it re-raises.
  if (AtStatementEnd()) {
    Emit(t.line, Rethrow(t, u"Re-raising an exception only allowed in exception handlers"));
    return;
  }
  // "raise EFoo.Create('msg')", where EFoo is not a declared symbol, becomes $raise with the class
  // name and exactly one message argument.
  if (IsName() && IsSym(u".", 1) && IsIdent(2) && LowerAscii(Peek(2).text) == u"create" &&
      !Lookup(Peek().text)) {
    const Token& cls = Next();
    Next();
    Next();
    std::vector<Expr> args = Arguments();
    if (args.size() != 1) Fail(cls, u"Exception message expected");
    Emit(t.line, u"throw $raise(" + JsStringLiteral(cls.text) + u", " + args[0].js + u");");
    return;
  }
  Expr value = Expression();
  Emit(t.line, u"throw $exc(" + value.js + u");");
}

void PascalTranslator::ExitStatement() {
  const Token& t = Next();
  std::optional<Expr> value;
  // "exit()" behaves like a plain exit.
  if (AcceptSym(u"(")) {
    if (!IsSym(u")")) value = Expression();
    ExpectSym(u")");
  }
  bool in_function = InFunction();
  if (value) {
    if (!in_function) Fail(t, u"Too many actual parameters");
    // "exit(v)" stores v in Result and leaves through the $exit label. A procedure has no Result,
    // so a value there fails. Without a value, a function breaks to $exit and a procedure returns.
    Emit(t.line, u"{ Result = " + value->js + u"; break $exit; }");
  } else {
    Emit(t.line, in_function ? u"break $exit;" : u"return;");
  }
}

}  // namespace leafcast::lang
