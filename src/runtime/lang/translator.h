#pragma once

// What the Pascal, Basic and C front-ends share: the token cursor, scopes and
// types of declared names, line-for-line output, and the JavaScript forms of
// indexing, assignment, reference parameters and host calls.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/lang/front_end.h"
#include "runtime/lang/js_string_literal.h"
#include "runtime/lang/token.h"

namespace leafcast::lang {

enum class TypeKind {
  kUnknown,
  kInt,
  kFloat,
  kBool,
  kString,
  kChar,
  kVariant,
  kArray,     // fixed bounds, stored from index 0 so that a[i] is element i
  kDynArray,  // from 0
  kRecord,
  kSet,
  kObject,     // a host class or a type we do not know
  kException,  // a caught exception: Message and ClassName
};

struct Type;
using TypeRef = std::shared_ptr<const Type>;

struct Field {
  Text name;
  TypeRef type;
};

struct Type {
  TypeKind kind = TypeKind::kUnknown;
  int low = 0;
  int high = -1;
  TypeRef elem;
  std::vector<Field> fields;
  bool ordinal_bounds = false;  // low..high of an enumeration or subrange
  bool open = false;            // an open-array parameter
  bool wide = false;            // Int64 or QWord: shifts use 64 bits
};

TypeRef MakeType(TypeKind kind);
TypeRef DynArrayOf(TypeRef elem);
TypeRef ArrayOf(TypeRef elem, int low, int high);
bool IsNumber(const TypeRef& t);
bool IsText(const TypeRef& t);
bool Is(const TypeRef& t, TypeKind kind);

struct FuncSig {
  std::vector<bool> by_ref;
  std::vector<TypeRef> params;  // when known
  size_t required = 0;          // parameters without a default
  bool is_function = false;
  TypeRef result;
};

// Counts the parameters of a routine head read ahead token by token, so that
// the routine can be called above its definition.
struct ParamScan {
  FuncSig& sig;
  bool by_ref = false;
  bool optional = false;
  bool any = false;  // a token since the last "," or "("
  // At "," or ")": the tokens since the last one were a parameter, unless
  // there were none or `skip` (a lone "void").
  void EndParam(bool skip = false);
};

enum class SymbolKind { kVar, kConst, kRef, kFunc, kType };

struct Symbol {
  SymbolKind kind = SymbolKind::kVar;
  Text js;
  TypeRef type;
  std::shared_ptr<FuncSig> sig;
  std::optional<double> value;  // of a constant known at translation time
  // Further routines of the same name, told apart by their arguments.
  std::shared_ptr<std::vector<Symbol>> overloads;
};

struct Expr {
  Text js;
  TypeRef type;
  bool assignable = false;
  bool is_call = false;
  Text box;                    // a reference parameter passed on as it is
  std::shared_ptr<Expr> base;  // set when js reads one character of a text
  Text index;
  std::optional<double> value;
  // An element or field: the object and key it was read from, so that a
  // reference or an update evaluates them once.
  Text object;
  Text key;
  Text list;  // "[a, b]" when the expression was a plain bracketed list
};

struct UnitSymbols {
  Language language;
  std::map<Text, Symbol> names;  // by the unit language's key
};

// One standard routine: its name for the script, its prelude function and the
// number of arguments it takes.
struct StdRoutine {
  const char16_t* name;
  const char16_t* js;
  int min_args;
  int max_args;
  TypeKind result;
};

// Case-insensitive lookups in the two routine tables.
const StdRoutine* FindPascalRoutine(TextView name);
const StdRoutine* FindBasicRoutine(TextView name);

class Translator {
 public:
  Translator(TextView source, Language language, const HostSignatures& host);
  virtual ~Translator() = default;

  Translation Run();

 protected:
  virtual void Parse() = 0;
  virtual bool IsReserved(TextView word) const = 0;
  // One argument of a call, as the language parses it.
  virtual Expr Argument() = 0;

  // Tokens.
  const Token& Peek(int ahead = 0) const;
  const Token& Next();
  bool IsSym(std::u16string_view sym, int ahead = 0) const;
  bool IsWord(std::u16string_view word, int ahead = 0) const;
  bool IsIdent(int ahead = 0) const { return Peek(ahead).kind == TokenKind::kIdent; }
  bool AcceptSym(std::u16string_view sym);
  bool AcceptWord(std::u16string_view word);
  const Token& ExpectSym(std::u16string_view sym);
  const Token& ExpectWord(std::u16string_view word);
  const Token& ExpectIdent();
  // An identifier that is not one of the language's reserved words.
  bool IsName(int ahead = 0) const { return IsIdent(ahead) && !IsReserved(Peek(ahead).text); }
  const Token& ExpectName();
  [[noreturn]] void Fail(const Token& at, TextView message) const;
  // Bounds the recursion of the parser: nesting deeper than a script needs, or
  // than the stack left to this thread holds, is a compile error at its line,
  // not a stack overflow. Every cycle of the parsers' recursion passes one, so
  // the stack is checked whatever the shape of the nesting.
  class Nesting {
   public:
    explicit Nesting(Translator& t);
    ~Nesting() { --t_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Translator& t_;
  };
  [[noreturn]] void Expected(std::u16string_view what) const;
  int LastLine() const { return last_line_; }

  // Output, line for line with the source.
  void Emit(int line, TextView js);
  void EmitInclude(int line, TextView name);

  // Names.
  Text Key(TextView name) const;
  void PushScope();
  void PopScope();
  Symbol& Declare(const Token& name, Symbol symbol);
  // A name of the text's scopes, else of a unit it includes.
  const Symbol* Lookup(TextView name) const;
  // Fails at `name`, a name neither the text, its units nor the host define.
  void RequireKnown(const Token& name) const;
  // The symbol of `name` in the innermost scope only.
  Symbol* FindInScope(TextView name);
  // A parameter of the routine being declared, in the routine's scope; one
  // taken by reference gets the JavaScript name hosts recognise.
  Symbol& DeclareParam(const Token& name, bool by_ref, TypeRef type);
  Text JsName(TextView name) const;
  Text Temp(std::u16string_view stem);

  // The routine being translated, innermost last: its name's key and whether
  // it is a function (a value to return).
  struct Routine {
    Text key;
    bool is_function;
  };
  std::vector<Routine> routines_;
  bool InFunction() const { return !routines_.empty() && routines_.back().is_function; }
  // True when `name` names the function being translated.
  bool IsOwnFunction(const Token& name) const {
    return InFunction() && Key(name.text) == routines_.back().key;
  }
  // Declares the variable `js` that holds the result of the function at
  // `at`; returns its definition for the function's head.
  Text DeclareResult(const Token& at, TextView js, const TypeRef& type);

  // Exception handlers: the variable holding each caught exception,
  // innermost last, for a bare rethrow.
  std::vector<Text> handlers_;
  // "throw e;" of the innermost handler; fails with `message` outside one.
  Text Rethrow(const Token& at, TextView message) const;
  // The opening of a catch block that holds the exception in `e`.
  static Text CatchHead(TextView e);
  // Rethrows `e` unless it is of class `cls` (an exception class name).
  static Text CatchOnly(TextView e, TextView cls);

  // Values.
  Text DefaultValue(const TypeRef& type) const;
  Expr NameExpr(const Symbol& symbol) const;
  Expr Index(const Expr& base, const Expr& index) const;
  Text Assign(const Expr& target, TextView value) const;
  // Assigns op(current value) to `target`, evaluating its object and index once.
  Text Update(const Expr& target, const std::function<Text(TextView)>& op) const;
  Text Box(const Expr& target) const;
  Expr CallUser(const Token& at, const Symbol& fn, std::vector<Expr> args) const;
  Expr CallHost(const Token& name, const std::vector<bool>& var_params,
                std::vector<Expr> args) const;
  Expr CallPlain(TextView callee, const std::vector<Expr>& args) const;
  // A call of a routine the translator does not know (one from another unit):
  // each argument goes as a box, and the callee's own parameter names decide
  // at run time which it takes by reference.
  Expr CallUnknown(TextView callee, const std::vector<Expr>& args) const;
  // A standard routine of a table, its argument count checked.
  Expr CallStd(const Token& name, const StdRoutine& routine, const std::vector<Expr>& args) const;
  // "(" arguments ")".
  std::vector<Expr> Arguments();
  // After ".": the member of `object`; a record field keeps its declared
  // spelling, an exception's message is its Message. A call when "(" follows.
  Expr Member(const Expr& object);
  std::optional<std::vector<bool>> HostVarParams(TextView name) const;
  // Pascal's and the C dialect's routines; nullopt when `name` is none of them.
  std::optional<Expr> PascalRoutine(const Token& name, std::vector<Expr> args);
  static bool IsPascalRoutine(TextView name);
  static Text JoinArgs(const std::vector<Expr>& args);

  // Expression values.
  static Expr Make(Text js, TypeKind kind);
  static TypeKind KindOf(const Expr& e) { return e.type ? e.type->kind : TypeKind::kUnknown; }
  // Integer when both sides are, float when both are numbers, else unknown.
  static TypeKind Arith(const Expr& a, const Expr& b);
  static Expr NumberLiteral(const Token& t);
  // "a + b" or "a - b": a text when either side is one; constants folded.
  static Expr Sum(const Expr& left, bool plus, const Expr& right);
  static Expr Negate(const Expr& e);
  static Expr Parenthesized(const Expr& e);
  // A conversion to a type the language names.
  static Expr Cast(TypeKind kind, const Expr& arg);

  Language language_;

 private:
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int last_line_ = 1;
  const HostSignatures& host_;
  std::vector<Text> lines_;
  std::vector<bool> closed_;  // lines that hold an include directive
  int cur_ = 1;
  std::vector<std::map<Text, Symbol>> scopes_;
  std::vector<std::shared_ptr<const UnitSymbols>> units_;
  int temps_ = 0;
  int depth_ = 0;
  // The lowest stack address the parser may reach; set by Run.
  uintptr_t stack_limit_ = 0;
  TextView source_;
};

}  // namespace leafcast::lang
