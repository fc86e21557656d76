#include "runtime/script_thread/text_builtins.h"

#include "text/content_extraction.h"
#include "text/html_to_text.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

Variant Html2Txt(TDoScript&, TfsMethodCall& call) {
  return HtmlToText(VariantToText(call.GetVParam(0)), AsInteger(call.GetVParam(1)),
                    AsBoolean(call.GetVParam(2)));
}

Variant AnalyzeContentBuiltin(TDoScript&, TfsMethodCall& call) {
  return AnalyzeContent(VariantToText(call.GetVParam(0)), VariantToText(call.GetVParam(1)),
                        AsInteger(call.GetVParam(2)));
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
