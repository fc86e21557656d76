/*
 * Parses the top level of Pascal programs and units (headers, uses clauses, var, const and type
 * sections, and routine declarations) and emits JavaScript lines tagged with their source lines.
 * Expressions and statements are left to other PascalTranslator methods. Names go into scopes
 * through Declare and DeclareLocal, while routines_ holds the chain of routines being parsed; that
 * chain decides when locals are renamed and what global names typed constants get. Types are built
 * as TypeRef values whose kind, bounds and wide and open flags steer later translation. Built-in
 * type names are looked up through lower-cased tables.
 */
#include <set>

#include "runtime/lang/pascal_translator.h"
#include "runtime/lang/standard_front_ends.h"

namespace leafcast::lang {
namespace {

// Keys are lower case, and IsReserved lowers the word first, so the check ignores case.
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
  // Exception maps to a type with Message and ClassName string fields, and the built-in name
  // arraystring maps to a dynamic array of strings. Other kinds get a bare type.
  if (kind == TypeKind::kException) return PascalExceptionType();
  if (kind == TypeKind::kDynArray) return DynArrayOf(MakeType(TypeKind::kString));
  return MakeType(kind);
}

// Decimal text of v, widened to Text.
Text Num(long long v) {
  std::string s = std::to_string(v);
  return Text(s.begin(), s.end());
}

}  // namespace

// The argument must already be lower case. Every integer name maps to the same Int kind; ParseType
// itself marks int64, uint64 and qword as wide, so nativeint is not wide.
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
                                                 {u"qword", TypeKind::kInt},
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
  // Each call builds a new type object.
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::kException;
  t->fields = {{u"Message", MakeType(TypeKind::kString)},
               {u"ClassName", MakeType(TypeKind::kString)}};
  return t;
}

bool IsUnsupportedRoutine(TextView name) {
  // Designator consults this set only after every other reading of a name has failed, so a user
  // declaration with one of these names takes precedence.
  static const std::set<Text> names = {u"ansicomparestr",
                                       u"ansicomparetext",
                                       u"ansilowercase",
                                       u"ansipos",
                                       u"ansiuppercase",
                                       u"arctan",
                                       u"assert",
                                       u"assigned",
                                       u"ceil",
                                       u"comparestr",
                                       u"comparetext",
                                       u"concat",
                                       u"cos",
                                       u"date",
                                       u"datetostr",
                                       u"dispose",
                                       u"dupestring",
                                       u"exp",
                                       u"extractfilename",
                                       u"extractfilepath",
                                       u"fillchar",
                                       u"floattostrf",
                                       u"floor",
                                       u"formatdatetime",
                                       u"formatfloat",
                                       u"freemem",
                                       u"getmem",
                                       u"halt",
                                       u"hi",
                                       u"int",
                                       u"inttohex",
                                       u"leftstr",
                                       u"ln",
                                       u"lo",
                                       u"midstr",
                                       u"move",
                                       u"new",
                                       u"now",
                                       u"pi",
                                       u"posex",
                                       u"power",
                                       u"random",
                                       u"randomize",
                                       u"read",
                                       u"readln",
                                       u"reversestring",
                                       u"rightstr",
                                       u"sametext",
                                       u"setstring",
                                       u"sin",
                                       u"sizeof",
                                       u"sqr",
                                       u"sqrt",
                                       u"str",
                                       u"strtobool",
                                       u"strtodate",
                                       u"strtofloatdef",
                                       u"strtoint64",
                                       u"stringreplace",
                                       u"swap",
                                       u"tan",
                                       u"time",
                                       u"timetostr",
                                       u"trystrtofloat",
                                       u"trystrtoint",
                                       u"upcase",
                                       u"val",
                                       u"write",
                                       u"writeln"};
  return names.count(LowerAscii(name)) > 0;
}

bool PascalTranslator::IsReserved(TextView word) const {
  return Reserved().count(LowerAscii(word)) > 0;
}

// The header name is read and ignored. A main block is wrapped as "(function () {" … "})();" on
// the lines of its begin and end. "end." alone is accepted with no block, and anything else other
// than end of input must start with begin.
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
    // Sections may come in any order and may repeat. Each var, const or type section continues
    // while the next token is a name, and interface and implementation are skipped as bare
    // keywords.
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

// Quoted entries and "Name in 'file'" entries emit includes; a bare unit name is read and ignored.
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

// A local that shares its name with an outer variable gets a name of its own:
// a routine nested above the local's declaration still means the outer one.
Symbol& PascalTranslator::DeclareLocal(const Token& name, Symbol symbol) {
  // Renaming applies only inside a routine and only when the name already resolves; at the top
  // level a redeclaration goes straight to Declare.
  if (!routines_.empty() && Lookup(name.text)) symbol.js = JsName(name.text) + Temp(u"");
  return Declare(name, std::move(symbol));
}

// All names share the parsed type and the initializer text, and they come out as one var statement
// on the first name's line. For example, "a, b: Integer;" gives "var a = <default>, b =
// <default>;" with DefaultValue's text for each.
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
    Symbol& s =
        DeclareLocal(names[i], Symbol{SymbolKind::kVar, u"", type, nullptr, std::nullopt, nullptr});
    if (i) js += u", ";
    js += s.js + u" = " + (init ? *init : DefaultValue(type));
  }
  Emit(names[0].line, js + u";");
}

// A constant's value; "(a, b, c)" for a fixed array, "(x: 1; y: 2)" for a record.
Text PascalTranslator::Initializer(const TypeRef& type) {
  Nesting nesting(*this);
  if (type && (type->kind == TypeKind::kArray || type->kind == TypeKind::kDynArray) &&
      IsSym(u"(")) {
    const Token& open = Next();
    Text items;
    // Padding with undefined up to the low bound makes the JavaScript index equal the Pascal one:
    // array[1..3] of Integer = (4, 5, 6) gives "$fix([undefined, 4, 5, 6], 1)".
    if (type->kind == TypeKind::kArray)
      for (int i = 0; i < type->low; ++i) items += u"undefined, ";
    int n = 0;
    do {
      if (n++) items += u", ";
      // Elements recurse through Initializer, so nested arrays and records nest in the output.
      items += Initializer(type->elem);
    } while (AcceptSym(u","));
    ExpectSym(u")");
    if (type->kind == TypeKind::kDynArray) return u"[" + items + u"]";
    // A fixed array needs exactly high - low + 1 elements; a dynamic one takes any number and
    // becomes a plain JavaScript array.
    if (n != type->high - type->low + 1) Fail(open, u"Number of elements differs from declaration");
    return u"$fix([" + items + u"], " + Num(type->low) + u")";
  }
  if (type && type->kind == TypeKind::kRecord && IsSym(u"(")) {
    Next();
    std::map<Text, Text> values;
    // Field names match case-insensitively, a ";" may follow the last field, and a repeated field
    // keeps its last value.
    while (IsName()) {
      const Token& field = Next();
      const Field* f = nullptr;
      for (const auto& candidate : type->fields)
        if (LowerAscii(candidate.name) == LowerAscii(field.text)) f = &candidate;
      if (!f) Fail(field, u"Unknown record field identifier \"" + field.text + u"\"");
      ExpectSym(u":");
      values[f->name] = Initializer(f->type);
      if (!AcceptSym(u";")) break;
    }
    ExpectSym(u")");
    // The object lists every declared field in declaration order, with DefaultValue for any field
    // not given. For a record of x and y, "(y: 2)" gives "{x: <default>, y: 2}".
    Text js = u"{";
    for (size_t i = 0; i < type->fields.size(); ++i) {
      const Field& f = type->fields[i];
      auto it = values.find(f.name);
      js += Text(i ? u", " : u"") + f.name + u": " +
            (it != values.end() ? it->second : DefaultValue(f.type));
    }
    return js + u"}";
  }
  // Any other initializer is a plain expression.
  return Expression().js;
}

void PascalTranslator::ConstDeclaration() {
  const Token& name = ExpectName();
  TypeRef type;
  if (AcceptSym(u":")) type = ParseType();
  ExpectSym(u"=");
  Expr value;
  // A typed constant takes its text from Initializer and is declared as a variable. An untyped one
  // keeps the folded value of its expression, so it can later serve as an array bound.
  if (type) {
    value.js = Initializer(type);
    value.type = type;
  } else {
    value = Expression();
  }
  ExpectSym(u";");
  if (type && !routines_.empty()) {
    // A typed constant keeps its value from call to call: it lives outside
    // the routine, initialised once.
    Text global = u"$tc";
    // The global name joins "$tc", each enclosing routine's key from outermost to innermost, and
    // the lower-cased constant name. The "in globalThis" test is emitted into the routine body, so
    // it runs on every call but assigns only the first time.
    for (const auto& r : routines_) global += u"_" + r.key;
    global += u"_" + LowerAscii(name.text);
    Declare(name, Symbol{SymbolKind::kVar, global, type, nullptr, std::nullopt, nullptr});
    Emit(name.line, u"if (!(\"" + global + u"\" in globalThis)) globalThis." + global + u" = " +
                        value.js + u";");
    return;
  }
  Symbol& s = DeclareLocal(name, Symbol{type ? SymbolKind::kVar : SymbolKind::kConst, u"",
                                        value.type, nullptr, value.value, nullptr});
  Emit(name.line, u"var " + s.js + u" = " + value.js + u";");
}

void PascalTranslator::TypeDeclaration() {
  const Token& name = ExpectName();
  ExpectSym(u"=");
  // Class types are refused before any type parsing starts.
  if (IsWord(u"class")) Fail(Peek(), u"Class declarations are not supported");
  TypeRef type = ParseType();
  ExpectSym(u";");
  Declare(name, Symbol{SymbolKind::kType, u"", type, nullptr, std::nullopt, nullptr});
}

// Parses a simple expression, so a relational operator ends it, and requires a folded value,
// truncated to int. For example, "2 * 3" gives 6 and "-1" gives -1, while an operand with no
// folded value fails.
int PascalTranslator::ConstBound() {
  const Token& at = Peek();
  Expr e = SimpleExpression();
  if (!e.value) Fail(at, u"Constant expression expected");
  return static_cast<int>(*e.value);
}

TypeRef PascalTranslator::ParseType() {
  Nesting nesting(*this);
  const Token& at = Peek();
  if (AcceptWord(u"array")) {
    if (AcceptSym(u"[")) {
      std::vector<std::pair<int, int>> dims;
      do {
        // A name not followed by ".." is an index type. A declared type with ordinal bounds gives
        // its range and an undeclared Boolean gives 0..1; undeclared Byte and Char are refused,
        // and anything else fails.
        if (IsName() && !IsSym(u"..", 1)) {
          // An ordinal type as the index: array[TColor], array[Boolean].
          const Token& index = Next();
          const Symbol* s = Lookup(index.text);
          Text lower = LowerAscii(index.text);
          if (s && s->kind == SymbolKind::kType && s->type->ordinal_bounds)
            dims.emplace_back(s->type->low, s->type->high);
          else if (!s && lower == u"boolean")
            dims.emplace_back(0, 1);
          else if (!s && (lower == u"byte" || lower == u"char"))
            Fail(index, u"Arrays indexed by " + index.text + u" are not supported");
          else
            Fail(index, u"Ordinal type expected");
          // As with numeric bounds, a negative low bound is refused.
          if (dims.back().first < 0) Fail(index, u"Invalid array bounds");
          continue;
        }
        int low = ConstBound();
        ExpectSym(u"..");
        int high = ConstBound();
        // Numeric bounds must satisfy 0 <= low <= high.
        if (low < 0 || high < low) Fail(at, u"Invalid array bounds");
        dims.emplace_back(low, high);
      } while (AcceptSym(u","));
      ExpectSym(u"]");
      ExpectWord(u"of");
      TypeRef elem = ParseType();
      // Dimensions are wrapped from the last one inward, so array[1..2, 3..4] of X becomes
      // ArrayOf(ArrayOf(X, 3, 4), 1, 2).
      for (auto it = dims.rbegin(); it != dims.rend(); ++it)
        elem = ArrayOf(elem, it->first, it->second);
      return elem;
    }
    ExpectWord(u"of");
    // "array of const" is a dynamic array of Variant.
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
      // Names in one field group share a single TypeRef.
      for (const auto& n : names) t->fields.push_back({n.text, ft});
      if (!AcceptSym(u";")) break;
    }
    // A case part after the fixed fields is refused.
    if (IsWord(u"case")) Fail(Peek(), u"Variant records are not supported");
    ExpectWord(u"end");
    return t;
  }
  if (AcceptWord(u"set")) {
    ExpectWord(u"of");
    auto t = std::make_shared<Type>();
    t->kind = TypeKind::kSet;
    t->elem = ParseType();
    return t;
  }
  if (AcceptSym(u"^")) {
    // A pointer's target type is parsed and dropped, and the pointer itself is an object.
    ParseType();
    return MakeType(TypeKind::kObject);
  }
  if (IsSym(u"(")) {
    const Token& open = Next();
    // Enumeration items become Int constants numbered from 0 and are emitted together as one var
    // statement. For example, (Red, Green, Blue) numbers them 0, 1 and 2 and yields an Int type
    // bounded 0..2.
    Text js = u"var ";
    int n = 0;
    do {
      const Token& item = ExpectName();
      Symbol& s = Declare(item, Symbol{SymbolKind::kConst, u"", MakeType(TypeKind::kInt), nullptr,
                                       static_cast<double>(n), nullptr});
      if (n) js += u", ";
      js += s.js + u" = " + Num(n++);
    } while (AcceptSym(u","));
    ExpectSym(u")");
    Emit(open.line, js + u";");
    auto t = std::make_shared<Type>();
    t->kind = TypeKind::kInt;
    t->low = 0;
    t->high = n - 1;
    t->ordinal_bounds = true;
    return t;
  }
  if (IsWord(u"procedure") || IsWord(u"function")) {
    bool is_function = IsWord(u"function");
    Next();
    // Procedural types skip their parameter list by counting parentheses, read a result type for
    // functions and an "of object" suffix, and are all treated as objects.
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
    // The length in string[N] is parsed and ignored.
    if (lower == u"string" && AcceptSym(u"[")) {
      ConstBound();
      ExpectSym(u"]");
    }
    // A declared type of the name takes precedence over the built-in meaning; a name that is
    // neither becomes an object type.
    if (const Symbol* s = Lookup(name.text); s && s->kind == SymbolKind::kType) return s->type;
    // These three are wide Int types, which Term uses to choose a 64-bit shr.
    if (lower == u"int64" || lower == u"uint64" || lower == u"qword") {
      auto t = std::make_shared<Type>();
      t->kind = TypeKind::kInt;
      t->wide = true;
      return t;
    }
    if (auto kind = PascalBuiltinType(lower)) return TypeOfKind(*kind);
    return MakeType(TypeKind::kObject);
  }
  if (IsWord(u"string")) {
    Next();
    return MakeType(TypeKind::kString);
  }
  // A character subrange such as 'a'..'z' is a Char type, and its bounds are dropped.
  if (Peek().kind == TokenKind::kString) {
    Next();
    ExpectSym(u"..");
    if (Peek().kind != TokenKind::kString) Expected(u"Constant expression");
    Next();
    return MakeType(TypeKind::kChar);
  }
  // A numeric subrange such as 1..10 or -5..5, or one bounded by constants, gives an Int type with
  // ordinal bounds (1 and 10 in the first case).
  if (Peek().kind == TokenKind::kNumber || IsSym(u"-") || IsName()) {
    auto t = std::make_shared<Type>();
    t->kind = TypeKind::kInt;
    t->low = ConstBound();
    ExpectSym(u"..");
    t->high = ConstBound();
    t->ordinal_bounds = true;
    return t;
  }
  Expected(u"Type");
}

namespace {

// Parameter counts, by-reference flags and each parameter's kind must agree, with a missing type
// counting as Unknown. Names, defaults and result types are not compared.
bool SameParams(const FuncSig& a, const FuncSig& b) {
  if (a.params.size() != b.params.size() || a.by_ref != b.by_ref) return false;
  for (size_t i = 0; i < a.params.size(); ++i) {
    TypeKind x = a.params[i] ? a.params[i]->kind : TypeKind::kUnknown;
    TypeKind y = b.params[i] ? b.params[i]->kind : TypeKind::kUnknown;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void PascalTranslator::RoutineDeclaration() {
  const Token& kw = Next();
  bool is_function = LowerAscii(kw.text) == u"function";
  const Token name = ExpectName();
  if (IsSym(u".")) Fail(Peek(), u"Class declarations are not supported");
  std::vector<Param> params;
  if (AcceptSym(u"(")) {
    while (!IsSym(u")")) {
      // var and out pass by reference, const passes neither by reference nor by value, and no
      // keyword passes by value. The keyword, when present, is consumed.
      bool by_ref = IsWord(u"var") || IsWord(u"out");
      bool by_value = !by_ref && !IsWord(u"const");
      if (!by_value || by_ref) Next();
      std::vector<Token> names{ExpectName()};
      while (AcceptSym(u",")) names.push_back(ExpectName());
      // A parameter without a type is a Variant.
      TypeRef type = MakeType(TypeKind::kVariant);
      if (AcceptSym(u":")) {
        // Open arrays are detected before ParseType and flagged on a copy, so a shared type object
        // is left unchanged.
        bool open = IsWord(u"array") && IsWord(u"of", 1);
        type = ParseType();
        if (open) {
          auto t = std::make_shared<Type>(*type);
          t->open = true;
          type = t;
        }
      }
      Text def;
      if (AcceptSym(u"=")) def = Expression().js;
      for (const auto& n : names) params.push_back({n, by_ref, by_value, type, def});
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
  // Directives may repeat in any order; only forward changes what follows.
  while (IsWord(u"forward") || IsWord(u"overload") || IsWord(u"stdcall") || IsWord(u"register") ||
         IsWord(u"cdecl") || IsWord(u"inline")) {
    forward |= LowerAscii(Next().text) == u"forward";
    ExpectSym(u";");
  }
  auto sig = std::make_shared<FuncSig>();
  sig->is_function = is_function;
  sig->result = result;
  for (const auto& p : params) {
    // An open array passed by reference is the caller's array itself.
    bool open = p.type && p.type->open;
    sig->by_ref.push_back(p.by_ref && !open);
    sig->params.push_back(p.type);
    // required ends up one past the last parameter without a default: (a; b: Integer = 1) gives 1,
    // and (a: Integer = 1; b) gives 2.
    if (p.default_js.empty()) sig->required = sig->by_ref.size();
  }
  // A routine whose name is already declared here is the body of a forward
  // declaration when its parameters match, else an overload.
  Text js;
  // FindInScope searches the current scope only.
  Symbol* existing = FindInScope(name.text);
  if (existing && existing->kind == SymbolKind::kFunc) {
    Symbol* same = SameParams(*existing->sig, *sig) ? existing : nullptr;
    if (!same && existing->overloads)
      for (auto& o : *existing->overloads)
        if (SameParams(*o.sig, *sig)) same = &o;
    if (same) {
      *same->sig = *sig;
      js = same->js;
    } else {
      if (!existing->overloads) existing->overloads = std::make_shared<std::vector<Symbol>>();
      js = JsName(name.text) + Temp(u"o");
      existing->overloads->push_back(
          Symbol{SymbolKind::kFunc, js, result, sig, std::nullopt, nullptr});
    }
  } else {
    js = Declare(name, Symbol{SymbolKind::kFunc, u"", result, sig, std::nullopt, nullptr}).js;
  }
  // A forward declaration emits no code; the later body reuses its JavaScript name.
  if (forward) return;

  Text head = u"function " + js + u"(";
  Text entry;
  PushScope();
  // Parameters go into a new scope, and an open array is declared as not by reference, matching
  // its signature entry.
  for (size_t i = 0; i < params.size(); ++i) {
    const Param& p = params[i];
    bool open = p.type && p.type->open;
    Symbol& s = DeclareParam(p.name, p.by_ref && !open, p.type);
    if (i) head += u", ";
    head += s.js;
    if (!p.default_js.empty()) head += u" = " + p.default_js;
    // On entry, open arrays are wrapped with $openref when passed by reference and with $open
    // otherwise, passing true for plain by-value ones. By-value records and fixed arrays are
    // passed through $copy.
    if (open)
      entry += u" " + s.js +
               (p.by_ref ? u" = $openref(" + s.js + u");"
                         : u" = $open(" + s.js + (p.by_value ? u", true);" : u");"));
    else if (!p.by_ref && (Is(p.type, TypeKind::kRecord) || Is(p.type, TypeKind::kArray)))
      entry += u" " + s.js + u" = $copy(" + s.js + u");";
  }
  head += u") {" + entry;
  // Exit leaves the labelled body, so that a finally block still changes Result.
  if (is_function) head += DeclareResult(name, u"Result", result) + u" $exit: {";
  Emit(kw.line, head);
  // The routine is pushed after its heading is emitted and before its nested declarations, so
  // DeclareLocal and typed constants inside it see it; it is popped once the body ends.
  routines_.push_back({Key(name.text), is_function});
  Declarations();
  ExpectWord(u"begin");
  StatementList({u"end"});
  const Token& end = ExpectWord(u"end");
  ExpectSym(u";");
  // A function closes the labelled body and then returns Result.
  Emit(end.line, is_function ? u"} return Result; }" : u"}");
  routines_.pop_back();
  PopScope();
}

Translation TranslatePascal(TextView source, const HostSignatures& host) {
  // Runs a new translator over the source with the given host signatures.
  return PascalTranslator(source, host).Run();
}

}  // namespace leafcast::lang
