#include <initializer_list>
#include <optional>
#include <set>

#include "runtime/lang/front_ends.h"
#include "runtime/lang/translator.h"

namespace leafcast::lang {

// The kind of a built-in type name (lower case); nullopt for none.
std::optional<TypeKind> PascalBuiltinType(TextView lower);
// The type of a caught exception: Message and ClassName.
TypeRef PascalExceptionType();

class PascalTranslator : public Translator {
 public:
  PascalTranslator(TextView source, const HostSignatures& host)
      : Translator(source, Language::kPascal, host) {}

 private:
  bool IsReserved(TextView word) const override;
  void Parse() override;

  // Declarations.
  struct Param {
    Token name;
    bool by_ref;
    TypeRef type;
    Text default_js;
  };
  void Declarations();
  void Uses();
  void VarDeclaration();
  Text Initializer(const TypeRef& type);
  void ConstDeclaration();
  void TypeDeclaration();
  int ConstBound();
  TypeRef ParseType();
  void RoutineDeclaration();

  // Statements.
  void StatementList(std::initializer_list<std::u16string_view> ends);
  void Body();
  void Statement();
  void SimpleStatement();
  void IfStatement();
  void CaseStatement();
  void ForStatement();
  void WithStatement();
  void TryStatement();
  bool AtStatementEnd() const;
  void RaiseStatement();
  void ExitStatement();

  // Expressions.
  Expr Argument() override { return Expression(); }
  Expr Expression();
  static Expr Logic(const Expr& a, const Expr& b, bool is_and);
  Expr SimpleExpression();
  Expr Term();
  Expr Factor();
  Expr SetConstructor();
  Expr Designator();
};
namespace {

const std::set<Text>& Reserved() {
  static const std::set<Text> words = {u"and",
                                       u"array",
                                       u"begin",
                                       u"case",
                                       u"const",
                                       u"div",
                                       u"do",
                                       u"downto",
                                       u"else",
                                       u"end",
                                       u"except",
                                       u"finally",
                                       u"for",
                                       u"function",
                                       u"if",
                                       u"in",
                                       u"implementation",
                                       u"interface",
                                       u"mod",
                                       u"nil",
                                       u"not",
                                       u"of",
                                       u"or",
                                       u"procedure",
                                       u"program",
                                       u"raise",
                                       u"record",
                                       u"repeat",
                                       u"set",
                                       u"shl",
                                       u"shr",
                                       u"then",
                                       u"to",
                                       u"try",
                                       u"type",
                                       u"unit",
                                       u"until",
                                       u"uses",
                                       u"var",
                                       u"while",
                                       u"with",
                                       u"xor",
                                       u"initialization",
                                       u"finalization",
                                       u"label",
                                       u"on"};
  return words;
}

TypeRef TypeOfKind(TypeKind kind) {
  if (kind == TypeKind::kException) return PascalExceptionType();
  if (kind == TypeKind::kDynArray) return DynArrayOf(MakeType(TypeKind::kString));
  return MakeType(kind);
}

Text Num(long long v) {
  std::string s = std::to_string(v);
  return Text(s.begin(), s.end());
}

}  // namespace

std::optional<TypeKind> PascalBuiltinType(TextView lower) {
  static const std::map<Text, TypeKind> types = {{u"integer", TypeKind::kInt},
                                                 {u"int64", TypeKind::kInt},
                                                 {u"cardinal", TypeKind::kInt},
                                                 {u"longint", TypeKind::kInt},
                                                 {u"longword", TypeKind::kInt},
                                                 {u"byte", TypeKind::kInt},
                                                 {u"word", TypeKind::kInt},
                                                 {u"smallint", TypeKind::kInt},
                                                 {u"shortint", TypeKind::kInt},
                                                 {u"uint64", TypeKind::kInt},
                                                 {u"nativeint", TypeKind::kInt},
                                                 {u"double", TypeKind::kFloat},
                                                 {u"real", TypeKind::kFloat},
                                                 {u"single", TypeKind::kFloat},
                                                 {u"extended", TypeKind::kFloat},
                                                 {u"currency", TypeKind::kFloat},
                                                 {u"tdatetime", TypeKind::kFloat},
                                                 {u"boolean", TypeKind::kBool},
                                                 {u"string", TypeKind::kString},
                                                 {u"ansistring", TypeKind::kString},
                                                 {u"widestring", TypeKind::kString},
                                                 {u"unicodestring", TypeKind::kString},
                                                 {u"shortstring", TypeKind::kString},
                                                 {u"pchar", TypeKind::kString},
                                                 {u"char", TypeKind::kChar},
                                                 {u"widechar", TypeKind::kChar},
                                                 {u"ansichar", TypeKind::kChar},
                                                 {u"variant", TypeKind::kVariant},
                                                 {u"olevariant", TypeKind::kVariant},
                                                 {u"exception", TypeKind::kException},
                                                 {u"arraystring", TypeKind::kDynArray}};
  auto it = types.find(Text(lower));
  if (it == types.end()) return std::nullopt;
  return it->second;
}

TypeRef PascalExceptionType() {
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::kException;
  t->fields = {{u"Message", MakeType(TypeKind::kString)},
               {u"ClassName", MakeType(TypeKind::kString)}};
  return t;
}

bool PascalTranslator::IsReserved(TextView word) const {
  return Reserved().count(LowerAscii(word)) > 0;
}

void PascalTranslator::Parse() {
  if (AcceptWord(u"program") || AcceptWord(u"unit")) {
    ExpectName();
    ExpectSym(u";");
  }
  Declarations();
  if (IsWord(u"begin")) {
    const Token& begin = Next();
    Emit(begin.line, u"(function () {");
    StatementList({u"end"});
    const Token& end = ExpectWord(u"end");
    Emit(end.line, u"})();");
    ExpectSym(u".");
  } else if (IsWord(u"end") && IsSym(u".", 1)) {
    Next();
    Next();
  } else if (Peek().kind != TokenKind::kEof) {
    Expected(u"'begin'");
  }
}

void PascalTranslator::Declarations() {
  while (true) {
    if (Peek().kind == TokenKind::kInclude) {
      const Token& t = Next();
      EmitInclude(t.line, t.text);
    } else if (IsWord(u"uses")) {
      Uses();
    } else if (IsWord(u"var")) {
      Next();
      while (IsName()) VarDeclaration();
    } else if (IsWord(u"const")) {
      Next();
      while (IsName()) ConstDeclaration();
    } else if (IsWord(u"type")) {
      Next();
      while (IsName()) TypeDeclaration();
    } else if (IsWord(u"procedure") || IsWord(u"function")) {
      RoutineDeclaration();
    } else if (IsWord(u"interface") || IsWord(u"implementation")) {
      Next();
    } else {
      return;
    }
  }
}

void PascalTranslator::Uses() {
  Next();
  do {
    if (Peek().kind == TokenKind::kString) {
      const Token& t = Next();
      EmitInclude(t.line, t.text);
    } else {
      ExpectName();
      if (AcceptWord(u"in")) {
        if (Peek().kind != TokenKind::kString) Expected(u"String");
        const Token& t = Next();
        EmitInclude(t.line, t.text);
      }
    }
  } while (AcceptSym(u","));
  ExpectSym(u";");
}

void PascalTranslator::VarDeclaration() {
  std::vector<Token> names{ExpectName()};
  while (AcceptSym(u",")) names.push_back(ExpectName());
  ExpectSym(u":");
  TypeRef type = ParseType();
  std::optional<Text> init;
  if (AcceptSym(u"=")) init = Initializer(type);
  ExpectSym(u";");
  Text js = u"var ";
  for (size_t i = 0; i < names.size(); ++i) {
    Symbol& s = Declare(names[i], Symbol{SymbolKind::kVar, u"", type, nullptr, std::nullopt});
    if (i) js += u", ";
    js += s.js + u" = " + (init ? *init : DefaultValue(type));
  }
  Emit(names[0].line, js + u";");
}

// A constant's value; "(a, b, c)" for a fixed array.
Text PascalTranslator::Initializer(const TypeRef& type) {
  if (type && (type->kind == TypeKind::kArray || type->kind == TypeKind::kDynArray) &&
      IsSym(u"(")) {
    Next();
    Text items;
    if (type->kind == TypeKind::kArray)
      for (int i = 0; i < type->low; ++i) items += u"undefined, ";
    int n = 0;
    do {
      if (n++) items += u", ";
      items += Initializer(type->elem);
    } while (AcceptSym(u","));
    ExpectSym(u")");
    Text js = u"[" + items + u"]";
    if (type->kind == TypeKind::kArray && type->low)
      js = u"$copy(Object.defineProperty(" + js + u", \"$low\", {value: " + Num(type->low) + u"}))";
    return js;
  }
  return Expression().js;
}

void PascalTranslator::ConstDeclaration() {
  const Token& name = ExpectName();
  TypeRef type;
  if (AcceptSym(u":")) type = ParseType();
  ExpectSym(u"=");
  Expr value;
  if (type) {
    value.js = Initializer(type);
    value.type = type;
  } else {
    value = Expression();
  }
  ExpectSym(u";");
  Symbol& s = Declare(name, Symbol{type ? SymbolKind::kVar : SymbolKind::kConst, u"", value.type,
                                   nullptr, value.value});
  Emit(name.line, u"var " + s.js + u" = " + value.js + u";");
}

void PascalTranslator::TypeDeclaration() {
  const Token& name = ExpectName();
  ExpectSym(u"=");
  if (IsWord(u"class")) Fail(Peek(), u"Class declarations are not supported");
  TypeRef type = ParseType();
  ExpectSym(u";");
  Declare(name, Symbol{SymbolKind::kType, u"", type, nullptr, std::nullopt});
}

int PascalTranslator::ConstBound() {
  const Token& at = Peek();
  Expr e = SimpleExpression();
  if (!e.value) Fail(at, u"Constant expression expected");
  return static_cast<int>(*e.value);
}

TypeRef PascalTranslator::ParseType() {
  const Token& at = Peek();
  if (AcceptWord(u"array")) {
    if (AcceptSym(u"[")) {
      std::vector<std::pair<int, int>> dims;
      do {
        int low = ConstBound();
        ExpectSym(u"..");
        int high = ConstBound();
        if (low < 0 || high < low) Fail(at, u"Invalid array bounds");
        dims.emplace_back(low, high);
      } while (AcceptSym(u","));
      ExpectSym(u"]");
      ExpectWord(u"of");
      TypeRef elem = ParseType();
      for (auto it = dims.rbegin(); it != dims.rend(); ++it)
        elem = ArrayOf(elem, it->first, it->second);
      return elem;
    }
    ExpectWord(u"of");
    return DynArrayOf(AcceptWord(u"const") ? MakeType(TypeKind::kVariant) : ParseType());
  }
  if (AcceptWord(u"record")) {
    auto t = std::make_shared<Type>();
    t->kind = TypeKind::kRecord;
    while (IsName()) {
      std::vector<Token> names{ExpectName()};
      while (AcceptSym(u",")) names.push_back(ExpectName());
      ExpectSym(u":");
      TypeRef ft = ParseType();
      for (const auto& n : names) t->fields.push_back({n.text, ft});
      if (!AcceptSym(u";")) break;
    }
    if (IsWord(u"case")) Fail(Peek(), u"Variant records are not supported");
    ExpectWord(u"end");
    return t;
  }
  if (AcceptWord(u"set")) {
    ExpectWord(u"of");
    ParseType();
    return MakeType(TypeKind::kSet);
  }
  if (AcceptSym(u"^")) {
    ParseType();
    return MakeType(TypeKind::kObject);
  }
  if (IsSym(u"(")) {
    const Token& open = Next();
    Text js = u"var ";
    int n = 0;
    do {
      const Token& item = ExpectName();
      Symbol& s = Declare(item, Symbol{SymbolKind::kConst, u"", MakeType(TypeKind::kInt), nullptr,
                                       static_cast<double>(n)});
      if (n) js += u", ";
      js += s.js + u" = " + Num(n++);
    } while (AcceptSym(u","));
    ExpectSym(u")");
    Emit(open.line, js + u";");
    return MakeType(TypeKind::kInt);
  }
  if (IsWord(u"procedure") || IsWord(u"function")) {
    bool is_function = IsWord(u"function");
    Next();
    if (AcceptSym(u"(")) {
      int depth = 1;
      while (depth && Peek().kind != TokenKind::kEof) {
        if (IsSym(u"(")) ++depth;
        if (IsSym(u")")) --depth;
        Next();
      }
    }
    if (is_function) {
      ExpectSym(u":");
      ParseType();
    }
    if (AcceptWord(u"of")) ExpectName();
    return MakeType(TypeKind::kObject);
  }
  if (IsName() && !IsSym(u"..", 1)) {
    const Token& name = Next();
    Text lower = LowerAscii(name.text);
    if (lower == u"string" && AcceptSym(u"[")) {
      ConstBound();
      ExpectSym(u"]");
    }
    if (const Symbol* s = Lookup(name.text); s && s->kind == SymbolKind::kType) return s->type;
    if (auto kind = PascalBuiltinType(lower)) return TypeOfKind(*kind);
    return MakeType(TypeKind::kObject);
  }
  if (IsWord(u"string")) {
    Next();
    return MakeType(TypeKind::kString);
  }
  if (Peek().kind == TokenKind::kString) {
    Next();
    ExpectSym(u"..");
    if (Peek().kind != TokenKind::kString) Expected(u"Constant expression");
    Next();
    return MakeType(TypeKind::kChar);
  }
  if (Peek().kind == TokenKind::kNumber || IsSym(u"-") || IsName()) {
    ConstBound();
    ExpectSym(u"..");
    ConstBound();
    return MakeType(TypeKind::kInt);
  }
  Expected(u"Type");
}

void PascalTranslator::RoutineDeclaration() {
  const Token& kw = Next();
  bool is_function = LowerAscii(kw.text) == u"function";
  const Token name = ExpectName();
  if (IsSym(u".")) Fail(Peek(), u"Class declarations are not supported");
  std::vector<Param> params;
  if (AcceptSym(u"(")) {
    while (!IsSym(u")")) {
      bool by_ref = IsWord(u"var") || IsWord(u"out");
      if (by_ref || IsWord(u"const")) Next();
      std::vector<Token> names{ExpectName()};
      while (AcceptSym(u",")) names.push_back(ExpectName());
      TypeRef type = MakeType(TypeKind::kVariant);
      if (AcceptSym(u":")) type = ParseType();
      Text def;
      if (AcceptSym(u"=")) def = Expression().js;
      for (const auto& n : names) params.push_back({n, by_ref, type, def});
      if (!AcceptSym(u";")) break;
    }
    ExpectSym(u")");
  }
  TypeRef result;
  if (is_function) {
    ExpectSym(u":");
    result = ParseType();
  }
  ExpectSym(u";");
  bool forward = false;
  while (IsWord(u"forward") || IsWord(u"overload") || IsWord(u"stdcall") || IsWord(u"register") ||
         IsWord(u"cdecl") || IsWord(u"inline")) {
    forward |= LowerAscii(Next().text) == u"forward";
    ExpectSym(u";");
  }
  auto sig = std::make_shared<FuncSig>();
  sig->is_function = is_function;
  sig->result = result;
  for (const auto& p : params) {
    sig->by_ref.push_back(p.by_ref);
    if (p.default_js.empty()) sig->required = sig->by_ref.size();
  }
  Symbol& fn = Declare(name, Symbol{SymbolKind::kFunc, u"", result, sig, std::nullopt});
  if (forward) return;

  Text head = u"function " + fn.js + u"(";
  Text entry;
  PushScope();
  for (size_t i = 0; i < params.size(); ++i) {
    const Param& p = params[i];
    Symbol& s = Declare(p.name, Symbol{p.by_ref ? SymbolKind::kRef : SymbolKind::kVar, u"", p.type,
                                       nullptr, std::nullopt});
    if (i) head += u", ";
    head += s.js;
    if (!p.default_js.empty()) head += u" = " + p.default_js;
    if (!p.by_ref && (Is(p.type, TypeKind::kRecord) || Is(p.type, TypeKind::kArray)))
      entry += u" " + s.js + u" = $copy(" + s.js + u");";
  }
  head += u") {" + entry;
  if (is_function) head += DeclareResult(name, u"Result", result);
  Emit(kw.line, head);
  routines_.push_back({Key(name.text), is_function});
  Declarations();
  ExpectWord(u"begin");
  StatementList({u"end"});
  const Token& end = ExpectWord(u"end");
  ExpectSym(u";");
  Emit(end.line, is_function ? u"return Result; }" : u"}");
  routines_.pop_back();
  PopScope();
}

void PascalTranslator::StatementList(std::initializer_list<std::u16string_view> ends) {
  auto at_end = [&] {
    for (auto w : ends)
      if (IsWord(w)) return true;
    return Peek().kind == TokenKind::kEof;
  };
  while (!at_end()) {
    Statement();
    if (AcceptSym(u";")) continue;
    if (at_end()) break;
    Expected(u"';'");
  }
}

void PascalTranslator::Body() {
  if (IsSym(u";") || IsWord(u"else") || IsWord(u"end")) return;
  Statement();
}

void PascalTranslator::Statement() {
  const Token& t = Peek();
  if (t.kind == TokenKind::kInclude) {
    Next();
    EmitInclude(t.line, t.text);
    return;
  }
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
    Emit(t.line, LowerAscii(Next().text) + u";");
  } else if (IsName()) {
    SimpleStatement();
  } else {
    Fail(t, u"Statement expected");
  }
}

void PascalTranslator::SimpleStatement() {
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
    Text sum = u"(" + target.js + u" " + Text(op.substr(0, 1)) + u" " + value.js + u")";
    Emit(first.line, Assign(target, sum) + u";");
    return;
  }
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
    if (!AcceptSym(u";")) break;
  }
  if (IsWord(u"else") || IsWord(u"otherwise")) {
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
  Text limit = Temp(u"f");
  Text step;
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
    if (target.type && !target.type->fields.empty()) {
      PushScope();
      ++scopes;
      for (const auto& f : target.type->fields) {
        Token name = t;
        name.text = f.name;
        Declare(name, Symbol{SymbolKind::kVar, tmp + u"." + f.name, f.type, nullptr, std::nullopt});
      }
    } else {
      head += u" with (" + tmp + u") {";
      ++js_withs;
    }
  } while (AcceptSym(u","));
  ExpectWord(u"do");
  Emit(t.line, head);
  Body();
  Emit(LastLine(), Text(js_withs, u'}') + u" }");
  while (scopes--) PopScope();
}

void PascalTranslator::TryStatement() {
  const Token& t = Next();
  Emit(t.line, u"try {");
  StatementList({u"except", u"finally"});
  if (IsWord(u"finally")) {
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
      if (IsSym(u":", 1)) {
        name = ExpectName();
        Next();
      }
      const Token& cls = ExpectName();
      ExpectWord(u"do");
      Text open =
          Text(first ? u"" : u"else ") + u"if ($isexc(" + e + u", " + Quote(cls.text) + u")) {";
      first = false;
      PushScope();
      if (name) {
        Symbol& s = Declare(
            *name, Symbol{SymbolKind::kVar, u"", PascalExceptionType(), nullptr, std::nullopt});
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
      Emit(LastLine(), u"else { throw " + e + u"; }");
    }
  } else {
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
  if (AtStatementEnd()) {
    Emit(t.line, Rethrow(t, u"Re-raising an exception only allowed in exception handlers"));
    return;
  }
  if (IsName() && IsSym(u".", 1) && IsIdent(2) && LowerAscii(Peek(2).text) == u"create" &&
      !Lookup(Peek().text)) {
    const Token& cls = Next();
    Next();
    Next();
    std::vector<Expr> args = Arguments();
    if (args.size() != 1) Fail(cls, u"Exception message expected");
    Emit(t.line, u"throw $raise(" + Quote(cls.text) + u", " + args[0].js + u");");
    return;
  }
  Expr value = Expression();
  Emit(t.line, u"throw $exc(" + value.js + u");");
}

void PascalTranslator::ExitStatement() {
  const Token& t = Next();
  std::optional<Expr> value;
  if (AcceptSym(u"(")) {
    if (!IsSym(u")")) value = Expression();
    ExpectSym(u")");
  }
  bool in_function = InFunction();
  if (value) {
    if (!in_function) Fail(t, u"Too many actual parameters");
    Emit(t.line, u"return (Result = " + value->js + u");");
  } else {
    Emit(t.line, in_function ? u"return Result;" : u"return;");
  }
}

Expr PascalTranslator::Expression() {
  Expr left = SimpleExpression();
  while (true) {
    static const std::pair<std::u16string_view, std::u16string_view> kRel[] = {
        {u"=", u" == "}, {u"<>", u" != "}, {u"<", u" < "},
        {u">", u" > "},  {u"<=", u" <= "}, {u">=", u" >= "}};
    bool matched = false;
    for (const auto& [sym, js] : kRel) {
      if (!IsSym(sym)) continue;
      Next();
      Expr right = SimpleExpression();
      left = Make(u"(" + left.js + Text(js) + right.js + u")", TypeKind::kBool);
      matched = true;
      break;
    }
    if (matched) continue;
    if (IsWord(u"in")) {
      Next();
      Expr right = SimpleExpression();
      left = Make(u"$in(" + left.js + u", " + right.js + u")", TypeKind::kBool);
      continue;
    }
    return left;
  }
}

// Pascal's and/or: logical (short-circuit) on booleans, bitwise on integers.
Expr PascalTranslator::Logic(const Expr& a, const Expr& b, bool is_and) {
  bool bools = Is(a.type, TypeKind::kBool) || Is(b.type, TypeKind::kBool);
  bool ints = Is(a.type, TypeKind::kInt) || Is(b.type, TypeKind::kInt);
  if (bools && !ints)
    return Make(u"(" + a.js + (is_and ? u" && " : u" || ") + b.js + u")", TypeKind::kBool);
  if (ints && !bools)
    return Make(u"(" + a.js + (is_and ? u" & " : u" | ") + b.js + u")", TypeKind::kInt);
  return Make(Text(is_and ? u"$and(" : u"$or(") + a.js + u", () => " + b.js + u")",
              TypeKind::kUnknown);
}

Expr PascalTranslator::SimpleExpression() {
  Expr left = Term();
  while (true) {
    if (IsSym(u"+") || IsSym(u"-")) {
      bool plus = Next().text == u"+";
      left = Sum(left, plus, Term());
    } else if (IsWord(u"or")) {
      Next();
      left = Logic(left, Term(), false);
    } else if (IsWord(u"xor")) {
      Next();
      Expr right = Term();
      if (Is(left.type, TypeKind::kBool) || Is(right.type, TypeKind::kBool))
        left = Make(u"(" + left.js + u" !== " + right.js + u")", TypeKind::kBool);
      else if (Is(left.type, TypeKind::kInt) || Is(right.type, TypeKind::kInt))
        left = Make(u"(" + left.js + u" ^ " + right.js + u")", TypeKind::kInt);
      else
        left = Make(u"$xor(" + left.js + u", " + right.js + u")", TypeKind::kUnknown);
    } else {
      return left;
    }
  }
}

Expr PascalTranslator::Term() {
  Expr left = Factor();
  while (true) {
    if (IsSym(u"*") || IsSym(u"/")) {
      bool times = Next().text == u"*";
      Expr right = Factor();
      std::optional<double> v;
      if (times && left.value && right.value) v = *left.value * *right.value;
      left = Make(u"(" + left.js + (times ? u" * " : u" / ") + right.js + u")",
                  times ? Arith(left, right) : TypeKind::kFloat);
      left.value = v;
    } else if (IsWord(u"div") || IsWord(u"mod")) {
      bool div = LowerAscii(Next().text) == u"div";
      Expr right = Factor();
      left = Make(Text(div ? u"$div(" : u"$mod(") + left.js + u", " + right.js + u")",
                  div ? TypeKind::kInt : Arith(left, right));
    } else if (IsWord(u"and")) {
      Next();
      left = Logic(left, Factor(), true);
    } else if (IsWord(u"shl") || IsWord(u"shr")) {
      bool shl = LowerAscii(Next().text) == u"shl";
      Expr right = Factor();
      left = Make(u"(" + left.js + (shl ? u" << " : u" >>> ") + right.js + u")", TypeKind::kInt);
    } else {
      return left;
    }
  }
}

Expr PascalTranslator::Factor() {
  const Token& t = Peek();
  switch (t.kind) {
    case TokenKind::kNumber:
      Next();
      return NumberLiteral(t);
    case TokenKind::kString:
      Next();
      return Make(Quote(t.text), t.text.size() == 1 ? TypeKind::kChar : TypeKind::kString);
    case TokenKind::kSymbol:
      if (AcceptSym(u"(")) {
        Expr e = Expression();
        ExpectSym(u")");
        e.js = u"(" + e.js + u")";
        e.assignable = false;
        e.base.reset();
        return e;
      }
      if (AcceptSym(u"[")) return SetConstructor();
      if (AcceptSym(u"-")) {
        Expr e = Factor();
        e.js = u"(-" + e.js + u")";
        if (e.value) e.value = -*e.value;
        e.assignable = false;
        e.base.reset();
        return e;
      }
      if (AcceptSym(u"+")) return Factor();
      if (AcceptSym(u"@")) return Factor();
      break;
    case TokenKind::kIdent: {
      Text lower = LowerAscii(t.text);
      if (lower == u"not") {
        Next();
        Expr e = Factor();
        if (Is(e.type, TypeKind::kBool)) return Make(u"!" + e.js, TypeKind::kBool);
        if (Is(e.type, TypeKind::kInt)) return Make(u"~" + e.js, TypeKind::kInt);
        return Make(u"$not(" + e.js + u")", TypeKind::kUnknown);
      }
      if (lower == u"nil") {
        Next();
        return Make(u"null", TypeKind::kObject);
      }
      if ((lower == u"true" || lower == u"false") && !Lookup(t.text)) {
        Next();
        return Make(lower, TypeKind::kBool);
      }
      if (IsName()) return Designator();
      break;
    }
    default:
      break;
  }
  Expected(u"Expression");
}

Expr PascalTranslator::SetConstructor() {
  Text items, ranges;
  if (!IsSym(u"]")) {
    do {
      Expr lo = Expression();
      if (AcceptSym(u"..")) {
        Expr hi = Expression();
        ranges += Text(ranges.empty() ? u"" : u", ") + u"[" + lo.js + u", " + hi.js + u"]";
      } else {
        items += Text(items.empty() ? u"" : u", ") + lo.js;
      }
    } while (AcceptSym(u","));
  }
  ExpectSym(u"]");
  return Make(u"$set([" + items + u"], [" + ranges + u"])", TypeKind::kSet);
}

Expr PascalTranslator::Designator() {
  const Token t = ExpectName();
  Expr e;
  const Symbol* sym = Lookup(t.text);
  if (IsOwnFunction(t) && IsSym(u":=")) {
    e = NameExpr(*Lookup(u"Result"));
  } else if (sym && sym->kind == SymbolKind::kFunc) {
    e = CallUser(t, *sym, IsSym(u"(") ? Arguments() : std::vector<Expr>{});
  } else if (sym && sym->kind == SymbolKind::kType) {
    std::vector<Expr> args = Arguments();
    if (args.size() != 1) Fail(t, u"Invalid typecast");
    e = Cast(sym->type->kind, args[0]);
  } else if (sym) {
    e = NameExpr(*sym);
  } else if (auto kind = PascalBuiltinType(LowerAscii(t.text)); kind && IsSym(u"(")) {
    std::vector<Expr> args = Arguments();
    if (args.size() != 1) Fail(t, u"Invalid typecast");
    e = Cast(*kind, args[0]);
  } else if (IsPascalRoutine(t.text)) {
    e = *PascalRoutine(t, IsSym(u"(") ? Arguments() : std::vector<Expr>{});
  } else if (auto host = HostVarParams(t.text)) {
    e = CallHost(t, *host, IsSym(u"(") ? Arguments() : std::vector<Expr>{});
  } else {
    e.js = t.text;
    e.type = MakeType(TypeKind::kUnknown);
    e.assignable = true;
    if (IsSym(u"(")) e = CallPlain(t.text, Arguments());
  }
  while (true) {
    if (AcceptSym(u".")) {
      e = Member(e);
    } else if (AcceptSym(u"[")) {
      do e = Index(e, Expression());
      while (AcceptSym(u","));
      ExpectSym(u"]");
    } else if (IsSym(u"(")) {
      e = CallPlain(e.js, Arguments());
    } else if (AcceptSym(u"^")) {
    } else {
      return e;
    }
  }
}

Translation TranslatePascal(TextView source, const HostSignatures& host) {
  return PascalTranslator(source, host).Run();
}

}  // namespace leafcast::lang
