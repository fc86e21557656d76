#include "runtime/script_thread/foreign_code.h"

#include <algorithm>
#include <filesystem>

#include "runtime/lang/js_string_literal.h"
#include "runtime/script_thread/do_script.h"
#include "text/app_path.h"
#include "text/library_exports.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

constexpr char16_t kResultVariable[] = u"leafcast_snippet_value";

// The snippet's text with the evaluation appended. JavaScript evaluates the
// expression with an indirect eval, so it is parsed on its own and sees the
// snippet's global declarations; Basic assigns it in a statement of its own.
Text SnippetSource(const Text& language, const Text& statements, const Text& expression) {
  if (language == u"js") {
    return statements + u"\n;var " + kResultVariable + u" = (0, eval)(" +
           lang::JsStringLiteral(expression) + u");";
  }
  return u"#language " + language + u"\n" + statements + u"\n" + kResultVariable + u" = " +
         expression + u"\n";
}

Variant RunJs(TDoScript& thread, TfsMethodCall& call) {
  if (thread.Terminated()) return Text();
  return EvaluateSnippet(u"js", call.TextArg(0), call.TextArg(1));
}

Variant RunVb(TDoScript& thread, TfsMethodCall& call) {
  if (thread.Terminated()) return Text();
  return EvaluateSnippet(u"Basic", call.TextArg(0), call.TextArg(1));
}

Variant GetDllMethod(TDoScript&, TfsMethodCall& call) {
  Text name = call.TextArg(0);
  VariantArray result;
  if (name.empty()) return result;
  std::replace(name.begin(), name.end(), u'\\', u'/');
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(TextToPath(name), ec);
  if (ec) return result;
  for (const std::string& export_name : LibraryExports(file)) {
    result.push_back(IsValidUtf8(export_name) ? Utf8ToText(export_name) : AnsiToText(export_name));
  }
  return result;
}

}  // namespace

Text EvaluateSnippet(const Text& language, const Text& statements, const Text& expression) {
  try {
    // A script object of its own is a global of its own: the snippet sees
    // neither the calling script nor the host's names. It runs nested on
    // this thread's JavaScript context, so stopping the calling script stops it.
    TfsScript snippet;
    snippet.Lines = SnippetSource(language, statements, expression);
    if (!snippet.Compile() || snippet.Execute() != TfsRunResult::kDone) return Text();
    return VariantToText(snippet.GetVariables(kResultVariable));
  } catch (const std::exception&) {
    return Text();
  }
}

const BuiltinTable& ForeignCodeBuiltins() {
  // Registered as functions: the engine hands no result of a procedure to
  // the script, and scripts need the value.
  static const BuiltinTable table = {
      {u"Function runjs(JsCode,JsVar:String):String", RunJs},
      {u"Function runvb(JsCode,JsVar:String):String", RunVb},
      {u"function  getDllMethod(File:string=''):arraystring;", GetDllMethod},
  };
  return table;
}

}  // namespace leafcast
