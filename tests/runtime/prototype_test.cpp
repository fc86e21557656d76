/*
 * Checks ParsePrototype, which reads a Pascal-style method head into its kind, name, parameter
 * list and result type. The cases cover heads with no parameter list, with no result, with several
 * names sharing one type, with var and const modifiers and with defaults of each literal kind, and
 * malformed heads that throw std::invalid_argument.
 */
#include "runtime/prototype.h"

#include <gtest/gtest.h>

namespace leafcast {
namespace {

// One expected parse: kind, name, parameter count and result type for a head.
struct HeadCase {
  const char16_t* head;
  PrototypeKind kind;
  const char16_t* name;
  size_t params;
  const char16_t* result;
};

TEST(PrototypeTest, ReadsKindNameParamsAndResult) {
  // A function with no result after its parameters takes its last parameter's type, as sqlquto,
  // run and InArray show; procedures and constructors have an empty result, and
  // Source,OldStr,ToStr counts as three parameters.
  const HeadCase cases[] = {
      {u"function split(Source:string;SplitStr:string='||'):ArrayString", PrototypeKind::kFunction,
       u"split", 2, u"ArrayString"},
      {u"function sqlquto(Sql:string);", PrototypeKind::kFunction, u"sqlquto", 1, u"string"},
      {u"function run(FilePath:string;waitover:boolean=false;hiderun:boolean=true);",
       PrototypeKind::kFunction, u"run", 3, u"boolean"},
      {u"function gettickcount:integer", PrototypeKind::kFunction, u"gettickcount", 0, u"integer"},
      {u"procedure IntSort(var arr:array of integer);", PrototypeKind::kProcedure, u"IntSort", 1,
       u""},
      {u"function  InArray(avar:variant;arr:array of const);", PrototypeKind::kFunction, u"InArray",
       2, u"array of const"},
      {u"procedure Free", PrototypeKind::kProcedure, u"Free", 0, u""},
      {u"constructor Create(regex:string='';source:String='')", PrototypeKind::kConstructor,
       u"Create", 2, u""},
      {u"function replace(Source,OldStr,ToStr:string;icase:boolean=true;iglobal:boolean=true):"
       u"string",
       PrototypeKind::kFunction, u"replace", 5, u"string"},
      {u"function match(const aSource,aPattern:String;contact:string='||';maskhide:string='[*]';"
       u"maskmatch:string='(*)'):string;",
       PrototypeKind::kFunction, u"match", 5, u"string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.head));
    Prototype p = ParsePrototype(c.head);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.params.size(), c.params);
    EXPECT_EQ(p.result_type, c.result);
  }
}

TEST(PrototypeTest, ReadsModifiersTypesAndDefaults) {
  // Two quotes inside a quoted default make one, and | ; : ) inside quotes do not end the
  // parameter; #13#10 gives CR LF.
  Prototype p = ParsePrototype(
      u"function funcall(Func:string;var P1:Variant='';const S:string='a''b|;:)';"
      u"Len:integer=32;Neg:integer=-1;B:boolean=TRUE;R:double=1.5;C:string=#13#10):Variant");
  ASSERT_EQ(p.params.size(), 8u);
  EXPECT_FALSE(p.params[0].has_default);
  EXPECT_EQ(p.params[0].type, u"string");
  EXPECT_TRUE(p.params[1].is_var);
  EXPECT_EQ(p.params[1].default_value, Variant(Text()));
  EXPECT_TRUE(p.params[2].is_const);
  EXPECT_EQ(p.params[2].default_value, Variant(Text(u"a'b|;:)")));
  // Integer defaults become int32, a negative one too, 1.5 a double and TRUE a bool.
  EXPECT_EQ(p.params[3].default_value, Variant(int32_t{32}));
  EXPECT_EQ(p.params[4].default_value, Variant(int32_t{-1}));
  EXPECT_EQ(p.params[5].default_value, Variant(true));
  EXPECT_EQ(p.params[6].default_value, Variant(1.5));
  EXPECT_EQ(p.params[7].default_value, Variant(Text(u"\r\n")));
  EXPECT_TRUE(p.HasVarParams());
  EXPECT_EQ(p.result_type, u"Variant");

  Prototype shared =
      ParsePrototype(u"function getmidstr(Source:variant;StartStr, OverStr:string):S");
  ASSERT_EQ(shared.params.size(), 3u);
  EXPECT_EQ(shared.params[1].name, u"StartStr");
  EXPECT_EQ(shared.params[2].name, u"OverStr");
  EXPECT_EQ(shared.params[2].type, u"string");
}

TEST(PrototypeTest, RejectsTextsThatAreNoPrototype) {
  // Rejected: empty text, a head that is not function, procedure or constructor, a missing name,
  // an unclosed list, an empty name before a comma, and text after the name that is no parameter
  // list.
  for (const char16_t* bad : {u"", u"var x: integer", u"function (a:string)",
                              u"function f(a:string", u"function f(,:string)", u"procedure p x"}) {
    SCOPED_TRACE(TextToUtf8(bad));
    EXPECT_THROW(ParsePrototype(bad), std::invalid_argument);
  }
}

}  // namespace
}  // namespace leafcast
