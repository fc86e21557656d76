#include "runtime/lang/pascal_translator.h"

namespace leafcast::lang {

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
  } else if (IsSym(u".") && IsIdent(1) && LowerAscii(Peek(1).text) == u"create") {
    // A host class constructed as Pascal does it: TRegExp.Create(...).
    Next();
    Next();
    e = CallPlain(u"new " + t.text, IsSym(u"(") ? Arguments() : std::vector<Expr>{});
    e.type = MakeType(TypeKind::kUnknown);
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

}  // namespace leafcast::lang
