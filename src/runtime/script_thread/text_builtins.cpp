/*
 * Registers two script builtins that turn page content into text. Each table entry pairs a
 * declared signature with a function that passes the call's arguments on by position, so changing
 * the order in a signature changes what the function receives.
 */
#include "runtime/script_thread/text_builtins.h"

#include "text/content_extraction.h"
#include "text/html_to_text.h"

namespace leafcast {
namespace {

// The text, the freespace integer and the useIE flag are read by position, matching the
// declaration below.
Variant Html2Txt(TDoScript&, TfsMethodCall& call) {
  return HtmlToText(call.TextArg(0), call.IntegerArg(1), call.BooleanArg(2));
}

Variant AnalyzeContentBuiltin(TDoScript&, TfsMethodCall& call) {
  return AnalyzeContent(call.TextArg(0), call.TextArg(1), call.IntegerArg(2));
}

}  // namespace

const BuiltinTable& TextBuiltins() {
  static const BuiltinTable table = {
      {u"function  html2txt(const s: String;const freespace:Integer=0;useIE:Boolean=false):"
       u"String;",
       Html2Txt},
      {u"function analyzecontent(content:String='';absurl:string='';indexpre:integer=-1;):string;",
       AnalyzeContentBuiltin},
  };
  return table;
}

}  // namespace leafcast
