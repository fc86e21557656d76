/*
 * Tables map the lower-case names of built-in Pascal and Basic routines to runtime function names.
 * Each entry also gives an argument-count range and a result type kind. The two lookups lower the
 * given name and scan the matching table in order, so a match ignores case. They return null for a
 * name the table lacks.
 */
#include "runtime/lang/token.h"
#include "runtime/lang/translator.h"

namespace leafcast::lang {
namespace {

// kMany serves as the upper argument count of Basic's Array, which takes a varying number of
// arguments.
constexpr int kMany = 64;

// Inc, Dec, Delete, Insert, SetLength, Include and Exclude change their first
// variable, and Succ, Pred and Format need their arguments' types; they are
// translated where they are called.
const StdRoutine kPascalRoutines[] = {
    {u"length", u"$Length", 1, 1, TypeKind::kInt},
    {u"copy", u"$Copy", 2, 3, TypeKind::kUnknown},
    {u"pos", u"$Pos", 2, 3, TypeKind::kInt},
    {u"inttostr", u"$IntToStr", 1, 1, TypeKind::kString},
    {u"strtoint", u"$StrToInt", 1, 1, TypeKind::kInt},
    {u"strtointdef", u"$StrToIntDef", 2, 2, TypeKind::kInt},
    {u"floattostr", u"$FloatToStr", 1, 1, TypeKind::kString},
    {u"strtofloat", u"$StrToFloat", 1, 1, TypeKind::kFloat},
    {u"uppercase", u"$UpperCase", 1, 1, TypeKind::kString},
    {u"lowercase", u"$LowerCase", 1, 1, TypeKind::kString},
    {u"trim", u"$Trim", 1, 1, TypeKind::kString},
    {u"trimleft", u"$TrimLeft", 1, 1, TypeKind::kString},
    {u"trimright", u"$TrimRight", 1, 1, TypeKind::kString},
    {u"ord", u"$Ord", 1, 1, TypeKind::kInt},
    {u"chr", u"$Chr", 1, 1, TypeKind::kChar},
    {u"high", u"$High", 1, 1, TypeKind::kInt},
    {u"low", u"$Low", 1, 1, TypeKind::kInt},
    {u"abs", u"$Abs", 1, 1, TypeKind::kUnknown},
    {u"round", u"$Round", 1, 1, TypeKind::kInt},
    {u"trunc", u"$Trunc", 1, 1, TypeKind::kInt},
    {u"frac", u"$Frac", 1, 1, TypeKind::kFloat},
    {u"odd", u"$Odd", 1, 1, TypeKind::kBool},
    {u"booltostr", u"$BoolToStr", 1, 2, TypeKind::kString},
    {u"stringofchar", u"$StringOfChar", 2, 2, TypeKind::kString},
    {u"quotedstr", u"$QuotedStr", 1, 1, TypeKind::kString},
    {u"max", u"$Max", 2, 2, TypeKind::kUnknown},
    {u"min", u"$Min", 2, 2, TypeKind::kUnknown},
};

// Several Basic names share one runtime function: clng and cint both use $CInt, chrw uses $Chr,
// ascw uses $Asc and fix uses $Trunc. Basic's trim maps to $BTrim, and chr yields a string here
// but a char in the Pascal table.
const StdRoutine kBasicRoutines[] = {
    {u"len", u"$Len", 1, 1, TypeKind::kInt},
    {u"mid", u"$Mid", 2, 3, TypeKind::kString},
    {u"left", u"$Left", 2, 2, TypeKind::kString},
    {u"right", u"$Right", 2, 2, TypeKind::kString},
    {u"instr", u"$InStr", 2, 3, TypeKind::kInt},
    {u"instrrev", u"$InStrRev", 2, 3, TypeKind::kInt},
    {u"ucase", u"$UCase", 1, 1, TypeKind::kString},
    {u"lcase", u"$LCase", 1, 1, TypeKind::kString},
    {u"trim", u"$BTrim", 1, 1, TypeKind::kString},
    {u"ltrim", u"$LTrim", 1, 1, TypeKind::kString},
    {u"rtrim", u"$RTrim", 1, 1, TypeKind::kString},
    {u"cstr", u"$CStr", 1, 1, TypeKind::kString},
    {u"cint", u"$CInt", 1, 1, TypeKind::kInt},
    {u"clng", u"$CInt", 1, 1, TypeKind::kInt},
    {u"cdbl", u"$CDbl", 1, 1, TypeKind::kFloat},
    {u"cbool", u"$CBool", 1, 1, TypeKind::kBool},
    {u"chr", u"$Chr", 1, 1, TypeKind::kString},
    {u"chrw", u"$Chr", 1, 1, TypeKind::kString},
    {u"asc", u"$Asc", 1, 1, TypeKind::kInt},
    {u"ascw", u"$Asc", 1, 1, TypeKind::kInt},
    {u"ubound", u"$UBound", 1, 2, TypeKind::kInt},
    {u"lbound", u"$LBound", 1, 2, TypeKind::kInt},
    {u"abs", u"$Abs", 1, 1, TypeKind::kUnknown},
    {u"int", u"$Int", 1, 1, TypeKind::kInt},
    {u"fix", u"$Trunc", 1, 1, TypeKind::kInt},
    {u"isnumeric", u"$IsNumeric", 1, 1, TypeKind::kBool},
    {u"isarray", u"$IsArray", 1, 1, TypeKind::kBool},
    {u"space", u"$Space", 1, 1, TypeKind::kString},
    {u"strreverse", u"$StrReverse", 1, 1, TypeKind::kString},
    {u"array", u"$Array", 0, kMany, TypeKind::kDynArray},
};

// Only the input name is lowered, so table names must be written in lower case: "IntToStr" becomes
// "inttostr" and matches. The first matching entry wins.
template <size_t N>
const StdRoutine* Find(const StdRoutine (&table)[N], TextView name) {
  Text lower = LowerAscii(name);
  for (const auto& r : table)
    if (lower == r.name) return &r;
  return nullptr;
}

}  // namespace

const StdRoutine* FindPascalRoutine(TextView name) { return Find(kPascalRoutines, name); }
const StdRoutine* FindBasicRoutine(TextView name) { return Find(kBasicRoutines, name); }

}  // namespace leafcast::lang
