/*
 * Translates the BASIC (VB-style) dialect into JavaScript text through a recursive-descent parser
 * built on the shared Translator base, which supplies tokens, scopes, symbols and line-tagged
 * emission. Parse first scans the tokens once to declare subs, functions and file-level variables,
 * so they can be used above their declaration, and then walks the statements with Block.
 * Expressions are parsed by precedence from Xor down to Primary. The static type of each Expr
 * decides whether a plain JS operator or a runtime helper such as $cat, $band or $CInt is emitted.
 * The loops_ and routines_ stacks track the enclosing loops and routine for Exit, Continue and
 * Return.
 */
#include <functional>
#include <set>

#include "runtime/lang/standard_front_ends.h"
#include "runtime/lang/translator.h"

namespace leafcast::lang {
namespace {

// Every word is stored in lower case because IsReserved looks words up after LowerAscii, so "Dim",
// "DIM" and "dim" are all reserved.
const std::set<Text>& Reserved() {
  static const std::set<Text> words = {
      u"and",     u"andalso", u"as",    u"byref",    u"byval",   u"call",   u"case",
      u"catch",   u"const",   u"dim",   u"do",       u"each",    u"else",   u"elseif",
      u"empty",   u"end",     u"exit",  u"false",    u"finally", u"for",    u"function",
      u"if",      u"in",      u"is",    u"loop",     u"mod",     u"new",    u"next",
      u"not",     u"nothing", u"null",  u"optional", u"or",      u"orelse", u"preserve",
      u"private", u"public",  u"redim", u"return",   u"select",  u"set",    u"static",
      u"step",    u"sub",     u"then",  u"throw",    u"to",      u"true",   u"try",
      u"until",   u"wend",    u"while", u"xor",      u"option"};
  return words;
}

// Maps a lower-cased type name to its kind, for example "long" to kInt and "date" to kFloat. Any
// unlisted name, such as a host class name, becomes kObject.
TypeRef BasicType(TextView lower) {
  static const std::map<Text, TypeKind> types = {
      {u"integer", TypeKind::kInt},    {u"long", TypeKind::kInt},
      {u"short", TypeKind::kInt},      {u"byte", TypeKind::kInt},
      {u"single", TypeKind::kFloat},   {u"double", TypeKind::kFloat},
      {u"currency", TypeKind::kFloat}, {u"decimal", TypeKind::kFloat},
      {u"date", TypeKind::kFloat},     {u"string", TypeKind::kString},
      {u"boolean", TypeKind::kBool},   {u"variant", TypeKind::kVariant},
      {u"object", TypeKind::kVariant}, {u"exception", TypeKind::kException}};
  auto it = types.find(Text(lower));
  return MakeType(it == types.end() ? TypeKind::kObject : it->second);
}

class BasicTranslator : public Translator {
 public:
  BasicTranslator(TextView source, const HostSignatures& host)
      : Translator(source, Language::kBasic, host) {}

 private:
  // label is a generated JS label, so that Exit or Continue can name a specific loop even when it
  // sits inside other loops.
  struct Loop {
    Text kind;  // "for", "do", "while"
    Text label;
  };

  bool IsReserved(TextView word) const override { return Reserved().count(LowerAscii(word)) > 0; }
  // A statement ends at a newline token or at EOF. The ":" separator also arrives as a newline
  // token, with ":" as its text, which the one-line If code relies on.
  bool AtEnd(int ahead = 0) const {
    auto k = Peek(ahead).kind;
    return k == TokenKind::kNewline || k == TokenKind::kEof;
  }
  void SkipNewlines() {
    while (Peek().kind == TokenKind::kNewline) Next();
  }
  void EndOfStatement() {
    if (!AtEnd()) Expected(u"End of statement");
  }

  void Parse() override {
    DeclareAhead();
    Block([this] { return false; });
    // Block returns on any "End", so a stray "End If" at file level stops it early and is reported
    // here.
    if (Peek().kind != TokenKind::kEof) Fail(Peek(), u"Statement expected");
  }

  // Subs, functions and file-level variables may be used above their declaration.
  void DeclareAhead() {
    // depth is 1 between a Sub/Function header and its End, so Dim lines inside bodies are not
    // pre-declared as file-level names.
    int depth = 0;
    for (int i = 0; Peek(i).kind != TokenKind::kEof; ++i) {
      // Only tokens that begin a line, including tokens after a ":" separator, can start a
      // declaration in this scan.
      bool start = i == 0 || Peek(i - 1).kind == TokenKind::kNewline;
      if (!start || !IsIdent(i)) continue;
      int j = i;
      while (IsWord(u"public", j) || IsWord(u"private", j) || IsWord(u"static", j)) ++j;
      // An "End Sub" or "End Function" returns the scan to file level.
      if (IsWord(u"end", j) && (IsWord(u"sub", j + 1) || IsWord(u"function", j + 1))) {
        depth = 0;
      } else if ((IsWord(u"sub", j) || IsWord(u"function", j)) && IsName(j + 1)) {
        depth = 1;
        auto sig = std::make_shared<FuncSig>();
        sig->is_function = IsWord(u"function", j);
        const Token& name = Peek(j + 1);
        int k = j + 2;
        if (IsSym(u"(", k)) {
          ParamScan scan{*sig};
          for (++k; Peek(k).kind != TokenKind::kEof && !AtEnd(k); ++k) {
            // A ")" right after "(" belongs to an array parameter, as in "Sub f(a(), b)", which
            // has 2 parameters, not to the end of the list.
            bool close = IsSym(u")", k) && !IsSym(u"(", k - 1);  // "list()" is one parameter
            if (IsSym(u",", k) || close) {
              scan.EndParam();
              if (close) break;
              continue;
            }
            scan.any = true;
            if (IsWord(u"byref", k)) scan.by_ref = true;
            if (IsWord(u"optional", k) || IsSym(u"=", k)) scan.optional = true;
          }
        }
        // The pre-declared symbol has the scanned signature; RoutineDeclaration later looks it up,
        // so calls placed above the definition and the definition use the same JS name.
        Declare(name, Symbol{SymbolKind::kFunc, u"", MakeType(TypeKind::kVariant), sig,
                             std::nullopt, nullptr});
      } else if (depth == 0 && (IsWord(u"dim", i) || IsWord(u"public", i) ||
                                IsWord(u"private", i) || IsWord(u"const", i))) {
        // Declares each name that follows Dim, Const, Public, Private or a comma; "Dim a, b(3)"
        // declares both a and b.
        for (int k = i + 1; !AtEnd(k); ++k) {
          if (IsName(k) &&
              (IsWord(u"dim", k - 1) || IsWord(u"const", k - 1) || IsWord(u"public", k - 1) ||
               IsWord(u"private", k - 1) || IsSym(u",", k - 1)))
            Declare(Peek(k), Symbol{SymbolKind::kVar, u"", MakeType(TypeKind::kVariant), nullptr,
                                    std::nullopt, nullptr});
        }
      }
    }
  }

  // Statements up to a word the caller ends its block with.
  void Block(const std::function<bool()>& at_end) {
    while (true) {
      SkipNewlines();
      // Any "End" closes the block; the caller checks that it is its own.
      if (Peek().kind == TokenKind::kEof || at_end() || IsWord(u"end")) return;
      Statement();
      EndOfStatement();
    }
  }

  bool IsEnd(std::u16string_view word) const { return IsWord(u"end") && IsWord(word, 1); }
  void ExpectEnd(std::u16string_view word) {
    ExpectWord(u"end");
    ExpectWord(word);
  }

  void Statement() {
    Nesting nesting(*this);
    const Token& t = Peek();
    if (t.kind == TokenKind::kInclude) {
      Next();
      EmitInclude(t.line, t.text);
      return;
    }
    if (t.kind != TokenKind::kIdent) Fail(t, u"Statement expected");
    Text w = LowerAscii(t.text);
    // Option lines, such as "Option Explicit", are skipped up to the end of the line and emit
    // nothing.
    if (w == u"option") {
      while (!AtEnd()) Next();
    } else if (w == u"dim" || w == u"const" || w == u"static" ||
               ((w == u"public" || w == u"private") && !IsWord(u"sub", 1) &&
                !IsWord(u"function", 1))) {
      // Public or Private that is not followed by Sub/Function starts a declaration, the same as
      // Dim; Static always goes here.
      Dim();
    } else if (w == u"public" || w == u"private" || w == u"sub" || w == u"function") {
      RoutineDeclaration();
    } else if (w == u"redim") {
      ReDim();
    } else if (w == u"if") {
      IfStatement();
    } else if (w == u"select") {
      SelectStatement();
    } else if (w == u"for") {
      ForStatement();
    } else if (w == u"do") {
      DoStatement();
    } else if (w == u"while") {
      Next();
      Expr cond = Expression();
      // Each While gets its own label so that "Exit While" or "Continue While" inside nested loops
      // can target it.
      Text label = Temp(u"L");
      Emit(t.line, label + u": while (" + cond.js + u") {");
      loops_.push_back({u"while", label});
      Block([this] { return IsWord(u"wend") || IsEnd(u"while"); });
      // "Wend" and "End While" both close the loop.
      if (!AcceptWord(u"wend")) ExpectEnd(u"while");
      loops_.pop_back();
      Emit(LastLine(), u"}");
    } else if (w == u"exit" || w == u"continue") {
      ExitStatement();
    } else if (w == u"try") {
      TryStatement();
    } else if (w == u"throw") {
      Next();
      // A bare Throw rethrows the exception of the innermost Catch; Rethrow is given the error
      // text to use when there is no enclosing Catch.
      if (AtEnd()) {
        Emit(t.line, Rethrow(t, u"Throw without an exception outside Catch"));
      } else {
        Emit(t.line, u"throw $exc(" + Expression().js + u");");
      }
    } else if (w == u"return") {
      Next();
      if (routines_.empty()) Fail(t, u"Return outside of a Sub or Function");
      if (AtEnd()) {
        // A bare Return in a Function returns $result, the value set by "Name = value" in the
        // body.
        Emit(t.line, routines_.back().is_function ? u"return $result;" : u"return;");
      } else {
        Emit(t.line, u"return " + Expression().js + u";");
      }
    } else if (w == u"call" || w == u"set") {
      Next();
      SimpleStatement();
    } else if (w == u"on") {
      // "On Error" is refused at translation time instead of being ignored.
      Fail(t, u"On Error is not supported; use Try/Catch");
    } else if (IsName()) {
      SimpleStatement();
    } else {
      Fail(t, u"Statement expected");
    }
  }

  // The value of `v` as a variable of the declared type holds it: Integer and
  // Long round half to even, as VB's assignment does.
  static Text Convert(const TypeRef& to, const Expr& v) {
    // No wrapper is emitted when the value's static kind already fits: an Integer expression
    // assigned to an Integer stays as it is, while 2.5 goes through $CInt. A null or unknown
    // target type keeps the raw value.
    TypeKind k = KindOf(v);
    switch (to ? to->kind : TypeKind::kUnknown) {
      case TypeKind::kInt:
        return k == TypeKind::kInt ? v.js : u"$CInt(" + v.js + u")";
      case TypeKind::kFloat:
        // Any numeric kind counts as a Float, so an Integer value stored in a Double needs no
        // $CDbl.
        return IsNumber(v.type) ? v.js : u"$CDbl(" + v.js + u")";
      case TypeKind::kString:
        return k == TypeKind::kString ? v.js : u"$CStr(" + v.js + u")";
      case TypeKind::kBool:
        return k == TypeKind::kBool ? v.js : u"$CBool(" + v.js + u")";
      default:
        return v.js;
    }
  }

  // "Dim x" gets the type's default value and "Dim a()" an empty array. "Dim a(3)" passes the
  // bounds, and a function that makes the type's default, to $redim.
  Text DimValue(const TypeRef& type, const std::vector<Expr>& bounds, bool is_array) {
    if (!is_array) return DefaultValue(type);
    if (bounds.empty()) return u"[]";
    return u"$redim(undefined, false, () => " + DefaultValue(type) + u", " + JoinArgs(bounds) +
           u")";
  }

  void Dim() {
    const Token& t = Next();
    // Handles "Public Const x" and "Private Dim x": when the first word is Public or Private and
    // the next is Dim or Const, that next word is consumed too.
    bool is_const = LowerAscii(t.text) == u"const";
    if (!is_const && (IsWord(u"dim") || IsWord(u"const")))
      is_const = LowerAscii(Next().text) == u"const";
    struct Item {
      Token name;
      bool is_array = false;
      std::vector<Expr> bounds;
      Text init;
    };
    std::vector<Item> items;
    Text js;
    // Items gathered since the last "As" share its type, so in "Dim a, b As Integer" both a and b
    // become Integer. flush appends every item to one "var" statement.
    auto flush = [&](const TypeRef& type) {
      for (auto& item : items) {
        // An array item is declared as a dynamic array of the type, while its starting value is
        // built from the element type.
        TypeRef t2 = item.is_array ? DynArrayOf(type) : type;
        Symbol& s = Declare(item.name, Symbol{is_const ? SymbolKind::kConst : SymbolKind::kVar, u"",
                                              t2, nullptr, std::nullopt, nullptr});
        js += Text(js.empty() ? u"var " : u", ") + s.js + u" = " +
              (item.init.empty() ? DimValue(type, item.bounds, item.is_array) : item.init);
      }
      items.clear();
    };
    do {
      Item item;
      item.name = ExpectName();
      if (AcceptSym(u"(")) {
        item.is_array = true;
        if (!IsSym(u")")) {
          do item.bounds.push_back(Expression());
          while (AcceptSym(u","));
        }
        ExpectSym(u")");
      }
      items.push_back(item);
      if (AcceptWord(u"as")) {
        if (IsWord(u"new")) Fail(Peek(), u"New is not supported");
        TypeRef type = BasicType(LowerAscii(ExpectIdent().text));
        // An initializer written after "As T" is converted to T; one without "As" is kept
        // unconverted and later declared as Variant.
        if (AcceptSym(u"=")) items.back().init = Convert(type, Expression());
        flush(type);
      } else if (AcceptSym(u"=")) {
        items.back().init = Expression().js;
      }
    } while (AcceptSym(u","));
    // Items left without an "As" clause are declared as Variant.
    flush(MakeType(TypeKind::kVariant));
    Emit(t.line, js + u";");
  }

  void ReDim() {
    const Token& t = Next();
    bool preserve = AcceptWord(u"preserve");
    do {
      const Token& name = ExpectName();
      Expr target;
      // A declared name must be a variable or a ByRef parameter. An undeclared name is accepted as
      // an undeclared variable, which VB allows.
      if (const Symbol* s = Lookup(name.text)) {
        if (s->kind != SymbolKind::kVar && s->kind != SymbolKind::kRef)
          Fail(name, u"Variable required");
        target = NameExpr(*s);
      } else {
        target.js = name.text;
        target.assignable = true;
      }
      ExpectSym(u"(");
      std::vector<Expr> bounds;
      do bounds.push_back(Expression());
      while (AcceptSym(u","));
      ExpectSym(u")");
      Text fill = u"undefined";
      // New slots get the element default only when the target's static type has an element type,
      // as with "Dim a() As Integer"; otherwise they are undefined.
      if (target.type && target.type->elem) fill = DefaultValue(target.type->elem);
      // "ReDim Preserve a(10)" passes the current array and true, so existing elements are kept;
      // without Preserve false is passed.
      Emit(t.line, Assign(target, u"$redim(" + target.js + (preserve ? u", true" : u", false") +
                                      u", () => " + fill + u", " + JoinArgs(bounds) + u")") +
                       u";");
    } while (AcceptSym(u","));
  }

  void RoutineDeclaration() {
    const Token& first = Peek();
    while (AcceptWord(u"public") || AcceptWord(u"private") || AcceptWord(u"static")) {
    }
    // Routines cannot nest; the routines_ stack is non-empty only inside a body.
    if (!routines_.empty()) Fail(Peek(), u"Nested Sub or Function");
    bool is_function = IsWord(u"function");
    if (!is_function && !IsWord(u"sub")) Expected(u"'Sub'");
    Next();
    const Token& name = ExpectName();
    // The name is resolved through the pre-declared symbol so the emitted JS function name matches
    // the calls.
    const Symbol* fn = Lookup(name.text);
    Text head = u"function " + (fn ? fn->js : name.text) + u"(";
    // Parameters live in a scope of their own that is popped after the routine's End.
    PushScope();
    Text entry;
    if (AcceptSym(u"(")) {
      int n = 0;
      while (!IsSym(u")")) {
        // Optional itself emits nothing; an "= default" that follows becomes a JS default
        // parameter.
        AcceptWord(u"optional");
        bool by_ref = IsWord(u"byref");
        if (by_ref || IsWord(u"byval")) Next();
        const Token& p = ExpectName();
        bool is_array = AcceptSym(u"(");
        if (is_array) ExpectSym(u")");
        TypeRef type = MakeType(is_array ? TypeKind::kDynArray : TypeKind::kVariant);
        if (AcceptWord(u"as")) type = BasicType(LowerAscii(ExpectIdent().text));
        Symbol& s = DeclareParam(p, by_ref, type);
        head += Text(n++ ? u", " : u"") + s.js;
        if (AcceptSym(u"=")) head += u" = " + Expression().js;
        // ByVal scalar parameters are converted on entry: "ByVal n As Integer" adds " n =
        // $CInt(n);" after "{". Variant parameters need nothing, because Convert returns the same
        // text.
        if (!by_ref && !is_array) {
          Expr self = Make(s.js, TypeKind::kUnknown);
          Text converted = Convert(type, self);
          if (converted != self.js) entry += u" " + s.js + u" = " + converted + u";";
        }
        if (!AcceptSym(u",")) break;
      }
      ExpectSym(u")");
    }
    TypeRef result = MakeType(TypeKind::kVariant);
    if (AcceptWord(u"as")) result = BasicType(LowerAscii(ExpectIdent().text));
    head += u") {" + entry;
    // A Function declares $result; inside the body its own name without "(" refers to $result (see
    // Designator).
    if (is_function) head += DeclareResult(name, u"$result", result);
    Emit(first.line, head);
    routines_.push_back({Key(name.text), is_function});
    // The outer loop stack is hidden while the body is translated, so an "Exit For" inside the
    // routine cannot name a loop outside the JS function.
    auto saved = std::move(loops_);
    loops_.clear();
    std::u16string_view word = is_function ? u"function" : u"sub";
    Block([&] { return IsEnd(word); });
    ExpectEnd(word);
    loops_ = std::move(saved);
    routines_.pop_back();
    PopScope();
    // Reaching the end of a Function returns whatever was assigned to $result.
    Emit(LastLine(), is_function ? u"return $result; }" : u"}");
  }

  void IfStatement() {
    const Token& t = Next();
    Expr cond = Expression();
    ExpectWord(u"then");
    Emit(t.line, u"if (" + cond.js + u") {");
    // The one-line form is used when something follows Then on the same line, including a ":"
    // directly after it, as in "If a Then b = 1 Else b = 2".
    if (!AtEnd() || (Peek().kind == TokenKind::kNewline && Peek().text == u":")) {
      // One-line form: statements up to the end of the line.
      InlineStatements();
      if (AcceptWord(u"else")) {
        Emit(LastLine(), u"} else {");
        InlineStatements();
      }
      Emit(LastLine(), u"}");
      return;
    }
    // In the block form each ElseIf becomes "} else if (...) {", and an Else becomes "} else {".
    Block([this] { return IsWord(u"elseif") || IsWord(u"else") || IsEnd(u"if"); });
    while (IsWord(u"elseif")) {
      const Token& e = Next();
      Expr c = Expression();
      ExpectWord(u"then");
      Emit(e.line, u"} else if (" + c.js + u") {");
      Block([this] { return IsWord(u"elseif") || IsWord(u"else") || IsEnd(u"if"); });
    }
    if (IsWord(u"else")) {
      Emit(Next().line, u"} else {");
      Block([this] { return IsEnd(u"if"); });
    }
    ExpectEnd(u"if");
    Emit(LastLine(), u"}");
  }

  void InlineStatements() {
    while (true) {
      while (Peek().kind == TokenKind::kNewline && Peek().text == u":") Next();
      // Runs ":"-separated statements, as in "If a Then b: c Else d", and stops at Else or at a
      // real end of line.
      if (AtEnd() || IsWord(u"else")) return;
      Statement();
      if (IsWord(u"else") || AtEnd()) {
        // A ":" after a statement continues the same branch; any other line end ends it.
        if (Peek().kind == TokenKind::kNewline && Peek().text == u":") continue;
        return;
      }
      Expected(u"End of statement");
    }
  }

  void SelectStatement() {
    const Token& t = Next();
    ExpectWord(u"case");
    Expr selector = Expression();
    Text tmp = Temp(u"c");
    // The selector is evaluated once into a const inside a JS block, and every Case compares
    // against that const.
    Emit(t.line, u"{ const " + tmp + u" = " + selector.js + u";");
    bool first = true;
    SkipNewlines();
    while (IsWord(u"case")) {
      const Token& c = Next();
      if (AcceptWord(u"else")) {
        // A Case Else that comes first becomes a plain block, since there is no if before it to
        // attach an else to.
        Emit(c.line, first ? u"{" : u"else {");
      } else {
        Text cond;
        do {
          if (!cond.empty()) cond += u" || ";
          // "Case Is >= 10" gives "(c >= 10)". The operand is parsed by Concat, so it cannot
          // contain another comparison.
          if (AcceptWord(u"is")) {
            static const std::pair<std::u16string_view, std::u16string_view> kOps[] = {
                {u"<>", u" != "}, {u"<=", u" <= "}, {u">=", u" >= "},
                {u"=", u" == "},  {u"<", u" < "},   {u">", u" > "}};
            Text op;
            for (const auto& [sym, js] : kOps)
              if (AcceptSym(sym)) op = js;
            if (op.empty()) Expected(u"Comparison operator");
            cond += u"(" + tmp + op + Concat().js + u")";
            continue;
          }
          Expr lo = Expression();
          // "Case 1, 3 To 4" gives "(c == 1) || (c >= 3 && c <= 4)".
          if (AcceptWord(u"to")) {
            Expr hi = Expression();
            cond += u"(" + tmp + u" >= " + lo.js + u" && " + tmp + u" <= " + hi.js + u")";
          } else {
            cond += u"(" + tmp + u" == " + lo.js + u")";
          }
        } while (AcceptSym(u","));
        Emit(c.line, Text(first ? u"if (" : u"else if (") + cond + u") {");
        first = false;
      }
      Block([this] { return IsWord(u"case") || IsEnd(u"select"); });
      Emit(LastLine(), u"}");
    }
    ExpectEnd(u"select");
    Emit(LastLine(), u"}");
  }

  void ForStatement() {
    const Token& t = Next();
    Text label = Temp(u"L");
    bool each = AcceptWord(u"each");
    if (each) {
      const Token& at = Peek();
      Expr var = Designator(false);
      if (!var.assignable) Fail(at, u"Variable required");
      ExpectWord(u"in");
      Expr items = Expression();
      Text tmp = Temp(u"v");
      // For Each assigns each item of $iter(items) to the loop variable, so any assignable
      // designator, including a member, can serve as the variable.
      Emit(t.line, label + u": for (const " + tmp + u" of $iter(" + items.js + u")) { " +
                       Assign(var, tmp) + u";");
    } else {
      const Token& at = Peek();
      Expr var = Designator(false);
      if (!var.assignable) Fail(at, u"Variable required");
      ExpectSym(u"=");
      Expr from = Expression();
      ExpectWord(u"to");
      Expr to = Expression();
      // The limit and the step are evaluated once into consts when the loop starts, not on every
      // pass.
      Text limit = Temp(u"f"), step = Temp(u"s");
      Text step_js = u"1";
      std::optional<double> step_value = 1;
      if (AcceptWord(u"step")) {
        Expr s = Expression();
        step_js = s.js;
        step_value = s.value;
      }
      Text test;
      // With a constant step the direction is fixed at translation time: no Step gives 1 and "i <=
      // f", and "Step -1" gives "i >= f". A non-constant step is tested at run time.
      if (step_value)
        test = var.js + (*step_value >= 0 ? u" <= " : u" >= ") + limit;
      else
        test = u"(" + step + u" >= 0 ? " + var.js + u" <= " + limit + u" : " + var.js + u" >= " +
               limit + u")";
      // The starting assignment and the labeled for are wrapped in one block, which is why the
      // closing text is "} }".
      Emit(t.line, u"{ " + Assign(var, from.js) + u"; " + label + u": for (const " + limit +
                       u" = " + to.js + u", " + step + u" = " + step_js + u"; " + test + u"; " +
                       Assign(var, var.js + u" + " + step) + u") {");
    }
    loops_.push_back({u"for", label});
    Block([this] { return IsWord(u"next"); });
    ExpectWord(u"next");
    // A variable name after Next is skipped without checking that it matches the loop.
    if (IsName()) Next();
    loops_.pop_back();
    Emit(LastLine(), each ? u"}" : u"} }");
  }

  void DoStatement() {
    const Token& t = Next();
    Text label = Temp(u"L");
    Text pre;
    // "Do While c" becomes a labeled while loop, and "Do Until c" one with "!(c)".
    if (IsWord(u"while") || IsWord(u"until")) {
      bool until = LowerAscii(Next().text) == u"until";
      Expr cond = Expression();
      pre = until ? u"!(" + cond.js + u")" : cond.js;
    }
    Emit(t.line, label + (pre.empty() ? u": do {" : u": while (" + pre + u") {"));
    loops_.push_back({u"do", label});
    Block([this] { return IsWord(u"loop"); });
    const Token& loop = ExpectWord(u"loop");
    loops_.pop_back();
    Text post = u"true";
    // "Loop Until c" becomes "} while (!(c));". With no condition at either end the loop becomes
    // "do ... while (true)".
    if (IsWord(u"while") || IsWord(u"until")) {
      if (!pre.empty()) Fail(Peek(), u"Loop condition given twice");
      bool until = LowerAscii(Next().text) == u"until";
      Expr cond = Expression();
      post = until ? u"!(" + cond.js + u")" : cond.js;
    }
    Emit(loop.line, pre.empty() ? u"} while (" + post + u");" : Text(u"}"));
  }

  void ExitStatement() {
    const Token& t = Next();
    bool is_continue = LowerAscii(t.text) == u"continue";
    const Token& what = ExpectIdent();
    Text w = LowerAscii(what.text);
    // Exit Sub and Exit Function must match the kind of the enclosing routine; "Continue Sub" goes
    // on to the loop search and fails there.
    if (!is_continue && (w == u"sub" || w == u"function")) {
      if (routines_.empty() || routines_.back().is_function != (w == u"function"))
        Fail(what, u"Exit " + what.text + u" outside of a " + what.text);
      Emit(t.line, w == u"function" ? u"return $result;" : u"return;");
      return;
    }
    // The innermost loop of the named kind is chosen, so "Exit For" inside a Do inside a For
    // breaks the For through its label.
    for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
      if (it->kind == w) {
        Emit(t.line, Text(is_continue ? u"continue " : u"break ") + it->label + u";");
        return;
      }
    }
    Fail(what, t.text + u" " + what.text + u" outside of a loop");
  }

  void TryStatement() {
    const Token& t = Next();
    Emit(t.line, u"try {");
    auto at_part = [this] { return IsWord(u"catch") || IsWord(u"finally") || IsEnd(u"try"); };
    Block(at_part);
    bool any = false;
    if (IsWord(u"catch")) {
      any = true;
      const Token& c = Next();
      Text e = Temp(u"e");
      // The caught value is bound to a generated temp; a named Catch variable is then assigned
      // from it.
      Text head = u"} " + CatchHead(e);
      PushScope();
      if (IsName()) {
        const Token& name = Next();
        TypeRef type = BasicType(u"exception");
        Text cls = u"Exception";
        if (AcceptWord(u"as")) cls = ExpectIdent().text;
        Symbol& s =
            Declare(name, Symbol{SymbolKind::kVar, u"", type, nullptr, std::nullopt, nullptr});
        // "Catch ex As MyError" adds the CatchOnly filter for that class; no "As", or "As
        // Exception", catches everything.
        if (LowerAscii(cls) != u"exception") head += CatchOnly(e, cls);
        head += u" let " + s.js + u" = " + e + u";";
      }
      Emit(c.line, head);
      // While the Catch body is translated, its temp is the innermost handler, which a bare Throw
      // rethrows.
      handlers_.push_back(e);
      Block(at_part);
      handlers_.pop_back();
      PopScope();
    }
    if (IsWord(u"finally")) {
      any = true;
      Emit(Next().line, u"} finally {");
      Block(at_part);
    }
    // A Try needs at least one Catch or Finally.
    if (!any) Expected(u"'Catch'");
    ExpectEnd(u"try");
    Emit(LastLine(), u"}");
  }

  void SimpleStatement() {
    const Token first = Peek();
    Expr target = Designator(true);
    static const std::pair<std::u16string_view, std::u16string_view> kCompound[] = {
        {u"+=", u" + "}, {u"-=", u" - "}};
    if (IsSym(u"=")) {
      Next();
      if (!target.assignable) Fail(first, u"Left side cannot be assigned to");
      // The value is converted to the target's static type, so an Integer variable assigned 2.5
      // goes through $CInt.
      Emit(first.line, Assign(target, Convert(target.type, Expression())) + u";");
      return;
    }
    for (const auto& [sym, op] : kCompound) {
      if (!IsSym(sym)) continue;
      Next();
      if (!target.assignable) Fail(first, u"Left side cannot be assigned to");
      Expr value = Expression();
      // "x += v" reads the current value once through Update, adds v with Sum, and converts the
      // result back to x's type.
      Emit(first.line, Update(target, [&](TextView cur) {
                         Expr sum = target;
                         sum.js = Text(cur);
                         return Convert(target.type, Sum(sum, op == u" + ", value));
                       }) + u";");
      return;
    }
    // "&=" appends as text through $cat and applies no type conversion.
    if (AcceptSym(u"&=")) {
      if (!target.assignable) Fail(first, u"Left side cannot be assigned to");
      Expr value = Expression();
      Emit(first.line, Update(target, [&](TextView cur) {
                         return u"$cat(" + Text(cur) + u", " + value.js + u")";
                       }) + u";");
      return;
    }
    // A call with parentheses was already built by Designator and becomes a statement as it is.
    if (target.is_call) {
      Emit(first.line, target.js + u";");
      return;
    }
    // A call without parentheses: "lg x, y".
    std::vector<Expr> args;
    if (!AtEnd() && !IsWord(u"else")) {
      do args.push_back(Expression());
      while (AcceptSym(u","));
    }
    Emit(first.line, Call(first, target, std::move(args)).js + u";");
  }

  Expr Call(const Token& name, const Expr& callee, std::vector<Expr> args) {
    // Special handling applies only while the callee is still the bare name. A member such as
    // "obj.Show a" goes to CallPlain.
    if (callee.js == name.text || Key(callee.js) == Key(name.text)) {
      if (const Symbol* s = Lookup(name.text); s && s->kind == SymbolKind::kFunc)
        return CallUser(name, *s, std::move(args));
      if (auto host = HostVarParams(name.text)) return HostCall(name, *host, std::move(args));
      // A name that is declared but is not a function, such as a variable, also falls through to
      // CallPlain.
      if (!Lookup(name.text)) {
        RequireKnown(name);
        return CallUnknown(callee.js, args);
      }
    }
    return CallPlain(callee.js, args);
  }

  // A number given to the host is text the way VB writes it (15 significant
  // digits) when the engine's own form would differ.
  Expr HostCall(const Token& name, const std::vector<bool>& var_params, std::vector<Expr> args) {
    // Arguments in var positions are left alone so the host can write back to them. Float, Unknown
    // and Variant values are wrapped in $vbnum; Int, String and Bool values pass unchanged.
    for (size_t i = 0; i < args.size(); ++i) {
      bool by_ref = i < var_params.size() && var_params[i];
      TypeKind k = KindOf(args[i]);
      if (by_ref || !(k == TypeKind::kFloat || k == TypeKind::kUnknown || k == TypeKind::kVariant))
        continue;
      Expr arg = args[i];
      args[i] = Make(u"$vbnum(" + arg.js + u")", k);
    }
    return CallHost(name, var_params, std::move(args));
  }

  // --- expressions ----------------------------------------------------------

  Expr Argument() override { return Expression(); }

  // Precedence, from lowest to highest: Xor, Or/OrElse, And/AndAlso, Not, comparisons, &, + and -,
  // Mod, \, * and /, unary minus, ^.
  Expr Expression() {
    Expr left = OrExpr();
    while (AcceptWord(u"xor")) {
      Expr right = OrExpr();
      left = Make(u"$xor(" + left.js + u", " + right.js + u")", TypeKind::kUnknown);
    }
    return left;
  }

  Expr Logic(const Expr& a, const Expr& b, bool is_and, bool short_circuit) {
    // "a And b" becomes && only when both sides are statically Boolean; otherwise $band applies
    // VB's bitwise meaning to numbers. AndAlso and OrElse always short-circuit.
    if (short_circuit || (Is(a.type, TypeKind::kBool) && Is(b.type, TypeKind::kBool)))
      return Make(u"(" + a.js + (is_and ? u" && " : u" || ") + b.js + u")", TypeKind::kBool);
    return Make(Text(is_and ? u"$band(" : u"$bor(") + a.js + u", " + b.js + u")",
                TypeKind::kUnknown);
  }

  Expr OrExpr() {
    Expr left = AndExpr();
    while (IsWord(u"or") || IsWord(u"orelse")) {
      bool sc = LowerAscii(Next().text) == u"orelse";
      left = Logic(left, AndExpr(), false, sc);
    }
    return left;
  }

  Expr AndExpr() {
    Expr left = NotExpr();
    while (IsWord(u"and") || IsWord(u"andalso")) {
      bool sc = LowerAscii(Next().text) == u"andalso";
      left = Logic(left, NotExpr(), true, sc);
    }
    return left;
  }

  Expr NotExpr() {
    Nesting nesting(*this);
    if (!AcceptWord(u"not")) return Comparison();
    Expr e = NotExpr();
    if (Is(e.type, TypeKind::kBool)) return Make(u"!" + e.js, TypeKind::kBool);
    return Make(u"$not(" + e.js + u")", TypeKind::kUnknown);
  }

  Expr Comparison() {
    Expr left = Concat();
    static const std::pair<std::u16string_view, std::u16string_view> kOps[] = {
        {u"<>", u" != "}, {u"<=", u" <= "}, {u">=", u" >= "},
        {u"=", u" == "},  {u"<", u" < "},   {u">", u" > "}};
    while (true) {
      Text op;
      // Only the first matching symbol is taken. "Is" becomes identity (===), as in "x Is
      // Nothing".
      for (const auto& [sym, js] : kOps)
        if (op.empty() && AcceptSym(sym)) op = js;
      if (op.empty() && AcceptWord(u"is")) op = u" === ";
      if (op.empty()) return left;
      Expr right = Concat();
      // Comparisons chain from left to right: "a < b < c" becomes "((a < b) < c)".
      left = Make(u"(" + left.js + op + right.js + u")", TypeKind::kBool);
    }
  }

  Expr Concat() {
    Expr left = Additive();
    // "&" always goes through $cat and is typed String, whatever the operand types are.
    while (AcceptSym(u"&"))
      left = Make(u"$cat(" + left.js + u", " + Additive().js + u")", TypeKind::kString);
    return left;
  }

  Expr Additive() {
    Expr left = Modulo();
    while (IsSym(u"+") || IsSym(u"-")) {
      bool plus = Next().text == u"+";
      left = Sum(left, plus, Modulo());
    }
    return left;
  }

  Expr Modulo() {
    Expr left = IntDivision();
    while (AcceptWord(u"mod")) {
      Expr right = IntDivision();
      left = Make(u"$mod(" + left.js + u", " + right.js + u")", Arith(left, right));
    }
    return left;
  }

  Expr IntDivision() {
    Expr left = Multiplicative();
    // "\" is integer division through $div, typed Int.
    while (AcceptSym(u"\\"))
      left = Make(u"$div(" + left.js + u", " + Multiplicative().js + u")", TypeKind::kInt);
    return left;
  }

  Expr Multiplicative() {
    Expr left = Negation();
    while (IsSym(u"*") || IsSym(u"/")) {
      bool times = Next().text == u"*";
      Expr right = Negation();
      // "/" always gives Float; "*" takes the kind Arith derives from both operands.
      left = Make(u"(" + left.js + (times ? u" * " : u" / ") + right.js + u")",
                  times ? Arith(left, right) : TypeKind::kFloat);
    }
    return left;
  }

  Expr Negation() {
    Nesting nesting(*this);
    // Unary minus binds more loosely than ^: "-2 ^ 2" negates $pow(2, 2).
    if (AcceptSym(u"-")) return Negate(Negation());
    if (AcceptSym(u"+")) return Negation();
    Expr left = Primary();
    // ^ groups from the left, so "2 ^ 3 ^ 2" becomes $pow($pow(2, 3), 2).
    while (AcceptSym(u"^"))
      left = Make(u"$pow(" + left.js + u", " + Primary().js + u")", TypeKind::kFloat);
    return left;
  }

  Expr Primary() {
    const Token& t = Peek();
    if (t.kind == TokenKind::kNumber) {
      Next();
      return NumberLiteral(t);
    }
    if (t.kind == TokenKind::kString) {
      Next();
      return Make(JsStringLiteral(t.text), TypeKind::kString);
    }
    if (AcceptSym(u"(")) {
      Expr e = Expression();
      ExpectSym(u")");
      return Parenthesized(e);
    }
    if (t.kind == TokenKind::kIdent) {
      Text w = LowerAscii(t.text);
      if (w == u"true" || w == u"false") {
        Next();
        return Make(w, TypeKind::kBool);
      }
      // Nothing and Null both become JS null.
      if (w == u"nothing" || w == u"null") {
        Next();
        return Make(u"null", TypeKind::kObject);
      }
      if (w == u"empty") {
        Next();
        return Make(u"undefined", TypeKind::kVariant);
      }
      // "New X(msg)" builds an exception object through $raise with the class name and only the
      // first argument, or "" when there is none; it is typed kException for Throw.
      if (w == u"new") {
        Next();
        const Token& cls = ExpectName();
        std::vector<Expr> args = IsSym(u"(") ? Arguments() : std::vector<Expr>{};
        return Make(u"$raise(" + JsStringLiteral(cls.text) + u", " +
                        (args.empty() ? Text(u"\"\"") : args[0].js) + u")",
                    TypeKind::kException);
      }
      if (IsName()) return Designator(false);
    }
    Expected(u"Expression");
  }

  Expr Designator(bool statement) {
    const Token t = ExpectName();
    Expr e;
    const Symbol* sym = Lookup(t.text);
    // Inside Function F, a bare "F" refers to $result, so "F = 5" sets the result, while "F(1)" is
    // a recursive call.
    if (IsOwnFunction(t) && !IsSym(u"(")) {
      e = NameExpr(*Lookup(u"$result"));
    } else if (sym && sym->kind == SymbolKind::kFunc) {
      // In the statement form "Name a, b", only the name is returned here; SimpleStatement then
      // reads the arguments.
      if (statement && !IsSym(u"(")) {
        e.js = sym->js;  // "Name a, b": the statement reads the arguments
      } else {
        e = CallUser(t, *sym, IsSym(u"(") ? Arguments() : std::vector<Expr>{});
      }
    } else if (sym) {
      e = NameExpr(*sym);
      if (IsSym(u"(")) {
        for (auto& index : Arguments()) e = Index(e, index);
      }
    } else if (const StdRoutine* r = FindBasicRoutine(t.text)) {
      e = CallStd(t, *r, IsSym(u"(") ? Arguments() : std::vector<Expr>{});
    } else if (auto host = HostVarParams(t.text)) {
      // A host name in statement position without "(" stays bare, so that SimpleStatement's Call
      // applies the host var flags to the arguments.
      if (IsSym(u"(") || !statement) {
        e = HostCall(t, *host, IsSym(u"(") ? Arguments() : std::vector<Expr>{});
      } else {
        e.js = t.text;
        e.type = MakeType(TypeKind::kUnknown);
      }
    } else {
      e.js = t.text;
      e.type = MakeType(TypeKind::kUnknown);
      e.assignable = true;
      // A variable may be used undeclared, as in VB; a routine must exist.
      if (IsSym(u"(")) {
        RequireKnown(t);
        e = CallUnknown(t.text, Arguments());
      }
    }
    // What the name is decided whether its list called or indexed; a list
    // after that indexes the result: split(s, ",")(1), a(1)(2). A Sub has
    // no result to index.
    bool is_sub = sym && sym->kind == SymbolKind::kFunc && !sym->sig->is_function;
    // After a call or a variable, a further "(...)" indexes the result; after a bare user Function
    // name it does not.
    bool indexable = is_sub ? false : e.is_call || (sym && sym->kind != SymbolKind::kFunc);
    while (true) {
      if (AcceptSym(u".")) {
        // In a statement, "obj.Items(2) = v" becomes an indexed write, while "obj.Run(1)" with no
        // "=" becomes a plain call.
        if (statement && IsIdent() && IsSym(u"(", 1)) {
          // obj.Prop(i) = v writes an indexed property; without "=" it is a call.
          const Token& member = Next();
          std::vector<Expr> args = Arguments();
          Expr property = e;
          property.js = e.js + u"." + member.text;
          property.type = MakeType(TypeKind::kUnknown);
          property.assignable = true;
          if (IsSym(u"=")) {
            e = property;
            for (auto& index : args) e = Index(e, index);
          } else {
            e = CallPlain(property.js, args);
          }
        } else {
          e = Member(e);
        }
        // After any member access, a following list is treated as indexing.
        indexable = true;
      } else if (indexable && IsSym(u"(")) {
        for (auto& index : Arguments()) e = Index(e, index);
      } else {
        return e;
      }
    }
  }

  // Innermost loop last; RoutineDeclaration saves and restores this stack around each body.
  std::vector<Loop> loops_;
};

}  // namespace

// Each call builds a new translator, so no parse state carries over between sources.
Translation TranslateBasic(TextView source, const HostSignatures& host) {
  return BasicTranslator(source, host).Run();
}

}  // namespace leafcast::lang
