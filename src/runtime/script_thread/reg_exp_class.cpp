/*
 * Binds the script class TRegExp to regular-expression objects the thread holds.
 * RegisterRegExpClass builds a getter, a setter and a method handler. Each first resolves the
 * instance through object_of, which raises a script error unless the thread still holds that
 * pointer. GetProperty and Method then pick their action by comparing the member name with
 * upper-case spellings.
 */
#include "runtime/script_thread/reg_exp_class.h"

#include "runtime/script_error.h"
#include "runtime/script_thread/do_script.h"

namespace leafcast {
namespace {

// Counts the matches from the start of the subject, calling `visit` with
// each match's number until it returns false; Start is put back afterwards.
template <typename F>
int WalkMatches(TRegExp& reg_exp, F&& visit) {
  // visit gets 0-based match numbers, and the count includes the match on which visit said stop:
  // with three matches and a stop at number 1, it returns 2.
  const int start = reg_exp.Start();
  int count = 0;
  for (bool found = reg_exp.Match(); found; found = reg_exp.MatchAgain()) {
    if (!visit(count++)) break;
  }
  reg_exp.SetStart(start);
  return count;
}

// An unknown name gives empty text. Reading MATCHNEXT advances the object's search, and MATCHCOUNT
// walks every match of the subject each time it is read.
Variant GetProperty(TRegExp& reg_exp, const Text& name) {
  if (name == u"PATTERN" || name == u"REGEX") return Utf8ToText(reg_exp.RegEx());
  if (name == u"MATCHSTRING") {
    return reg_exp.FoundMatch() ? Utf8ToText(reg_exp.MatchedExpression()) : Text();
  }
  if (name == u"FOUNDMATCH") return reg_exp.FoundMatch();
  if (name == u"MATCHNEXT") return reg_exp.MatchAgain();
  if (name == u"MATCHCOUNT") return int32_t{WalkMatches(reg_exp, [](int) { return true; })};
  if (name == u"SUBMATCHCOUNT") return int32_t{reg_exp.SubExpressionCount()};
  return Text();
}

// The group is named by a text index, numbered by any other.
Variant SubMatchs(TRegExp& reg_exp, const TfsMethodCall& call) {
  // A group name the expression does not define gives empty text; a number is passed on unchecked.
  int group = 0;
  if (call.GetVParam(0).IsText()) {
    group = reg_exp.NamedSubExpression(TextToUtf8(call.TextArg(0)));
    if (group < 0) return Text();
  } else {
    group = call.IntegerArg(0);
  }
  return Utf8ToText(reg_exp.SubExpressions(group));
}

// `wanted` is 0-based; with matches "a" and "b", wanted 1 gives "b" and wanted 2 gives empty text.
Variant Matchs(TRegExp& reg_exp, int wanted) {
  Text result;
  WalkMatches(reg_exp, [&](int number) {
    if (number != wanted) return true;
    result = Utf8ToText(reg_exp.MatchedExpression());
    return false;
  });
  return result;
}

Variant Method(TDoScript& thread, TRegExp& reg_exp, const Text& name, TfsMethodCall& call) {
  if (name == u"SUBMATCHS.GET") return SubMatchs(reg_exp, call);
  if (name == u"MATCHS.GET") return Matchs(reg_exp, call.IntegerArg(0));
  if (name == u"FREE") {
    thread.FreeRegExp(&reg_exp);
    return Text();
  }
  // The object's subject stays replaced by the new text, and the result is read back from that
  // subject.
  if (name == u"REPLACE") {
    reg_exp.SetSubject(TextToUtf8(call.TextArg(0)));
    reg_exp.ReplaceAll(TextToUtf8(call.TextArg(1)));
    return Utf8ToText(reg_exp.Subject());
  }
  if (name == u"MATCH" || name == u"TEST") {
    reg_exp.SetSubject(TextToUtf8(call.TextArg(0)));
    const Text pattern = call.TextArg(1);
    // An empty pattern keeps the current expression, so Match(s) searches s with the pattern set
    // earlier.
    if (!pattern.empty()) reg_exp.SetRegEx(TextToUtf8(pattern));
    return reg_exp.Match();
  }
  return Text();
}

}  // namespace

void RegisterRegExpClass(TfsClassVariable& cls, TDoScript& thread) {
  // The lambdas capture the thread by reference, so the thread must outlive this registration.
  auto object_of = [&thread](void* instance) -> TRegExp& {
    auto* reg_exp = static_cast<TRegExp*>(instance);
    if (!thread.HoldsRegExp(reg_exp)) throw ScriptError(u"The TRegExp object has been freed");
    return *reg_exp;
  };
  auto getter = [object_of](void* instance, const Text&, const Text& name) {
    return GetProperty(object_of(instance), name);
  };
  auto setter = [object_of](void* instance, const Text&, const Text& name, const Variant& value) {
    TRegExp& reg_exp = object_of(instance);
    // Writes to any other name, MatchString included, are dropped without error.
    if (name == u"PATTERN" || name == u"REGEX") reg_exp.SetRegEx(TextToUtf8(VariantToText(value)));
  };
  auto method = [&thread, object_of](void* instance, const Text&, const Text& name,
                                     TfsMethodCall& call) {
    // Pending requests are served before each method runs, FREE included.
    thread.ServeRequests();
    return Method(thread, object_of(instance), name, call);
  };
  cls.AddProperty(u"Pattern", u"string", getter, setter);
  cls.AddProperty(u"RegEx", u"string", getter, setter);
  cls.AddProperty(u"MatchString", u"string", getter, setter);
  cls.AddProperty(u"FoundMatch", u"boolean", getter);
  cls.AddProperty(u"MatchNext", u"boolean", getter);
  cls.AddProperty(u"MatchCount", u"Integer", getter);
  cls.AddProperty(u"SubMatchCount", u"Integer", getter);
  cls.AddConstructor(
      u"constructor Create(regex:string='';source:String='')",
      [&thread](void*, const Text&, const Text&, TfsMethodCall& call) -> Variant {
        // The first argument is the pattern and the second the subject.
        return ObjectHandle{thread.NewRegExp(call.TextArg(0), call.TextArg(1)), u"TRegExp"};
      });
  // Both default properties share the method handler; Method serves their reads under
  // SUBMATCHS.GET and MATCHS.GET.
  cls.AddDefaultProperty(u"SubMatchs", u"variant", u"String", method);
  cls.AddDefaultProperty(u"Matchs", u"integer", u"String", method);
  cls.AddMethod(u"procedure Free", method);
  cls.AddMethod(u"function Replace(Source,ReplaceTo:string):String", method);
  cls.AddMethod(u"function Match(Source:string;pattern:string=''):boolean", method);
  cls.AddMethod(u"function test(Source:string;pattern:string=''):boolean", method);
}

}  // namespace leafcast
