/*
 * Binds the nine script prototypes to one shared handler and carries out each call by its
 * upper-case name. The list-row functions copy their arguments on the script thread and run the
 * row change inside InvokeOnMainThread. _path, _close, UpdateReStart and the configuration
 * functions run directly on the calling thread. Register must have run on a script before it can
 * use these names.
 */
#include "shell/script_functions.h"

#include "runtime/script_thread/main_thread.h"
#include "shell/download_flow.h"
#include "shell/update_restart.h"
#include "text/app_path.h"

namespace leafcast {

ScriptFunctions::ScriptFunctions(DownloadFlow& flow, TCfg& cfg, std::function<void()> request_close)
    : flow_(flow), cfg_(cfg), request_close_(std::move(request_close)) {}

const std::vector<Text>& ScriptFunctions::Prototypes() {
  static const std::vector<Text> prototypes = {
      u"function AddList(icon:string='';title:string='';desc:string='';url:string='',"
      u"_SITE:string=''):integer",
      u"function DelList(url:string='')",
      u"function _path(s:variant='app')",
      u"function _close()",
      u"procedure UpdateReStart(Upfile:string;temppath:string)",
      u"procedure _CfgReload(filename:string)",
      u"function _Cfg(_var:string;_default:string='';write:boolean=false):string;",
      u"function _CfgInt(_var:string;_default:integer=0;write:boolean=false):Integer;",
      u"function _CfgBool(_var:string;_default:boolean=true;write:boolean=false):boolean",
  };
  return prototypes;
}

void ScriptFunctions::Register(TfsScript& script) {
  // The lambda captures `this`, so this object must outlive every script it was registered on. The
  // first two arguments are ignored; only the name picks the branch.
  auto event = [this](void*, const Text&, const Text& name, TfsMethodCall& call) {
    return Call(name, call);
  };
  for (const Text& prototype : Prototypes()) script.AddMethod(prototype, event);
}

Variant ScriptFunctions::Call(const Text& name, TfsMethodCall& call) {
  // Names arrive upper-cased, so each comparison uses the upper-case spelling of its prototype's
  // name.
  if (name == u"ADDLIST") {
    int32_t row = -1;
    // The script passes icon, title, desc, url, _SITE, but AddListRow below takes site before url
    // and desc last.
    Text icon = call.TextArg(0), title = call.TextArg(1), desc = call.TextArg(2),
         url = call.TextArg(3), site = call.TextArg(4);
    // The lambda captures locals by reference, so the call must not return before the task is
    // finished. `row` keeps -1 unless the lambda ran.
    InvokeOnMainThread([&] { row = flow_.AddListRow(icon, title, site, url, desc); });
    return row;
  }
  if (name == u"DELLIST") {
    Text url = call.TextArg(0);
    InvokeOnMainThread([&] { flow_.DelListRows(url); });
    return Variant();
  }
  // Any argument of _path is ignored.
  if (name == u"_PATH") return AppPath();
  if (name == u"_CLOSE") {
    // With an empty `request_close_`, _close does nothing.
    if (request_close_) request_close_();
    return Variant();
  }
  if (name == u"UPDATERESTART") {
    WriteUpdateBatch(call.TextArg(0), call.TextArg(1));
    return Variant();
  }
  if (name == u"_CFGRELOAD") {
    cfg_.CfgLoad(call.TextArg(0));
    return Variant();
  }
  if (name == u"_CFG") return cfg_.CfgStr(call.TextArg(0), call.TextArg(1), call.BooleanArg(2));
  if (name == u"_CFGINT") {
    return cfg_.CfgInt(call.TextArg(0), call.IntegerArg(1), call.BooleanArg(2));
  }
  if (name == u"_CFGBOOL") {
    return cfg_.CfgBool(call.TextArg(0), call.BooleanArg(1), call.BooleanArg(2));
  }
  // Any other name yields an unassigned Variant.
  return Variant();
}

}  // namespace leafcast
