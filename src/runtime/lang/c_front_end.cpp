/*
 * Translates a small C-like language into JavaScript text by recursive descent over the tokens
 * that the Translator base supplies. Parse first scans the top-level tokens and declares every
 * function that has a body, so calls may come before definitions. It then translates statements in
 * order and, if a main function exists, appends a call to it. Statements write output lines
 * through Emit, while expressions return Expr values holding JS text, a type kind, whether they
 * can be assigned to and an optional constant value; Convert and Binary use these to wrap values
 * in helpers such as $cint, $Ord, $Chr and $div. Two fields are shared across methods: functions_
 * allows return only inside a function body, and result_ gives a return value the declared result
 * type to be converted to.
 */
#include <set>

#include "runtime/lang/standard_front_ends.h"
#include "runtime/lang/translator.h"

namespace leafcast::lang {
namespace {

// Maps one type word to its kind. "void" maps to kUnknown, and any other word gives nullopt, which
// callers read as a class name and turn into kObject.
std::optional<TypeKind> CType(TextView name) {
  static const std::map<Text, TypeKind> types = {
      {u"int", TypeKind::kInt},      {u"long", TypeKind::kInt},
      {u"short", TypeKind::kInt},    {u"byte", TypeKind::kInt},
      {u"double", TypeKind::kFloat}, {u"float", TypeKind::kFloat},
      {u"bool", TypeKind::kBool},    {u"string", TypeKind::kString},
      {u"char", TypeKind::kChar},    {u"variant", TypeKind::kVariant},
      {u"void", TypeKind::kUnknown}, {u"Exception", TypeKind::kException}};
  auto it = types.find(Text(name));
  if (it == types.end()) return std::nullopt;
  return it->second;
}

// Words that cannot be used as names. IsReserved adds the type words to these. "unsigned",
// "signed" and "goto" are listed so they are never taken as names, even though Unsupported rejects
// them.
const std::set<Text>& Keywords() {
  static const std::set<Text> words = {u"if",     u"else",   u"while",   u"do",       u"for",
                                       u"switch", u"case",   u"default", u"break",    u"continue",
                                       u"return", u"try",    u"catch",   u"finally",  u"throw",
                                       u"true",   u"false",  u"null",    u"NULL",     u"const",
                                       u"new",    u"delete", u"goto",    u"unsigned", u"signed"};
  return words;
}

class CTranslator : public Translator {
 public:
  CTranslator(TextView source, const HostSignatures& host)
      : Translator(source, Language::kC, host) {}

 private:
  // True only for the fixed type words; class names are matched by IsName instead.
  bool IsType(int ahead = 0) const { return IsIdent(ahead) && CType(Peek(ahead).text).has_value(); }
  bool IsReserved(TextView word) const override {
    return Keywords().count(Text(word)) || CType(word).has_value();
  }
  // Words after the first of a type of several: "long long", "short int".
  int MoreTypeWords(int ahead) const {
    // Counts the extra words after a first "long" or "short". For "long long int" it returns 2:
    // "long" at ahead+1 and "int" at ahead+2, then it stops at the name.
    if (!IsWord(u"long", ahead) && !IsWord(u"short", ahead)) return 0;
    int n = 0;
    while (IsWord(u"long", ahead + n + 1) || IsWord(u"int", ahead + n + 1) ||
           IsWord(u"double", ahead + n + 1))
      ++n;
    return n;
  }
  // "T name" or "T& name" or "T name(" where T is a type word or a class name.
  bool AtDeclaration() const {
    // Skips one leading const.
    int i = IsWord(u"const") ? 1 : 0;
    // Stops keyword statements such as "return x;" from looking like "T name".
    if (!IsIdent(i) || Keywords().count(Peek(i).text)) return false;
    // Points past the whole type. For "long long x", i=0, MoreTypeWords gives 1 and j=2, which is
    // the name.
    int j = i + 1 + MoreTypeWords(i);
    if (IsSym(u"&", j) || IsSym(u"*", j)) ++j;
    // Besides type words, a class name followed by a name also counts. "x = 1" fails because "="
    // is not a name.
    return IsName(j) && (IsType(i) || IsName(i));
  }

  void Parse() override {
    // This must run before any statement so that Lookup finds functions defined further down.
    DeclareAhead();
    while (Peek().kind != TokenKind::kEof) Statement(true);
    // A program's main function runs after its top-level statements.
    if (const Symbol* main = Lookup(u"main"); main && main->kind == SymbolKind::kFunc) {
      // A non-empty by_ref list from the pre-scan marks main as taking parameters.
      if (!main->sig->by_ref.empty()) Fail(Peek(), u"main with parameters is not supported");
      // Placed at LastLine, so the call runs after all top-level statements.
      Emit(LastLine(), main->js + u"();");
    }
  }

  // Functions may be called above their definition.
  void DeclareAhead() {
    // Brace depth; only tokens at depth 0 can start a function definition.
    int depth = 0;
    for (int i = 0; Peek(i).kind != TokenKind::kEof; ++i) {
      if (IsSym(u"{", i)) ++depth;
      if (IsSym(u"}", i)) --depth;
      // Depth is updated before this test, so the "{" that opens a body is already counted when
      // its tokens are checked.
      if (depth != 0 || !IsIdent(i) || !(IsType(i) || IsName(i))) continue;
      int j = i + 1 + MoreTypeWords(i);
      if (IsSym(u"&", j) || IsSym(u"*", j)) ++j;
      // Needs the "T name (" shape; declarations of variables are skipped here.
      if (!IsName(j) || !IsSym(u"(", j + 1)) continue;
      auto sig = std::make_shared<FuncSig>();
      // A void function is recorded as not a function, so it returns no value.
      sig->is_function = !IsWord(u"void", i);
      auto kind = CType(Peek(i).text);
      sig->result = MakeType(kind ? *kind : TypeKind::kObject);
      ParamScan scan{*sig};
      bool param_const = false;  // a const reference takes values, as a copy would
      // k starts just after "(".
      int k = j + 2;
      for (; Peek(k).kind != TokenKind::kEof && !IsSym(u"{", k) && !IsSym(u";", k); ++k) {
        bool close = IsSym(u")", k);
        if (IsSym(u",", k) || close) {
          // The flag is true for "(void)", where "void" sits right after "(".
          scan.EndParam(IsWord(u"void", k - 1) && IsSym(u"(", k - 2));
          param_const = false;
          if (close) break;
          continue;
        }
        // A word is read as the parameter's type only while scan.any is unset; scan.any is set
        // just below after any token. The word after the type is therefore not taken as a second
        // type.
        if (!scan.any && IsIdent(k)) {
          param_const = IsWord(u"const", k);
          // In "const T", the type is the word after const.
          int t = param_const ? k + 1 : k;
          auto param = CType(Peek(t).text);
          sig->params.push_back(MakeType(param ? *param : TypeKind::kObject));
        }
        scan.any = true;
        // "const T&" is passed by value; only a plain "&" marks the parameter as a reference.
        if (IsSym(u"&", k)) scan.by_ref = !param_const;
        // A default value makes the parameter optional.
        if (IsSym(u"=", k)) scan.optional = true;
      }
      // k rests on ")", so a prototype that ends in ";" is not declared; only a definition with a
      // body is.
      if (!IsSym(u"{", k + 1)) continue;
      Declare(Peek(j), Symbol{SymbolKind::kFunc, u"", sig->result, sig, std::nullopt, nullptr});
    }
  }

  TypeRef ParseTypeName() {
    AcceptWord(u"const");
    // Rejects unsigned and signed before the type word is read.
    Unsupported();
    // Counted before ExpectIdent consumes the first word, so the count covers the words after it.
    int more = MoreTypeWords(0);
    const Token& t = ExpectIdent();
    auto kind = CType(t.text);
    // "long double" is a double; the other combinations are integers.
    for (; more > 0; --more)
      if (LowerAscii(Next().text) == u"double") kind = TypeKind::kFloat;
    return MakeType(kind ? *kind : TypeKind::kObject);
  }

  void Unsupported() {
    if (IsWord(u"unsigned") || IsWord(u"signed"))
      Fail(Peek(), u"unsigned and signed types are not supported");
    if (IsWord(u"goto")) Fail(Peek(), u"goto is not supported");
  }

  // The value of `v` as the declared type `to` holds it: an int drops the
  // fraction and counts true as 1, a char from a number is that character.
  static Text Convert(const TypeRef& to, const Expr& v) {
    // Examples: 3.7 into an int becomes $cint(3.7), a char into an int becomes its code through
    // $Ord, and a bool into a float goes through $cint so true becomes 1. A number into a bool
    // becomes "(x != 0)".
    TypeKind k = KindOf(v);
    // A null target type, as with a void result, passes the value through unchanged.
    switch (to ? to->kind : TypeKind::kUnknown) {
      case TypeKind::kInt:
        if (k == TypeKind::kInt) return v.js;
        if (k == TypeKind::kChar) return u"$Ord(" + v.js + u")";
        return u"$cint(" + v.js + u")";
      case TypeKind::kFloat:
        return k == TypeKind::kBool ? u"$cint(" + v.js + u")" : v.js;
      case TypeKind::kChar:
        return IsNumber(v.type) ? u"$Chr(" + v.js + u")" : v.js;
      case TypeKind::kBool:
        return IsNumber(v.type) ? u"(" + v.js + u" != 0)" : v.js;
      default:
        return v.js;
    }
  }

  // After the type: one or more declarators; block-local ones are block-scoped.
  Text Declarators(const TypeRef& base, bool is_const, bool local) {
    // Builds one JS declaration for the whole list. "int a, b;" gives "let a = …, b = …" in a
    // block, or "var" at top level.
    Text js;
    do {
      // A pointer star is accepted and ignored.
      AcceptSym(u"*");
      const Token& name = ExpectName();
      TypeRef type = base;
      std::vector<std::optional<int>> dims;
      while (AcceptSym(u"[")) {
        if (IsSym(u"]")) {
          // "[]" with no size gives a dynamic array.
          dims.push_back(std::nullopt);
        } else {
          const Token& at = Peek();
          Expr n = Conditional();
          // The size must fold to a constant of at least 1; Binary folds +, - and *, so "[2*3]"
          // gives 6.
          if (!n.value || *n.value < 1) Fail(at, u"Constant array size expected");
          dims.push_back(static_cast<int>(*n.value));
        }
        ExpectSym(u"]");
      }
      // Dimensions wrap from the last one inward. For "int m[2][3]", the array of 3 is built first
      // and then wrapped in an array of 2, so the first index ranges over 2.
      for (auto it = dims.rbegin(); it != dims.rend(); ++it)
        type = *it ? ArrayOf(type, 0, **it - 1) : DynArrayOf(type);
      // Used when there is no "=" initializer.
      Text init = DefaultValue(type);
      if (AcceptSym(u"=")) init = Initializer(type);
      Symbol& s = Declare(name, Symbol{is_const ? SymbolKind::kConst : SymbolKind::kVar, u"", type,
                                       nullptr, std::nullopt, nullptr});
      // Only the first declarator gets "let" or "var"; the rest are joined with commas.
      js += Text(js.empty() ? (local ? u"let " : u"var ") : u", ") + s.js + u" = " + init;
    } while (AcceptSym(u","));
    return js;
  }

  // "{a, b}" fills a fixed array and zero-fills the rest, as C does.
  Text Initializer(const TypeRef& type) {
    Nesting nesting(*this);
    if (IsSym(u"{")) {
      const Token& open = Next();
      // Nested braces are read with the element type, so "{{1,2},{3,4}}" initializes an array of
      // arrays.
      TypeRef elem = type && type->elem ? type->elem : nullptr;
      Text items;
      int n = 0;
      while (!IsSym(u"}")) {
        if (n++) items += u", ";
        items += Initializer(elem);
        if (!AcceptSym(u",")) break;
      }
      ExpectSym(u"}");
      // A target that is not a fixed array gets a plain JS array literal with no padding.
      if (!Is(type, TypeKind::kArray)) return u"[" + items + u"]";
      // ArrayOf was given 0..size-1, so high+1 is the element count. For int a[4] = {1,2}, n=2 and
      // two default values are appended.
      int size = type->high + 1;
      if (n > size) Fail(open, u"Too many initializers");
      for (; n < size; ++n) items += Text(items.empty() ? u"" : u", ") + DefaultValue(elem);
      return u"$fix([" + items + u"], 0)";
    }
    // A scalar initializer is converted to the declared or element type.
    return Convert(type, Assignment());
  }

  void FunctionDefinition(const Token& first) {
    const Token& name = ExpectName();
    // Uses the JS name given by the pre-scan when there is one.
    const Symbol* fn = Lookup(name.text);
    Text head = u"function " + (fn ? fn->js : JsName(name.text)) + u"(";
    ExpectSym(u"(");
    // The parameter scope also holds the body's locals, because the opening "{" is consumed here
    // rather than by a block statement.
    PushScope();
    int n = 0;
    // "(void)" declares no parameters.
    if (IsWord(u"void") && IsSym(u")", 1)) Next();
    while (!IsSym(u")")) {
      const bool is_const = IsWord(u"const");
      TypeRef type = ParseTypeName();
      // As in DeclareAhead, "const T&" is passed by value.
      const bool by_ref = AcceptSym(u"&") && !is_const;
      AcceptSym(u"*");
      const Token& p = ExpectName();
      if (AcceptSym(u"[")) {
        ExpectSym(u"]");
        // "T name[]" becomes a dynamic array parameter.
        type = DynArrayOf(type);
      }
      Symbol& s = DeclareParam(p, by_ref, type);
      head += Text(n++ ? u", " : u"") + s.js;
      // A default value becomes a JS default parameter.
      if (AcceptSym(u"=")) head += u" = " + Conditional().js;
      if (!AcceptSym(u",")) break;
    }
    ExpectSym(u")");
    if (!IsSym(u"{")) Expected(u"'{'");
    Next();
    Emit(first.line, head + u") {");
    // Allows return inside the body; it is decremented afterwards so top-level code still rejects
    // it.
    ++functions_;
    // A void function's result type is kUnknown, so Convert leaves its return values as they are.
    result_ = fn ? fn->sig->result : nullptr;
    while (!IsSym(u"}")) {
      if (Peek().kind == TokenKind::kEof) Expected(u"'}'");
      Statement(false);
    }
    result_ = nullptr;
    --functions_;
    PopScope();
    Emit(Next().line, u"}");
  }

  // top is true at file level. There, declarations use "var" and function definitions are allowed.
  void Statement(bool top) {
    Nesting nesting(*this);
    const Token t = Peek();
    // Rejects unsigned, signed and goto at the start of any statement.
    Unsupported();
    if (t.kind == TokenKind::kInclude) {
      Next();
      EmitInclude(t.line, t.text);
      return;
    }
    // An empty statement emits nothing.
    if (AcceptSym(u";")) return;
    if (IsSym(u"{")) {
      Next();
      Emit(t.line, u"{");
      PushScope();
      while (!IsSym(u"}")) {
        if (Peek().kind == TokenKind::kEof) Expected(u"'}'");
        Statement(false);
      }
      PopScope();
      Emit(Next().line, u"}");
      return;
    }
    // Declarations are tried before keyword dispatch; AtDeclaration refuses keywords, so "return
    // x;" still reaches the branch below.
    if (AtDeclaration()) {
      bool is_const = AcceptWord(u"const");
      TypeRef type = ParseTypeName();
      AcceptSym(u"&");
      // A name followed by "(" after a type means a function definition, not a variable.
      if (IsName() && IsSym(u"(", 1)) {
        if (!top) Fail(Peek(), u"Nested function definitions are not allowed");
        FunctionDefinition(t);
        return;
      }
      // Locals use "let" so they are block-scoped; top-level ones use "var".
      Text js = Declarators(type, is_const, !top);
      ExpectSym(u";");
      Emit(t.line, js + u";");
      return;
    }
    if (t.kind == TokenKind::kIdent) {
      const Text& w = t.text;
      if (w == u"if") return IfStatement();
      if (w == u"while") {
        Next();
        Expr cond = ParenCondition();
        Emit(t.line, u"while (" + cond.js + u") {");
        Body();
        Emit(LastLine(), u"}");
        return;
      }
      if (w == u"do") {
        Next();
        Emit(t.line, u"do {");
        Body();
        const Token& wh = ExpectWord(u"while");
        Expr cond = ParenCondition();
        ExpectSym(u";");
        Emit(wh.line, u"} while (" + cond.js + u");");
        return;
      }
      if (w == u"for") return ForStatement();
      if (w == u"switch") return SwitchStatement();
      if (w == u"break" || w == u"continue") {
        Next();
        ExpectSym(u";");
        Emit(t.line, w + u";");
        return;
      }
      if (w == u"return") {
        Next();
        // functions_ is zero outside any function body.
        if (!functions_) Fail(t, u"return outside a function");
        Text js = u"return";
        // The returned value is converted to the function's declared result type.
        if (!IsSym(u";")) js += u" " + Convert(result_, Expression());
        ExpectSym(u";");
        Emit(t.line, js + u";");
        return;
      }
      if (w == u"try") return TryStatement();
      if (w == u"throw") {
        Next();
        // "throw;" rethrows the exception being handled.
        if (AcceptSym(u";")) {
          Emit(t.line, Rethrow(t, u"throw without an exception outside catch"));
          return;
        }
        Expr value = Expression();
        ExpectSym(u";");
        // The value is tagged with its C type name from ThrownType, and CatchClause compares
        // e.$ctype with the same names.
        Emit(t.line, u"throw $cexc(" + value.js + u", \"" + ThrownType(KindOf(value)) + u"\");");
        return;
      }
      // Labels are consumed by SwitchStatement, so reaching one here means it is outside a switch.
      if (w == u"case" || w == u"default") Fail(t, u"case outside switch");
    }
    Expr e = Expression();
    ExpectSym(u";");
    Emit(t.line, e.js + u";");
  }

  Expr ParenCondition() {
    ExpectSym(u"(");
    Expr e = Expression();
    ExpectSym(u")");
    return e;
  }

  // Gives a single-statement body its own scope, so a declaration there ends with the body.
  void Body() {
    PushScope();
    Statement(false);
    PopScope();
  }

  void IfStatement() {
    const Token& t = Next();
    Expr cond = ParenCondition();
    Emit(t.line, u"if (" + cond.js + u") {");
    Body();
    // An else binds to the nearest if, because a nested IfStatement inside Body takes it first.
    if (IsWord(u"else")) {
      Emit(Next().line, u"} else {");
      Body();
    }
    Emit(LastLine(), u"}");
  }

  void ForStatement() {
    const Token& t = Next();
    ExpectSym(u"(");
    // The scope opens before the init clause, so loop variables reach the condition, step and
    // body, and it is popped after the loop.
    PushScope();
    Text init;
    if (AtDeclaration()) {
      bool is_const = AcceptWord(u"const");
      TypeRef type = ParseTypeName();
      init = Declarators(type, is_const, true);
    } else if (!IsSym(u";")) {
      init = Expression().js;
    }
    ExpectSym(u";");
    // An empty condition or step is allowed, as in "for (;;)".
    Text cond = IsSym(u";") ? Text() : Expression().js;
    ExpectSym(u";");
    Text step = IsSym(u")") ? Text() : Expression().js;
    ExpectSym(u")");
    Emit(t.line, u"for (" + init + u"; " + cond + u"; " + step + u") {");
    Body();
    PopScope();
    Emit(LastLine(), u"}");
  }

  void SwitchStatement() {
    const Token& t = Next();
    Expr value = ParenCondition();
    ExpectSym(u"{");
    Emit(t.line, u"switch (" + value.js + u") {");
    // All case groups share one scope, as in C.
    PushScope();
    while (!IsSym(u"}")) {
      const Token& c = Peek();
      if (AcceptWord(u"case")) {
        // Conditional rather than Expression, so a comma is not taken into the label.
        Expr label = Conditional();
        ExpectSym(u":");
        Emit(c.line, u"case " + label.js + u":");
      } else if (AcceptWord(u"default")) {
        ExpectSym(u":");
        Emit(c.line, u"default:");
      } else if (c.kind == TokenKind::kEof) {
        Expected(u"'}'");
      } else {
        Statement(false);
      }
    }
    PopScope();
    Emit(Next().line, u"}");
  }

  void TryStatement() {
    const Token& t = Next();
    if (!IsSym(u"{")) Expected(u"'{'");
    Emit(t.line, u"try");
    // The "{" check above makes Statement translate a block here.
    Statement(false);
    bool any = false;
    if (IsWord(u"catch")) {
      any = true;
      // A fresh name holds the caught value, and all handlers test this same name.
      Text e = Temp(u"e");
      bool first = true, caught_all = false;
      while (IsWord(u"catch")) {
        const Token& c = Next();
        // A catch-all must be the last handler.
        if (caught_all) Fail(c, u"A handler after catch-all is never reached");
        PushScope();
        Text cond, bind;
        if (AcceptSym(u"(")) {
          // "catch (...)" leaves cond empty, which makes it a catch-all.
          if (IsSym(u".") && IsSym(u".", 1) && IsSym(u".", 2)) {
            Next();
            Next();
            Next();
          } else {
            CatchClause(e, cond, bind);
          }
          ExpectSym(u")");
        }
        if (!IsSym(u"{")) Expected(u"'{'");
        // Handlers become an if/else chain inside one JS catch. For catch (int x) {} catch (...)
        // {}, the first emits the catch head with if (e.$ctype === "int") { let x = e.$value;, and
        // the second emits else {.
        Text head = first ? CatchHead(e) + u" " : Text(u"else ");
        head += cond.empty() ? Text(u"{") : u"if (" + cond + u") {";
        Emit(c.line, head + bind);
        first = false;
        caught_all = cond.empty();
        // handlers_ holds e while the handler body is translated.
        handlers_.push_back(e);
        Statement(false);
        handlers_.pop_back();
        PopScope();
        Emit(LastLine(), u"}");
      }
      // Without a catch-all, an exception that no handler matched is thrown again.
      Emit(LastLine(), caught_all ? Text(u"}") : u"else throw " + e + u"; }");
    }
    if (IsWord(u"finally")) {
      any = true;
      Emit(Next().line, u"finally");
      if (!IsSym(u"{")) Expected(u"'{'");
      Statement(false);
    }
    // A try needs at least one catch or finally.
    if (!any) Expected(u"'catch'");
  }

  // "T name" of a catch clause: the condition that the exception held in `e`
  // is of that type (empty for any) and the binding of the name.
  void CatchClause(const Text& e, Text& cond, Text& bind) {
    // "catch (e)" with only a name catches as Exception.
    Text cls = u"Exception";
    AcceptWord(u"const");
    Unsupported();
    // A word is taken as the class only when a name or "&" follows it.
    if (IsIdent() && (IsIdent(1) || IsSym(u"&", 1))) cls = Next().text;
    AcceptSym(u"&");
    const Token& name = ExpectName();
    auto kind = CType(cls);
    Text thrown = kind ? ThrownType(*kind) : Text();
    // A C type with no thrown name, such as variant, cannot be caught; Exception itself is
    // allowed.
    if (kind && thrown.empty() && *kind != TypeKind::kException)
      Fail(name, u"Cannot catch a " + cls);
    TypeRef type = MakeType(thrown.empty() ? TypeKind::kException : *kind);
    Symbol& s = Declare(name, Symbol{SymbolKind::kVar, u"", type, nullptr, std::nullopt, nullptr});
    if (!thrown.empty()) {
      // A thrown value of a C type is caught by that type only.
      cond = e + u".$ctype === \"" + thrown + u"\"";
      bind = u" let " + s.js + u" = " + e + u".$value;";
      return;
    }
    // A named class is filtered with $isexc. Plain Exception leaves cond empty, so it catches
    // everything.
    if (cls != u"Exception") cond = u"$isexc(" + e + u", " + JsStringLiteral(cls) + u")";
    bind = u" let " + s.js + u" = " + e + u";";
  }

  // --- expressions ----------------------------------------------------------

  Expr Argument() override { return Assignment(); }

  // The comma operator; the result takes the kind of the last operand.
  Expr Expression() {
    Expr e = Assignment();
    while (AcceptSym(u",")) {
      Expr next = Assignment();
      e = Make(u"(" + e.js + u", " + next.js + u")", KindOf(next));
    }
    return e;
  }

  // The C type name a thrown value of this kind is caught by.
  static Text ThrownType(TypeKind kind) {
    // Other kinds give an empty name, which CatchClause treats as a class type rather than a C
    // type.
    switch (kind) {
      case TypeKind::kInt:
        return u"int";
      case TypeKind::kFloat:
        return u"double";
      case TypeKind::kString:
        return u"string";
      case TypeKind::kChar:
        return u"char";
      case TypeKind::kBool:
        return u"bool";
      default:
        return u"";
    }
  }

  // Calling itself for the right side makes "a = b = c" group as a = (b = c).
  Expr Assignment() {
    const Token& at = Peek();
    Expr left = Conditional();
    static const std::u16string_view kOps[] = {u"=",  u"+=", u"-=", u"*=",  u"/=", u"%=",
                                               u"&=", u"|=", u"^=", u"<<=", u">>="};
    for (auto op : kOps) {
      if (!IsSym(op)) continue;
      Next();
      if (!left.assignable) Fail(at, u"Left side cannot be assigned to");
      Expr right = Assignment();
      if (op != u"=") {
        // Drops the trailing "=", so "<<=" gives "<<".
        Text bin(op.substr(0, op.size() - 1));
        // For a char c, "c += 1" gives Binary("+", $Ord(c), 1) as an int. Convert then wraps it in
        // $Chr, so c becomes the next character.
        return Make(u"(" +
                        Update(left,
                               [&](TextView cur) {
                                 Expr l = left;
                                 l.js = Text(cur);
                                 return Convert(left.type, Binary(bin, l, right));
                               }) +
                        u")",
                    KindOf(left));
      }
      Text value = Convert(left.type, right);
      // Arrays are copied, so the two variables do not share one array.
      if (Is(left.type, TypeKind::kArray)) value = u"$copy(" + value + u")";
      return Make(u"(" + Assign(left, value) + u")", KindOf(left));
    }
    return left;
  }

  static Text CharStep(TextView c, bool up) {
    return u"$Chr($Ord(" + Text(c) + (up ? u") + 1)" : u") - 1)");
  }

  // A char in arithmetic or compared with a number is its code.
  static Expr CharCode(const Expr& e) {
    Expr out = Make(u"$Ord(" + e.js + u")", TypeKind::kInt);
    return out;
  }

  Expr Binary(TextView op, const Expr& in_a, const Expr& in_b) {
    Expr a = in_a, b = in_b;
    bool char_a = Is(a.type, TypeKind::kChar), char_b = Is(b.type, TypeKind::kChar);
    // A char becomes its code when used with a number, or with another char for any operator
    // except "+". Two chars joined by "+" are left as they are.
    if ((char_a && (IsNumber(b.type) || (char_b && op != u"+"))) || (char_b && IsNumber(a.type))) {
      if (char_a) a = CharCode(a);
      if (char_b) b = CharCode(b);
    }
    // int/int uses $div; any other "/" gives a float.
    if (op == u"/" && Is(a.type, TypeKind::kInt) && Is(b.type, TypeKind::kInt))
      return Make(u"$div(" + a.js + u", " + b.js + u")", TypeKind::kInt);
    if (op == u"%") return Make(u"$mod(" + a.js + u", " + b.js + u")", Arith(a, b));
    TypeKind kind = Arith(a, b);
    if (op == u"/") kind = TypeKind::kFloat;
    if (op == u"+" && (IsText(a.type) || IsText(b.type))) kind = TypeKind::kString;
    if (op == u"&" || op == u"|" || op == u"^" || op == u"<<" || op == u">>") kind = TypeKind::kInt;
    Expr e = Make(u"(" + a.js + u" " + Text(op) + u" " + b.js + u")", kind);
    // Folds constants for +, - and * only, which supplies the array sizes checked in Declarators.
    if (a.value && b.value) {
      if (op == u"+") e.value = *a.value + *b.value;
      if (op == u"-") e.value = *a.value - *b.value;
      if (op == u"*") e.value = *a.value * *b.value;
    }
    return e;
  }

  Expr Conditional() {
    Expr cond = Binary(0);
    if (!AcceptSym(u"?")) return cond;
    return ConditionalRest(cond);
  }

  // After "?"; out of line for the same reason as Combine.
  [[gnu::noinline]] Expr ConditionalRest(const Expr& cond) {
    Expr a = Assignment();
    ExpectSym(u":");
    Expr b = Conditional();
    // When the branch kinds differ, the common arithmetic kind is used.
    TypeKind kind = KindOf(a) == KindOf(b) ? KindOf(a) : Arith(a, b);
    return Make(u"(" + cond.js + u" ? " + a.js + u" : " + b.js + u")", kind);
  }

  // Binary operators by precedence level, loosest first.
  static int BinaryLevel(TextView op) {
    static const std::map<Text, int> kLevels = {
        {u"||", 0}, {u"&&", 1}, {u"|", 2}, {u"^", 3},  {u"&", 4},  {u"==", 5},
        {u"!=", 5}, {u"<", 6},  {u">", 6}, {u"<=", 6}, {u">=", 6}, {u"<<", 7},
        {u">>", 7}, {u"+", 8},  {u"-", 8}, {u"*", 9},  {u"/", 9},  {u"%", 9}};
    auto it = kLevels.find(Text(op));
    // Gives -1 for anything that is not a binary operator, such as ")" or "?", and since min_level
    // is never below 0 this ends the loop.
    return it == kLevels.end() ? -1 : it->second;
  }

  // Operators of `min_level` and tighter, by precedence climbing: one frame
  // per operand rather than one per level, so nesting costs little stack.
  Expr Binary(int min_level) {
    Expr left = Unary();
    while (true) {
      const Token& t = Peek();
      const int level = t.kind == TokenKind::kSymbol ? BinaryLevel(t.text) : -1;
      // For "a - b - c", the right side is parsed at level 9 and stops at the second "-". The loop
      // then combines (a - b) with c, which keeps the operators left-associative.
      if (level < min_level) return left;
      const Text op = Next().text;
      left = Combine(level, op, left, Binary(level + 1));
    }
  }

  // Kept out of line: its temporaries would otherwise sit in every frame of
  // the recursion above.
  [[gnu::noinline]] Expr Combine(int level, TextView op, const Expr& left, const Expr& right) {
    // 1 or 0, as C gives, not one of the operands.
    if (level <= 1)
      return Make(u"+(!!" + left.js + u" " + Text(op) + u" !!" + right.js + u")", TypeKind::kInt);
    // Comparisons give 1 or 0, and a char compared with a number is compared by its code.
    if (level == 5 || level == 6) {
      Expr l = left, r = right;
      if (Is(l.type, TypeKind::kChar) && IsNumber(r.type)) l = CharCode(l);
      if (Is(r.type, TypeKind::kChar) && IsNumber(l.type)) r = CharCode(r);
      return Make(u"+(" + l.js + u" " + Text(op) + u" " + r.js + u")", TypeKind::kInt);
    }
    return Binary(op, left, right);
  }

  Expr Unary() {
    Nesting nesting(*this);
    const Token& t = Peek();
    // "!x" gives 1 or 0 rather than a JS boolean.
    if (AcceptSym(u"!")) return Make(u"+!" + Unary().js, TypeKind::kInt);
    if (AcceptSym(u"~")) return Make(u"~" + Unary().js, TypeKind::kInt);
    if (AcceptSym(u"-")) return Negate(Unary());
    if (AcceptSym(u"+")) return Unary();
    if (IsSym(u"++") || IsSym(u"--")) {
      bool inc = Next().text == u"++";
      Expr e = Unary();
      if (!e.assignable) Fail(t, u"Variable required");
      // A char steps to the next character code.
      if (Is(e.type, TypeKind::kChar) || e.base)
        return Make(u"(" + Update(e, [&](TextView cur) { return CharStep(cur, inc); }) + u")",
                    TypeKind::kChar);
      return Make(Text(inc ? u"++" : u"--") + e.js, KindOf(e));
    }
    // Matches a cast such as "(long long)x": the type word is at 1, MoreTypeWords(1) is 1, and ")"
    // is at 3.
    if (IsSym(u"(") && IsType(1) && IsSym(u")", 2 + MoreTypeWords(1))) {
      Next();
      TypeKind kind = ParseTypeName()->kind;
      // Consumes the ")" after the type.
      Next();
      return Cast(kind, Unary());
    }
    return Postfix();
  }

  Expr Postfix() {
    Expr e = Primary();
    while (true) {
      if (AcceptSym(u".") || AcceptSym(u"->")) {
        e = Member(e);
      } else if (AcceptSym(u"[")) {
        e = Index(e, Expression());
        ExpectSym(u"]");
      } else if (IsSym(u"(")) {
        // Calls the value of any expression, such as a member or an indexed element.
        e = CallPlain(e.js, Arguments());
      } else if (IsSym(u"++") || IsSym(u"--")) {
        const Token& op = Next();
        if (!e.assignable) Fail(op, u"Variable required");
        if (Is(e.type, TypeKind::kChar) || e.base) {
          // The arrow function receives the old char as tmp, assigns the stepped char, and returns
          // the old value, as a postfix operator must.
          Text tmp = Temp(u"p");
          e = Make(u"((" + tmp + u") => (" + Assign(e, CharStep(tmp, op.text == u"++")) + u", " +
                       tmp + u"))(" + e.js + u")",
                   TypeKind::kChar);
        } else {
          e = Make(e.js + op.text, KindOf(e));
        }
      } else {
        return e;
      }
    }
  }

  Expr Primary() {
    const Token t = Peek();
    if (t.kind == TokenKind::kNumber) {
      Next();
      return NumberLiteral(t);
    }
    if (t.kind == TokenKind::kString) {
      Next();
      // A string literal of one character is typed as a char.
      return Make(JsStringLiteral(t.text),
                  t.text.size() == 1 ? TypeKind::kChar : TypeKind::kString);
    }
    if (AcceptSym(u"(")) {
      Expr e = Expression();
      ExpectSym(u")");
      return Parenthesized(e);
    }
    if (AcceptSym(u"[")) {
      Text items;
      while (!IsSym(u"]")) {
        if (!items.empty()) items += u", ";
        items += Assignment().js;
        if (!AcceptSym(u",")) break;
      }
      ExpectSym(u"]");
      // A bracket list is read as a dynamic array literal.
      return Make(u"[" + items + u"]", TypeKind::kDynArray);
    }
    if (t.kind != TokenKind::kIdent) Expected(u"Expression");
    if (t.text == u"true" || t.text == u"false") {
      Next();
      return Make(t.text, TypeKind::kBool);
    }
    if (t.text == u"null" || t.text == u"NULL") {
      Next();
      return Make(u"null", TypeKind::kObject);
    }
    // A functional cast such as "int(x)" takes exactly one argument.
    if (IsType() && IsSym(u"(", 1)) {
      TypeKind kind = *CType(Next().text);
      std::vector<Expr> args = Arguments();
      if (args.size() != 1) Fail(t, u"Invalid typecast");
      return Cast(kind, args[0]);
    }
    if (!IsName()) Expected(u"Expression");
    Next();
    if (const Symbol* sym = Lookup(t.text)) {
      if (sym->kind == SymbolKind::kFunc) {
        // A function named without a call gives a reference to it.
        if (!IsSym(u"(")) return Make(sym->js, TypeKind::kObject);
        std::vector<Expr> args = Arguments();
        const FuncSig& sig = *sym->sig;
        for (size_t i = 0; i < args.size() && i < sig.params.size() && i < sig.by_ref.size(); ++i)
          if (!sig.by_ref[i]) args[i].js = Convert(sig.params[i], args[i]);
        return CallUser(t, *sym, std::move(args));
      }
      return NameExpr(*sym);
    }
    if (IsPascalRoutine(t.text)) {
      if (!IsSym(u"(")) Expected(u"'('");
      return *PascalRoutine(t, Arguments());
    }
    if (auto host = HostVarParams(t.text)) {
      if (!IsSym(u"(")) {
        Expr e = Make(t.text, TypeKind::kObject);
        return e;
      }
      return CallHost(t, *host, Arguments());
    }
    RequireKnown(t);
    if (IsSym(u"(")) return CallUnknown(t.text, Arguments());
    // An unresolved name that passes RequireKnown is untyped but can be assigned to.
    Expr e = Make(t.text, TypeKind::kUnknown);
    e.assignable = true;
    return e;
  }

  // Greater than zero while a function body is being translated; it gates return.
  int functions_ = 0;
  TypeRef result_;  // of the function being translated
};

}  // namespace

// Entry point: builds a translator over one source and returns the result of Run.
Translation TranslateC(TextView source, const HostSignatures& host) {
  return CTranslator(source, host).Run();
}

}  // namespace leafcast::lang
