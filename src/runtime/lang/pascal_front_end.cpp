#include <set>

#include "runtime/lang/front_ends.h"
#include "runtime/lang/pascal_translator.h"

namespace leafcast::lang {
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
    Symbol& s = DeclareParam(p.name, p.by_ref, p.type);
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

Translation TranslatePascal(TextView source, const HostSignatures& host) {
  return PascalTranslator(source, host).Run();
}

}  // namespace leafcast::lang
