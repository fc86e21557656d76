/*
 * This is the shared base of the front-ends: it turns a token stream into JavaScript laid out line
 * for line with the source. Run measures the stack, tokenizes, prepares one output bucket per
 * source line and a single global scope, then calls the subclass's Parse; a SyntaxError thrown
 * anywhere in that work becomes a failed Translation. While parsing, Emit and EmitInclude fill the
 * line buckets, and Declare and Lookup keep a stack of keyed scopes backed by the host's units.
 * The Expr helpers build the JavaScript text for indexing, assignment, reference boxes and calls.
 * Nesting guards each recursion cycle against both its depth and the stack limit Run computed.
 */
#include "runtime/lang/translator.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "runtime/lang/translation_prelude.h"

namespace leafcast::lang {
namespace {

// What the parser may take of the stack: a quarter of the 8 MiB that the
// main thread and the script threads (default size) get.
constexpr size_t kParserStack = 2 * 1024 * 1024;

// The bytes of this thread's stack below `here`; a modest guess when the
// system does not say.
size_t StackLeft(uintptr_t here) {
  // Computed once per thread: the lowest address of this thread's stack, or 0 when
  // pthread_getattr_np cannot read the attributes.
  thread_local uintptr_t low = [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t{0};
    void* stack = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attr, &stack, &size);
    pthread_attr_destroy(&attr);
    return reinterpret_cast<uintptr_t>(stack);
  }();
  // An unknown base, or a position at or below it, yields 2 * kParserStack (4 MiB), so Run's
  // halving still grants the full 2 MiB budget.
  if (low == 0 || here <= low) return 2 * kParserStack;
  return here - low;
}

// JavaScript words and globals that a script name would clash with; JsName appends "$" to any of
// them. "__varout" is here because CallHost emits code using that name.
const std::set<Text>& JsReserved() {
  static const std::set<Text> words = {
      u"arguments", u"await",      u"break",     u"case",       u"catch",      u"class",
      u"const",     u"continue",   u"debugger",  u"default",    u"delete",     u"do",
      u"else",      u"enum",       u"eval",      u"export",     u"extends",    u"false",
      u"finally",   u"for",        u"function",  u"if",         u"implements", u"import",
      u"in",        u"instanceof", u"interface", u"let",        u"new",        u"null",
      u"package",   u"private",    u"protected", u"public",     u"return",     u"static",
      u"super",     u"switch",     u"this",      u"throw",      u"true",       u"try",
      u"typeof",    u"var",        u"void",      u"while",      u"with",       u"yield",
      u"undefined", u"NaN",        u"Infinity",  u"globalThis", u"__varout"};
  return words;
}

// Decimal text of v, used for the bounds DefaultValue writes into "$arr(...)".
Text FormatNumber(int v) {
  std::string s = std::to_string(v);
  return Text(s.begin(), s.end());
}

// Matches a record field without regard to case and returns the first match; a null type or no
// match gives null.
const Field* FindField(const TypeRef& type, TextView name) {
  if (!type) return nullptr;
  Text key = LowerAscii(name);
  for (const auto& f : type->fields)
    if (LowerAscii(f.name) == key) return &f;
  return nullptr;
}

}  // namespace

TypeRef MakeType(TypeKind kind) {
  auto t = std::make_shared<Type>();
  t->kind = kind;
  return t;
}

TypeRef DynArrayOf(TypeRef elem) {
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::kDynArray;
  t->elem = std::move(elem);
  return t;
}

// The bounds are stored as given; DefaultValue passes them unchanged to $arr.
TypeRef ArrayOf(TypeRef elem, int low, int high) {
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::kArray;
  t->low = low;
  t->high = high;
  t->elem = std::move(elem);
  return t;
}

bool Is(const TypeRef& t, TypeKind kind) { return t && t->kind == kind; }
bool IsNumber(const TypeRef& t) { return Is(t, TypeKind::kInt) || Is(t, TypeKind::kFloat); }
bool IsText(const TypeRef& t) { return Is(t, TypeKind::kString) || Is(t, TypeKind::kChar); }

// Records a parameter only when tokens were seen since the last separator and `skip` is false.
// `required` is set to the count so far at each non-optional parameter. For example, "(a, b = 1)"
// gives a by_ref size of 2 and required 1. The flags are always reset for the next parameter.
void ParamScan::EndParam(bool skip) {
  if (any && !skip) {
    sig.by_ref.push_back(by_ref);
    if (!optional) sig.required = sig.by_ref.size();
  }
  by_ref = optional = any = false;
}

Translator::Translator(TextView source, Language language, const HostSignatures& host)
    : language_(language), host_(host), source_(source) {}

Translation Translator::Run() {
  // The budget is the lesser of 2 MiB and half the stack left below this frame. For example, with
  // 3 MiB left it is 1.5 MiB. The limit is clamped at 0 so that the subtraction cannot wrap.
  const auto base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const size_t budget = std::min(kParserStack, StackLeft(base) / 2);
  stack_limit_ = base > budget ? base - budget : 0;
  Translation out;
  try {
    // Lines are numbered from 1, so lines_ and closed_ get count + 1 entries and index 0 stays
    // unused. A single global scope is pushed so that scopes_.front() ends up holding the text's
    // top-level names. units_ is filled before Parse so that Lookup can see them.
    tokens_ = Tokenize(source_, language_);
    int count = CountLines(source_);
    lines_.assign(count + 1, Text());
    closed_.assign(count + 1, false);
    scopes_.clear();
    PushScope();
    units_ = host_.Units();
    Parse();
  } catch (const SyntaxError& e) {
    out.ok = false;
    out.error = e.message();
    out.line = e.line();
    out.column = e.column();
    return out;
  }
  Text js;
  // Joins from index 1 with '\n', so output line i matches source line i. Buckets that Emit
  // appended past the source's last line come at the end.
  for (size_t i = 1; i < lines_.size(); ++i) {
    if (i > 1) js += u'\n';
    js += lines_[i];
  }
  out.ok = true;
  // Only the outermost scope is exported as the unit's symbols.
  out.symbols = std::make_shared<UnitSymbols>(UnitSymbols{language_, scopes_.front()});
  out.js = TextToUtf8(js);
  out.prelude = PreludeJs();
  return out;
}

// Reading past the end yields the last token, so lookahead never indexes out of range; this relies
// on tokens_ being non-empty.
const Token& Translator::Peek(int ahead) const {
  size_t i = pos_ + ahead;
  return i < tokens_.size() ? tokens_[i] : tokens_.back();
}

// The cursor never moves past the last token, so repeated calls at the end keep returning it.
// last_line_ follows only real tokens, not newlines or the end token.
const Token& Translator::Next() {
  const Token& t = Peek();
  if (pos_ + 1 < tokens_.size()) ++pos_;
  if (t.kind != TokenKind::kNewline && t.kind != TokenKind::kEof) last_line_ = t.line;
  return t;
}

bool Translator::IsSym(std::u16string_view sym, int ahead) const {
  const Token& t = Peek(ahead);
  return t.kind == TokenKind::kSymbol && t.text == sym;
}

// For C the match is exact. For Pascal and Basic the token is lowered, so `word` must be given in
// lower case.
bool Translator::IsWord(std::u16string_view word, int ahead) const {
  const Token& t = Peek(ahead);
  if (t.kind != TokenKind::kIdent) return false;
  return language_ == Language::kC ? t.text == word : LowerAscii(t.text) == word;
}

bool Translator::AcceptSym(std::u16string_view sym) {
  if (!IsSym(sym)) return false;
  Next();
  return true;
}

bool Translator::AcceptWord(std::u16string_view word) {
  if (!IsWord(word)) return false;
  Next();
  return true;
}

// Expected throws, so Next runs only when the symbol matched.
const Token& Translator::ExpectSym(std::u16string_view sym) {
  if (!IsSym(sym)) Expected(u"'" + Text(sym) + u"'");
  return Next();
}

const Token& Translator::ExpectWord(std::u16string_view word) {
  if (!IsWord(word)) Expected(u"'" + Text(word) + u"'");
  return Next();
}

const Token& Translator::ExpectIdent() {
  if (!IsIdent()) Expected(u"Identifier");
  return Next();
}

const Token& Translator::ExpectName() {
  if (!IsName()) Expected(u"Identifier");
  return Next();
}

void Translator::Fail(const Token& at, TextView message) const {
  throw SyntaxError(Text(message), at.line, at.column);
}

// Far above what a script needs.
constexpr int kMaxNesting = 200;

// depth_ is raised before the check and lowered again on failure, because a constructor that
// throws never reaches the destructor's decrement.
Translator::Nesting::Nesting(Translator& t) : t_(t) {
  // One nesting level passes several routines, whose frames grow with the
  // build (the sanitizers' are many times larger), so the stack is measured
  // as well as the levels counted.
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  // The stack grows downward, so a frame below stack_limit_ has used up the budget Run set.
  if (++t_.depth_ > kMaxNesting || here < t_.stack_limit_) {
    --t_.depth_;
    t_.Fail(t_.Peek(), u"Nesting too deep");
  }
}

void Translator::Expected(std::u16string_view what) const {
  Fail(Peek(), Text(what) + u" expected");
}

void Translator::Emit(int line, TextView js) {
  if (js.empty()) return;
  if (line > cur_) cur_ = line;
  while (cur_ < static_cast<int>(lines_.size()) && closed_[cur_]) ++cur_;
  if (cur_ >= static_cast<int>(lines_.size())) {
    lines_.emplace_back();
    closed_.push_back(false);
  }
  Text& bucket = lines_[cur_];
  if (!bucket.empty()) bucket += u' ';
  bucket += js;
}

// An include needs a line of its own, so this skips both closed and non-empty buckets. The
// directive is then marked closed so that later Emit calls pass it by. Quotes and line breaks are
// stripped from the name so that the directive stays one well-formed line.
void Translator::EmitInclude(int line, TextView name) {
  if (line > cur_) cur_ = line;
  while (cur_ < static_cast<int>(lines_.size()) && (closed_[cur_] || !lines_[cur_].empty())) ++cur_;
  if (cur_ >= static_cast<int>(lines_.size())) {
    lines_.emplace_back();
    closed_.push_back(false);
  }
  Text clean;
  for (char16_t c : name)
    if (c != u'"' && c != u'\n' && c != u'\r') clean += c;
  lines_[cur_] = u"#include \"" + clean + u"\"";
  closed_[cur_] = true;
}

// The scope key: C names are case-sensitive, Pascal and Basic names are lowered.
Text Translator::Key(TextView name) const {
  return language_ == Language::kC ? Text(name) : LowerAscii(name);
}

void Translator::PushScope() { scopes_.emplace_back(); }
void Translator::PopScope() { scopes_.pop_back(); }

Text Translator::JsName(TextView name) const {
  Text n(name);
  if (JsReserved().count(n)) n += u'$';
  return n;
}

// A redeclaration in the same scope replaces the symbol but keeps the first JavaScript name, so
// code already emitted for the earlier declaration still refers to the same variable. Outer scopes
// are not touched. An empty js defaults to JsName of the spelling as written.
Symbol& Translator::Declare(const Token& name, Symbol symbol) {
  auto& scope = scopes_.back();
  Text key = Key(name.text);
  auto it = scope.find(key);
  if (it != scope.end()) {
    // A second declaration keeps the first spelling.
    symbol.js = it->second.js;
    it->second = std::move(symbol);
    return it->second;
  }
  if (symbol.js.empty()) symbol.js = JsName(name.text);
  return scope.emplace(key, std::move(symbol)).first->second;
}

// A by-reference parameter is named with kRefParamSuffix and marked kRef, so NameExpr reads it
// through ".v". A value parameter leaves js empty so that Declare applies JsName.
Symbol& Translator::DeclareParam(const Token& name, bool by_ref, TypeRef type) {
  Text js = by_ref ? name.text + kRefParamSuffix : Text();
  return Declare(name, Symbol{by_ref ? SymbolKind::kRef : SymbolKind::kVar, std::move(js),
                              std::move(type), nullptr, std::nullopt, nullptr});
}

// Searches the scopes from innermost outward, then the units in order; the first hit wins. A C
// unit seen from C text is looked up by exact key. Every other pairing scans the unit and compares
// both sides lowered, so "Foo" declared in a C unit is found from Pascal as "foo".
const Symbol* Translator::Lookup(TextView name) const {
  Text key = Key(name);
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    auto found = it->find(key);
    if (found != it->end()) return &found->second;
  }
  for (const auto& unit : units_) {
    if (language_ == Language::kC && unit->language == Language::kC) {
      auto found = unit->names.find(key);
      if (found != unit->names.end()) return &found->second;
      continue;
    }
    // Pascal and Basic names match without regard to case, in either direction.
    const Text lower = LowerAscii(name);
    for (const auto& [unit_key, symbol] : unit->names)
      if (LowerAscii(unit_key) == lower) return &symbol;
  }
  return nullptr;
}

// Fails only when the host claims to know every name and does not know this one.
void Translator::RequireKnown(const Token& name) const {
  if (host_.KnowsAll() && !host_.Knows(name.text))
    Fail(name, u"Identifier not found \"" + name.text + u"\"");
}

Symbol* Translator::FindInScope(TextView name) {
  auto& scope = scopes_.back();
  auto it = scope.find(Key(name));
  return it == scope.end() ? nullptr : &it->second;
}

// Temporaries are numbered across the whole translation, so Temp(u"t") gives "$t1", then "$t2".
// The "$" prefix keeps them apart from script identifiers.
Text Translator::Temp(std::u16string_view stem) {
  std::string n = std::to_string(++temps_);
  return u"$" + Text(stem) + Text(n.begin(), n.end());
}

// A copy of `at` carrying the JavaScript name is declared, so the symbol's key comes from `js`.
// The leading space lets the returned definition be appended directly to the function's head.
Text Translator::DeclareResult(const Token& at, TextView js, const TypeRef& type) {
  Token name = at;
  name.text = Text(js);
  Declare(name, Symbol{SymbolKind::kVar, Text(js), type, nullptr, std::nullopt, nullptr});
  return u" var " + Text(js) + u" = " + DefaultValue(type) + u";";
}

// Outside any handler, a bare rethrow is a syntax error at `at`.
Text Translator::Rethrow(const Token& at, TextView message) const {
  if (handlers_.empty()) Fail(at, message);
  return u"throw " + handlers_.back() + u";";
}

// Rebinds the caught value to $exc(e) and leaves the block open for the caller to close.
Text Translator::CatchHead(TextView e) {
  Text v(e);
  return u"catch (" + v + u") { " + v + u" = $exc(" + v + u");";
}

// The class name is embedded as a JavaScript string literal.
Text Translator::CatchOnly(TextView e, TextView cls) {
  Text v(e);
  return u" if (!$isexc(" + v + u", " + JsStringLiteral(cls) + u")) throw " + v + u";";
}

// Builds the initial value recursively, and a null type gives "undefined". The element of a fixed
// array is passed as a function so that each call builds a new value instead of one object being
// shared. For example, ArrayOf(Integer, 1, 3) gives "$arr(1, 3, () => (0))", and a record gives
// its fields by declared name.
Text Translator::DefaultValue(const TypeRef& type) const {
  if (!type) return u"undefined";
  switch (type->kind) {
    case TypeKind::kInt:
    case TypeKind::kFloat:
      return u"0";
    case TypeKind::kBool:
      return u"false";
    case TypeKind::kString:
    case TypeKind::kChar:
      return u"\"\"";
    case TypeKind::kArray:
      return u"$arr(" + FormatNumber(type->low) + u", " + FormatNumber(type->high) + u", () => (" +
             DefaultValue(type->elem) + u"))";
    case TypeKind::kDynArray:
      return u"[]";
    case TypeKind::kRecord: {
      Text out = u"{";
      for (size_t i = 0; i < type->fields.size(); ++i) {
        if (i) out += u", ";
        out += type->fields[i].name + u": " + DefaultValue(type->fields[i].type);
      }
      return out + u"}";
    }
    case TypeKind::kSet:
      return u"$set([], [])";
    case TypeKind::kObject:
    case TypeKind::kException:
      return u"null";
    default:
      return u"undefined";
  }
}

// A reference parameter is read and written through its box's ".v". It keeps `box` so that passing
// it on to another reference parameter reuses the box instead of wrapping it again. Only variables
// and references are assignable.
Expr Translator::NameExpr(const Symbol& symbol) const {
  Expr e;
  e.type = symbol.type;
  e.value = symbol.value;
  if (symbol.kind == SymbolKind::kRef) {
    e.js = symbol.js + u".v";
    e.box = symbol.js;
  } else {
    e.js = symbol.js;
  }
  e.assignable = symbol.kind == SymbolKind::kVar || symbol.kind == SymbolKind::kRef;
  return e;
}

// Arrays, objects, and anything indexed in Basic use plain brackets. They record object and key so
// that Update and Box can evaluate them once, and the element type falls back to variant.
Expr Translator::Index(const Expr& base, const Expr& index) const {
  Expr e;
  TypeKind k = base.type ? base.type->kind : TypeKind::kUnknown;
  if (k == TypeKind::kArray || k == TypeKind::kDynArray || k == TypeKind::kObject ||
      language_ == Language::kBasic) {
    e.js = base.js + u"[" + index.js + u"]";
    e.type = base.type && base.type->elem ? base.type->elem : MakeType(TypeKind::kVariant);
    e.assignable = true;
    e.object = base.js;
    e.key = index.js;
    return e;
  }
  // Characters of a text count from 1; a value of unknown type decides at run time.
  bool text = IsText(base.type);
  e.js = Text(text ? u"$ch(" : u"$idx(") + base.js + u", " + index.js + u")";
  e.type = MakeType(text ? TypeKind::kChar : TypeKind::kVariant);
  e.assignable = true;
  e.base = std::make_shared<Expr>(base);
  e.index = index.js;
  return e;
}

// A character target writes through $pset and stores the result back into an assignable base only
// when it is a string. Nested bases recurse. For example, s[2] := 'x' gives "(($v) => typeof $v
// === 'string' ? s = $v : $v)($pset(s, 2, 'x'))".
Text Translator::Assign(const Expr& target, TextView value) const {
  if (target.base) {
    Text set = u"$pset(" + target.base->js + u", " + target.index + u", " + Text(value) + u")";
    if (!target.base->assignable) return set;
    // Only a text comes back changed; an object (a host object's indexed
    // property among them) changed in place and must not be stored again.
    return u"(($v) => typeof $v === 'string' ? " + Assign(*target.base, u"$v") + u" : $v)(" + set +
           u")";
  }
  return target.js + u" = " + Text(value);
}

// An element target passes its object and key as arguments of an immediately called arrow, so each
// is evaluated once.
Text Translator::Update(const Expr& target, const std::function<Text(TextView)>& op) const {
  if (!target.object.empty())
    return u"(($o, $k) => $o[$k] = " + op(u"$o[$k]") + u")(" + target.object + u", " + target.key +
           u")";
  if (target.base) {
    Expr bound = target;
    bound.index = u"$i";
    // A character target's js ends with index + ")", so cutting that tail and appending "$i)"
    // rebinds the index. For example, "$ch(s, f())" becomes "$ch(s, $i)", and f() runs once as the
    // argument.
    bound.js = target.js.substr(0, target.js.size() - target.index.size() - 1) + u"$i)";
    return u"(($i) => " + Assign(bound, op(bound.js)) + u")(" + target.index + u")";
  }
  return Assign(target, op(target.js));
}

// Boxing reuses an existing box. A non-assignable value is wrapped in a plain {v: ...}, so writes
// to it go nowhere. An element uses $box(object, key), and a character or plain variable gets a
// getter and setter that read and assign it in place.
Text Translator::Box(const Expr& target) const {
  if (!target.box.empty()) return target.box;
  if (!target.assignable) return u"{v: " + target.js + u"}";
  if (!target.object.empty()) return u"$box(" + target.object + u", " + target.key + u")";
  if (target.base) {
    Expr bound = target;
    bound.index = u"$i";
    bound.js = target.js.substr(0, target.js.size() - target.index.size() - 1) + u"$i)";
    return u"(($i) => ({get v() { return " + bound.js + u"; }, set v($v) { " +
           Assign(bound, u"$v") + u"; }}))(" + target.index + u")";
  }
  return u"{get v() { return " + target.js + u"; }, set v($v) { " + Assign(target, u"$v") + u"; }}";
}

Text Translator::JoinArgs(const std::vector<Expr>& args) {
  Text out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += u", ";
    out += args[i].js;
  }
  return out;
}

// fn.sig must be set. by_ref.size() is the parameter count and `required` the minimum. An
// open-array parameter takes the bracketed-list form of its argument. A by-reference argument must
// be assignable or already a box, and is replaced by Box. The result type is the signature's, or
// variant.
Expr Translator::CallUser(const Token& at, const Symbol& fn, std::vector<Expr> args) const {
  const FuncSig& sig = *fn.sig;
  if (args.size() > sig.by_ref.size()) Fail(at, u"Too many actual parameters");
  if (args.size() < sig.required) Fail(at, u"Not enough actual parameters");
  for (size_t i = 0; i < args.size(); ++i) {
    bool open = i < sig.params.size() && sig.params[i] && sig.params[i]->open;
    if (open && !args[i].list.empty()) args[i].js = args[i].list;
    if (!sig.by_ref[i]) continue;
    if (!args[i].assignable && args[i].box.empty()) Fail(at, u"Variable required");
    args[i].js = Box(args[i]);
  }
  Expr e = CallPlain(fn.js, args);
  e.type = sig.result ? sig.result : MakeType(TypeKind::kVariant);
  return e;
}

Expr Translator::CallPlain(TextView callee, const std::vector<Expr>& args) const {
  Expr e;
  e.js = Text(callee) + u"(" + JoinArgs(args) + u")";
  e.type = MakeType(TypeKind::kVariant);
  e.is_call = true;
  return e;
}

// With no arguments this is a plain call. Otherwise every argument is boxed, including
// non-assignable ones, and the callee's name is passed both as a value and as a string.
Expr Translator::CallUnknown(TextView callee, const std::vector<Expr>& args) const {
  if (args.empty()) return CallPlain(callee, args);
  Text boxes;
  for (size_t i = 0; i < args.size(); ++i) boxes += Text(i ? u", " : u"") + Box(args[i]);
  Expr e =
      Make(u"$ucall(" + Text(callee) + u", " + JsStringLiteral(callee) + u", [" + boxes + u"])",
           TypeKind::kVariant);
  e.is_call = true;
  return e;
}

// The argument-count bounds and the result kind come from the routine's table entry.
Expr Translator::CallStd(const Token& name, const StdRoutine& routine,
                         const std::vector<Expr>& args) const {
  if (static_cast<int>(args.size()) < routine.min_args) Fail(name, u"Not enough actual parameters");
  if (static_cast<int>(args.size()) > routine.max_args) Fail(name, u"Too many actual parameters");
  Expr e = CallPlain(routine.js, args);
  e.type = MakeType(routine.result);
  return e;
}

// Empty parentheses give no arguments; each argument is parsed by the language's Argument.
std::vector<Expr> Translator::Arguments() {
  std::vector<Expr> args;
  ExpectSym(u"(");
  if (!IsSym(u")")) {
    do args.push_back(Argument());
    while (AcceptSym(u","));
  }
  ExpectSym(u")");
  return args;
}

// A known field keeps its declared spelling and type. "message" on an exception, in any case,
// becomes "Message"; any other member keeps its spelling with an unknown type. object and key let
// Update and Box evaluate the object once. A following "(" turns the member into a call of variant
// type.
Expr Translator::Member(const Expr& object) {
  const Token& member = ExpectIdent();
  Expr next;
  Text name = member.text;
  next.type = MakeType(TypeKind::kUnknown);
  if (const Field* f = FindField(object.type, member.text)) {
    name = f->name;
    next.type = f->type;
  } else if (Is(object.type, TypeKind::kException) && Key(member.text) == u"message") {
    name = u"Message";
  }
  next.js = object.js + u"." + name;
  next.assignable = true;
  next.object = object.js;
  next.key = JsStringLiteral(name);
  if (IsSym(u"(")) return CallPlain(next.js, Arguments());
  return next;
}

std::optional<std::vector<bool>> Translator::HostVarParams(TextView name) const {
  return host_.VarParams(name);
}

// Each host var parameter whose argument is assignable is written back from __varout[i] in a
// callback passed to $vo; the other arguments are left alone. For example, var_params {false,
// true} and args (x, y) give "$vo(f(x, y), () => { y = __varout[1]; })".
Expr Translator::CallHost(const Token& name, const std::vector<bool>& var_params,
                          std::vector<Expr> args) const {
  Expr call = CallPlain(name.text, args);
  Text outs;
  for (size_t i = 0; i < args.size() && i < var_params.size(); ++i) {
    if (!var_params[i] || !args[i].assignable) continue;
    std::string n = std::to_string(i);
    outs += Assign(args[i], u"__varout[" + Text(n.begin(), n.end()) + u"]") + u"; ";
  }
  if (!outs.empty()) call.js = u"$vo(" + call.js + u", () => { " + outs + u"})";
  return call;
}

// Routines that need a variable argument or special typing are built here, and the rest go to the
// Pascal table; the result is nullopt when the table lacks the name. A statement-form result is
// marked as a call with unknown type.
std::optional<Expr> Translator::PascalRoutine(const Token& name, std::vector<Expr> args) {
  Text lower = LowerAscii(name.text);
  auto need_var = [&](size_t i) {
    if (i >= args.size()) Fail(name, u"Not enough actual parameters");
    if (!args[i].assignable) Fail(name, u"Variable required");
  };
  auto statement = [](Text js) {
    Expr e;
    e.js = std::move(js);
    e.is_call = true;
    e.type = MakeType(TypeKind::kUnknown);
    return e;
  };
  auto count = [&](size_t n) {
    if (args.size() != n)
      Fail(name, args.size() < n ? u"Not enough actual parameters" : u"Too many actual parameters");
  };
  // The step defaults to 1, so Inc(i, 2) becomes "i = (i + 2)". A Char goes through $Ord and $Chr
  // so that the character code is what moves.
  if (lower == u"inc" || lower == u"dec") {
    need_var(0);
    if (args.size() > 2) Fail(name, u"Too many actual parameters");
    Text step = args.size() > 1 ? args[1].js : Text(u"1");
    Text op = lower == u"inc" ? u" + " : u" - ";
    bool is_char = Is(args[0].type, TypeKind::kChar);
    return statement(Update(args[0], [&](TextView cur) {
      if (is_char) return u"$Chr($Ord(" + Text(cur) + u")" + op + step + u")";
      return u"(" + Text(cur) + op + step + u")";
    }));
  }
  if (lower == u"delete") {
    need_var(0);
    count(3);
    return statement(Update(args[0], [&](TextView cur) {
      return u"$Delete(" + Text(cur) + u", " + args[1].js + u", " + args[2].js + u")";
    }));
  }
  if (lower == u"insert") {
    need_var(1);
    count(3);
    return statement(Update(args[1], [&](TextView cur) {
      return u"$Insert(" + args[0].js + u", " + Text(cur) + u", " + args[2].js + u")";
    }));
  }
  if (lower == u"include" || lower == u"exclude") {
    need_var(0);
    count(2);
    Text fn = lower == u"include" ? u"$sadd(" : u"$ssub(";
    return statement(Update(args[0], [&](TextView cur) {
      return fn + Text(cur) + u", $set([" + args[1].js + u"], []))";
    }));
  }
  // Each extra dimension steps one level into the element type, and more dimensions than that
  // nesting fail. For array of array of Integer, SetLength(a, 3, 4) gives dims "3, 4" and fill "()
  // => (0)". A text is padded with " ", and otherwise the fill is undefined.
  if (lower == u"setlength") {
    need_var(0);
    if (args.size() < 2) Fail(name, u"Not enough actual parameters");
    TypeRef elem = args[0].type;
    Text dims;
    for (size_t i = 1; i < args.size(); ++i) {
      if (i > 1) {
        if (!elem || !elem->elem) Fail(name, u"Too many actual parameters");
        elem = elem->elem;
      }
      dims += Text(i > 1 ? u", " : u"") + args[i].js;
    }
    Text fill = u"undefined";
    if (elem && elem->elem)
      fill = u"() => (" + DefaultValue(elem->elem) + u")";
    else if (IsText(args[0].type))
      fill = u"\" \"";
    return statement(Update(args[0], [&](TextView cur) {
      return u"$SetLength(" + Text(cur) + u", [" + dims + u"], " + fill + u")";
    }));
  }
  // The result keeps the argument's own type.
  if (lower == u"succ" || lower == u"pred") {
    count(1);
    Expr e =
        Make(Text(lower == u"succ" ? u"$Succ(" : u"$Pred(") + args[0].js + u")", KindOf(args[0]));
    e.type = args[0].type;
    return e;
  }
  // When the second argument was a bracketed list, that list form is passed.
  if (lower == u"format") {
    count(2);
    Text list = args[1].list.empty() ? args[1].js : args[1].list;
    return Make(u"$Format(" + args[0].js + u", " + list + u")", TypeKind::kString);
  }
  // Two arguments take Arith's kind, one numeric argument keeps its own kind, and anything else is
  // unknown.
  if (lower == u"abs" || lower == u"max" || lower == u"min") {
    const StdRoutine* r = FindPascalRoutine(name.text);
    Expr e = CallStd(name, *r, args);
    TypeKind kind = args.size() == 2         ? Arith(args[0], args[1])
                    : IsNumber(args[0].type) ? KindOf(args[0])
                                             : TypeKind::kUnknown;
    e.type = MakeType(kind);
    return e;
  }
  const StdRoutine* r = FindPascalRoutine(name.text);
  if (!r) return std::nullopt;
  return CallStd(name, *r, args);
}

// Must name the same special routines that PascalRoutine handles before it falls back to the
// table.
bool Translator::IsPascalRoutine(TextView name) {
  Text lower = LowerAscii(name);
  return FindPascalRoutine(name) || lower == u"inc" || lower == u"dec" || lower == u"delete" ||
         lower == u"insert" || lower == u"setlength" || lower == u"include" ||
         lower == u"exclude" || lower == u"succ" || lower == u"pred" || lower == u"format";
}

Expr Translator::Make(Text js, TypeKind kind) {
  Expr e;
  e.js = std::move(js);
  e.type = MakeType(kind);
  return e;
}

// Int with Int gives Int, Int with Float gives Float, and anything involving a non-number gives
// unknown.
TypeKind Translator::Arith(const Expr& a, const Expr& b) {
  if (Is(a.type, TypeKind::kInt) && Is(b.type, TypeKind::kInt)) return TypeKind::kInt;
  if (IsNumber(a.type) && IsNumber(b.type)) return TypeKind::kFloat;
  return TypeKind::kUnknown;
}

// `value` holds the literal's number for constant folding.
Expr Translator::NumberLiteral(const Token& t) {
  Expr e = Make(t.text, t.is_float ? TypeKind::kFloat : TypeKind::kInt);
  // strtod, not stod: a literal beyond the double range is Infinity (or 0),
  // as the emitted JavaScript reads it, instead of an exception.
  const std::string digits(t.text.begin(), t.text.end());
  e.value = std::strtod(digits.c_str(), nullptr);
  return e;
}

// Folds only when both sides have known values.
Expr Translator::Sum(const Expr& left, bool plus, const Expr& right) {
  TypeKind kind = Arith(left, right);
  if (plus && (IsText(left.type) || IsText(right.type))) kind = TypeKind::kString;
  Expr e = Make(u"(" + left.js + (plus ? u" + " : u" - ") + right.js + u")", kind);
  if (left.value && right.value)
    e.value = plus ? *left.value + *right.value : *left.value - *right.value;
  return e;
}

Expr Translator::Negate(const Expr& e) {
  Expr out = Make(u"(-" + e.js + u")", KindOf(e));
  if (e.value) out.value = -*e.value;
  return out;
}

Expr Translator::Parenthesized(const Expr& e) { return Make(u"(" + e.js + u")", KindOf(e)); }

// A Char from a number goes through $Chr, and any other Char argument keeps its text. An unlisted
// kind returns a copy made non-assignable, so the cast's result cannot be assigned or passed by
// reference.
Expr Translator::Cast(TypeKind kind, const Expr& arg) {
  switch (kind) {
    case TypeKind::kInt:
      return Make(u"$toint(" + arg.js + u")", kind);
    case TypeKind::kFloat:
      return Make(u"$tofloat(" + arg.js + u")", kind);
    case TypeKind::kString:
      return Make(u"$tostr(" + arg.js + u")", kind);
    case TypeKind::kBool:
      return Make(u"$tobool(" + arg.js + u")", kind);
    case TypeKind::kChar:
      return Make(IsNumber(arg.type) ? u"$Chr(" + arg.js + u")" : arg.js, kind);
    default: {
      Expr e = arg;
      e.assignable = false;
      return e;
    }
  }
}

}  // namespace leafcast::lang
