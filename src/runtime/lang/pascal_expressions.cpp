/*
 * Translates Pascal expressions into JavaScript source text by recursive descent, with one method
 * per precedence level. Expression handles relational operators and "in", SimpleExpression handles
 * + and - plus or and xor, and Term handles * and / plus div, mod, and, shl and shr. Factor reads
 * the operands, and Designator covers names, calls, casts and postfix access. Each method returns
 * an Expr holding the JavaScript text, a type kind and, for products, div, mod and negation of
 * folded operands, a constant value; the type kind decides between a plain JavaScript operator and
 * a runtime helper such as $sadd or $div. Resolve chooses among overloads by scoring how well each
 * argument's kind fits each parameter.
 */
#include <cmath>
#include <map>
#include <set>

#include "runtime/lang/pascal_translator.h"

namespace leafcast::lang {

Expr PascalTranslator::Expression() {
  Expr left = SimpleExpression();
  while (true) {
    // Each relational operator yields a Boolean, and the loop chains them left to right, so "a = b
    // = c" becomes "((a == b) == c)".
    static const std::pair<std::u16string_view, std::u16string_view> kRel[] = {
        {u"=", u" == "}, {u"<>", u" != "}, {u"<", u" < "},
        {u">", u" > "},  {u"<=", u" <= "}, {u">=", u" >= "}};
    bool matched = false;
    for (const auto& [sym, js] : kRel) {
      if (!IsSym(sym)) continue;
      Next();
      Expr right = SimpleExpression();
      // When either side is a set, the comparison goes through the $seq and $sle helpers instead
      // of a JavaScript operator.
      if (Is(left.type, TypeKind::kSet) || Is(right.type, TypeKind::kSet)) {
        left = SetComparison(sym, left, right);
        matched = true;
        break;
      }
      left = Make(u"(" + left.js + Text(js) + right.js + u")", TypeKind::kBool);
      matched = true;
      break;
    }
    if (matched) continue;
    // "in" shares the relational level, so "x in s = b" reads as "(x in s) = b".
    if (IsWord(u"in")) {
      Next();
      Expr right = SimpleExpression();
      left = Make(u"$in(" + left.js + u", " + right.js + u")", TypeKind::kBool);
      continue;
    }
    return left;
  }
}

// Only =, <>, <= and >= are defined for sets. ">=" swaps the operands of $sle, since a >= b holds
// exactly when b <= a; any other operator fails at the current token.
Expr PascalTranslator::SetComparison(std::u16string_view op, const Expr& a, const Expr& b) const {
  if (op == u"=") return Make(u"$seq(" + a.js + u", " + b.js + u")", TypeKind::kBool);
  if (op == u"<>") return Make(u"!$seq(" + a.js + u", " + b.js + u")", TypeKind::kBool);
  if (op == u"<=") return Make(u"$sle(" + a.js + u", " + b.js + u")", TypeKind::kBool);
  if (op == u">=") return Make(u"$sle(" + b.js + u", " + a.js + u")", TypeKind::kBool);
  Fail(Peek(), u"Operator is not overloaded");
}

// Pascal's and/or: logical (short-circuit) on booleans, bitwise on integers
// (all 64 bits of them).
Expr PascalTranslator::Logic(const Expr& a, const Expr& b, bool is_and) {
  // A Boolean on either side with no Integer gives logical operators, and an Integer with no
  // Boolean gives the $iand/$ior helpers. Anything else, including both kinds or neither, defers
  // to $and/$or at run time, with the right operand wrapped in an arrow function so it is
  // evaluated only when the helper calls it.
  bool bools = Is(a.type, TypeKind::kBool) || Is(b.type, TypeKind::kBool);
  bool ints = Is(a.type, TypeKind::kInt) || Is(b.type, TypeKind::kInt);
  if (bools && !ints)
    return Make(u"(" + a.js + (is_and ? u" && " : u" || ") + b.js + u")", TypeKind::kBool);
  if (ints && !bools)
    return Make(Text(is_and ? u"$iand(" : u"$ior(") + a.js + u", " + b.js + u")", TypeKind::kInt);
  return Make(Text(is_and ? u"$and(" : u"$or(") + a.js + u", () => " + b.js + u")",
              TypeKind::kUnknown);
}

Expr PascalTranslator::SimpleExpression() {
  Expr left = Term();
  while (true) {
    if (IsSym(u"+") || IsSym(u"-")) {
      // Next consumes the operator token, and its text tells plus from minus.
      bool plus = Next().text == u"+";
      Expr right = Term();
      // With a set on either side, + and - become the set union and difference helpers; otherwise
      // Sum builds the numeric or string result.
      if (Is(left.type, TypeKind::kSet) || Is(right.type, TypeKind::kSet))
        left = Make(Text(plus ? u"$sadd(" : u"$ssub(") + left.js + u", " + right.js + u")",
                    TypeKind::kSet);
      else
        left = Sum(left, plus, right);
    } else if (IsWord(u"or")) {
      Next();
      // or binds as tightly as +, so "a = 1 or b = 2" groups as a = (1 or b) = 2, and each
      // comparison needs its own parentheses.
      left = Logic(left, Term(), false);
    } else if (IsWord(u"xor")) {
      Next();
      Expr right = Term();
      // A Boolean side makes xor a strict inequality and an Integer side the $ixor helper;
      // otherwise the choice is left to $xor at run time.
      if (Is(left.type, TypeKind::kBool) || Is(right.type, TypeKind::kBool))
        left = Make(u"(" + left.js + u" !== " + right.js + u")", TypeKind::kBool);
      else if (Is(left.type, TypeKind::kInt) || Is(right.type, TypeKind::kInt))
        left = Make(u"$ixor(" + left.js + u", " + right.js + u")", TypeKind::kInt);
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
      if (times && (Is(left.type, TypeKind::kSet) || Is(right.type, TypeKind::kSet))) {
        left = Make(u"$smul(" + left.js + u", " + right.js + u")", TypeKind::kSet);
        continue;
      }
      // Only products are folded, and "/" always yields a Float with no constant. The value is
      // assigned after Make, onto the new Expr.
      std::optional<double> v;
      if (times && left.value && right.value) v = *left.value * *right.value;
      left = Make(u"(" + left.js + (times ? u" * " : u" / ") + right.js + u")",
                  times ? Arith(left, right) : TypeKind::kFloat);
      left.value = v;
    } else if (IsWord(u"div") || IsWord(u"mod")) {
      bool div = LowerAscii(Next().text) == u"div";
      Expr right = Factor();
      std::optional<double> v;
      // Folding truncates the quotient toward zero and skips a zero divisor. For example, -7 div 2
      // folds to trunc(-3.5) = -3, and -7 mod 2 folds to -7 - (-3 * 2) = -1.
      if (left.value && right.value && *right.value != 0) {
        double q = std::trunc(*left.value / *right.value);
        v = div ? q : *left.value - q * *right.value;
      }
      left = Make(Text(div ? u"$div(" : u"$mod(") + left.js + u", " + right.js + u")",
                  div ? TypeKind::kInt : Arith(left, right));
      left.value = v;
    } else if (IsWord(u"and")) {
      Next();
      left = Logic(left, Factor(), true);
    } else if (IsWord(u"shl") || IsWord(u"shr")) {
      bool shl = LowerAscii(Next().text) == u"shl";
      Expr right = Factor();
      // shr of a negative Integer is a 32-bit shift, of an Int64 a 64-bit one.
      Text wide = left.type && left.type->wide ? u", true" : u"";
      left = Make(Text(shl ? u"$shl(" : u"$shr(") + left.js + u", " + right.js + wide + u")",
                  TypeKind::kInt);
    } else {
      return left;
    }
  }
}

Expr PascalTranslator::Factor() {
  Nesting nesting(*this);
  const Token& t = Peek();
  switch (t.kind) {
    case TokenKind::kNumber:
      Next();
      return NumberLiteral(t);
    case TokenKind::kString:
      Next();
      // A one-character string literal is typed as Char; any other length is typed as String.
      return Make(JsStringLiteral(t.text),
                  t.text.size() == 1 ? TypeKind::kChar : TypeKind::kString);
    case TokenKind::kSymbol:
      if (AcceptSym(u"(")) {
        Expr e = Expression();
        ExpectSym(u")");
        // The parentheses stay in the output, while the result is marked not assignable and its
        // base is cleared.
        e.js = u"(" + e.js + u")";
        e.assignable = false;
        e.base.reset();
        return e;
      }
      if (AcceptSym(u"[")) return SetConstructor();
      if (AcceptSym(u"-")) {
        Expr e = Factor();
        e.js = u"(-" + e.js + u")";
        // Negation also negates a folded constant, which lets ConstBound accept bounds such as -5.
        if (e.value) e.value = -*e.value;
        e.assignable = false;
        e.base.reset();
        return e;
      }
      // Unary plus just parses its operand.
      if (AcceptSym(u"+")) return Factor();
      // @ on a user function yields that function's JavaScript name as an object value. An
      // overloaded one fails because there is no single target, and @ on anything else parses the
      // operand unchanged.
      if (AcceptSym(u"@")) {
        if (IsName()) {
          const Symbol* fn = Lookup(Peek().text);
          if (fn && fn->kind == SymbolKind::kFunc) {
            if (fn->overloads) Fail(Peek(), u"Can't take the address of an overloaded routine");
            Next();
            return Make(fn->js, TypeKind::kObject);
          }
        }
        return Factor();
      }
      break;
    case TokenKind::kIdent: {
      Text lower = LowerAscii(t.text);
      if (lower == u"not") {
        Next();
        Expr e = Factor();
        // not on a Boolean becomes "!", and on an Integer the bitwise $inot; otherwise the runtime
        // $not decides.
        if (Is(e.type, TypeKind::kBool)) return Make(u"!" + e.js, TypeKind::kBool);
        if (Is(e.type, TypeKind::kInt)) return Make(u"$inot(" + e.js + u")", TypeKind::kInt);
        return Make(u"$not(" + e.js + u")", TypeKind::kUnknown);
      }
      if (lower == u"nil") {
        Next();
        return Make(u"null", TypeKind::kObject);
      }
      // true and false are literals only when no symbol of that name is in scope.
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
  // Items and ranges are gathered separately, so [1, 3..5, 7] becomes "$set([1, 7], [[3, 5]])". A
  // constructor without ranges also records its items as a plain array in list: [1, 7] gives "[1,
  // 7]", and [] gives "[]".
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
  Expr e = Make(u"$set([" + items + u"], [" + ranges + u"])", TypeKind::kSet);
  if (ranges.empty()) e.list = u"[" + items + u"]";
  return e;
}

namespace {

// How well an argument fits a parameter type: 0 not at all.
int Fit(const Expr& arg, const TypeRef& param) {
  // A parameter or argument of Unknown, Variant or object kind scores 1, and equal kinds score 3.
  // The widenings (dynamic array from fixed array or set, Float from Integer, String from Char)
  // score 2, and anything else scores 0, which rules the candidate out.
  TypeKind p = param ? param->kind : TypeKind::kUnknown;
  TypeKind a = arg.type ? arg.type->kind : TypeKind::kUnknown;
  if (p == TypeKind::kUnknown || p == TypeKind::kVariant || p == TypeKind::kObject) return 1;
  if (a == TypeKind::kUnknown || a == TypeKind::kVariant) return 1;
  if (a == p) return 3;
  if (p == TypeKind::kDynArray && (a == TypeKind::kArray || a == TypeKind::kSet)) return 2;
  if (a == TypeKind::kInt && p == TypeKind::kFloat) return 2;
  if (a == TypeKind::kChar && p == TypeKind::kString) return 2;
  return 0;
}

// The bounds of an ordinal type, when it has them.
std::optional<std::pair<double, double>> OrdinalBounds(TextView lower, const TypeRef& declared) {
  // A declared type supplies its own bounds and has none unless it is marked ordinal. Only an
  // undeclared name falls back to the built-in table, whose keys are lower case.
  if (declared) {
    if (declared->ordinal_bounds) return std::pair<double, double>(declared->low, declared->high);
    return std::nullopt;
  }
  static const std::map<Text, std::pair<double, double>> kBounds = {
      {u"integer", {-2147483648.0, 2147483647.0}},
      {u"longint", {-2147483648.0, 2147483647.0}},
      {u"cardinal", {0, 4294967295.0}},
      {u"longword", {0, 4294967295.0}},
      {u"smallint", {-32768, 32767}},
      {u"shortint", {-128, 127}},
      {u"byte", {0, 255}},
      {u"word", {0, 65535}},
      {u"boolean", {0, 1}},
      {u"int64", {-9223372036854775808.0, 9223372036854775807.0}}};
  auto it = kBounds.find(Text(lower));
  if (it == kBounds.end()) return std::nullopt;
  return it->second;
}

}  // namespace

const Symbol& PascalTranslator::Resolve(const Token& at, const Symbol& fn,
                                        const std::vector<Expr>& args) const {
  // A routine with no overloads is returned without checking its arguments.
  if (!fn.overloads) return fn;
  const Symbol* best = nullptr;
  int best_score = -1;
  bool tie = false;
  auto consider = [&](const Symbol& candidate) {
    const FuncSig& sig = *candidate.sig;
    // A candidate counts only when the argument count lies between its required count and its
    // parameter count. Its score is the sum of its per-argument fits.
    if (args.size() < sig.required || args.size() > sig.by_ref.size()) return;
    int score = 0;
    for (size_t i = 0; i < args.size(); ++i) {
      int fit = Fit(args[i], i < sig.params.size() ? sig.params[i] : nullptr);
      if (!fit) return;
      score += fit;
    }
    // The highest score wins, and a better score clears an earlier tie. With f(Integer) and
    // f(Double), an Integer argument scores 3 against 2 and picks the first; two candidates
    // sharing the top score fail.
    if (score > best_score) {
      best = &candidate;
      best_score = score;
      tie = false;
    } else if (score == best_score) {
      tie = true;
    }
  };
  consider(fn);
  for (const auto& o : *fn.overloads) consider(o);
  if (!best) Fail(at, u"Incompatible types: no overloaded version of \"" + at.text + u"\" fits");
  if (tie) Fail(at, u"Can't determine which overloaded function to call");
  return *best;
}

Expr PascalTranslator::Designator() {
  const Token t = ExpectName();
  Expr e;
  const Symbol* sym = Lookup(t.text);
  Text lower = LowerAscii(t.text);
  // High(T) and Low(T) fold to an integer literal when the tokens are exactly "(", a name and ")",
  // high or low is not a user function, and the name is a declared type or an undeclared built-in
  // one. For example, High(Byte) becomes "255" with value 255.
  if ((lower == u"high" || lower == u"low") && IsSym(u"(") && IsName(1) && IsSym(u")", 2) &&
      (!sym || sym->kind != SymbolKind::kFunc)) {
    const Symbol* type = Lookup(Peek(1).text);
    bool is_type = type && type->kind == SymbolKind::kType;
    Text type_lower = LowerAscii(Peek(1).text);
    if (is_type || (!type && PascalBuiltinType(type_lower))) {
      auto bounds = OrdinalBounds(type_lower, is_type ? type->type : nullptr);
      if (!bounds) Fail(Peek(1), u"Ordinal type expected");
      // The three Next calls consume "(", the type name and ")".
      Next();
      Next();
      Next();
      double v = lower == u"high" ? bounds->second : bounds->first;
      std::string n = std::to_string(static_cast<long long>(v));
      e = Make(Text(n.begin(), n.end()), TypeKind::kInt);
      e.value = v;
      return e;
    }
  }
  // Inside a function, its own name followed by ":=" assigns to Result.
  if (IsOwnFunction(t) && IsSym(u":=")) {
    e = NameExpr(*Lookup(u"Result"));
  } else if (sym && sym->kind == SymbolKind::kFunc) {
    // A user routine may be called without parentheses and then gets no arguments; the overload is
    // chosen before the call is built.
    std::vector<Expr> args = IsSym(u"(") ? Arguments() : std::vector<Expr>{};
    const Symbol& fn = Resolve(t, *sym, args);
    e = CallUser(t, fn, std::move(args));
  } else if (sym && sym->kind == SymbolKind::kType) {
    // A declared type name used as T(x) is a typecast and needs exactly one argument.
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
  } else if (IsSym(u".") && IsIdent(1) && LowerAscii(Peek(1).text) == u"create") {
    // A host class constructed as Pascal does it: TRegExp.Create(...).
    Next();
    Next();
    e = CallPlain(u"new " + t.text, IsSym(u"(") ? Arguments() : std::vector<Expr>{});
    e.type = MakeType(TypeKind::kUnknown);
  } else {
    // Unsupported names are reported only after every other meaning has been ruled out, so a user
    // declaration of the same name still works. Otherwise the name stays an assignable value of
    // unknown type, or becomes a call when "(" follows.
    if (IsUnsupportedRoutine(t.text)) Fail(t, u"\"" + t.text + u"\" is not supported");
    RequireKnown(t);
    e.js = t.text;
    e.type = MakeType(TypeKind::kUnknown);
    e.assignable = true;
    if (IsSym(u"(")) e = CallUnknown(t.text, Arguments());
  }
  // Postfix selectors chain in any order. a[i, j] is indexed as a[i][j], a "(" calls the result so
  // far, and "^" is consumed with no output.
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

}  // namespace leafcast::lang
