#pragma once

// The Pascal translator. Its parts: pascal_front_end.cpp (the program and its
// declarations), pascal_statements.cpp and pascal_expressions.cpp.

#include <initializer_list>
#include <optional>

#include "runtime/lang/translator.h"

namespace leafcast::lang {

// The kind of a built-in type name (lower case); nullopt for none.
std::optional<TypeKind> PascalBuiltinType(TextView lower);
// The type of a caught exception: Message and ClassName.
TypeRef PascalExceptionType();
// A routine of the Free Pascal library that scripts cannot use: calling it is
// a compile error rather than a failure at run time.
bool IsUnsupportedRoutine(TextView name);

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
    bool by_value;  // neither var, out nor const
    TypeRef type;
    Text default_js;
  };
  void Declarations();
  void Uses();
  void VarDeclaration();
  Symbol& DeclareLocal(const Token& name, Symbol symbol);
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
  Expr SetComparison(std::u16string_view op, const Expr& a, const Expr& b) const;
  // The routine of an overloaded name that the arguments select.
  const Symbol& Resolve(const Token& at, const Symbol& fn, const std::vector<Expr>& args) const;
  Expr SimpleExpression();
  Expr Term();
  Expr Factor();
  Expr SetConstructor();
  Expr Designator();
};

}  // namespace leafcast::lang
