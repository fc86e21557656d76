#include "shell/service_host.h"

#include <iostream>

#include "shell/application.h"
#include "shell/cfg.h"
#include "text/app_path.h"

namespace leafcast {

namespace {

// SENDLAN in data/cfg.ini: "-1" (as the program writes true), "1" or "true".
bool SendOverLan() {
  TCfg cfg;
  try {
    cfg.CfgLoad(DataPath() + u"cfg.ini");
  } catch (const std::exception&) {
    return false;
  }
  Text value = cfg.CfgStr(u"SENDLAN", Text(), false);
  for (char16_t& c : value) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return value == u"-1" || value == u"1" || value == u"true";
}

}  // namespace

Text ServiceHostFor(const Text& option, service::BuiltinService& builtin) {
  Text host = ConfiguredServiceHost(option);
  if (!host.empty()) return host;
  service::ServiceOptions options;
  options.app_folder = TextToPath(AppPath());
  options.lan_sharing = SendOverLan();
  try {
    Text started = Utf8ToText(builtin.Start(options));
    if (!builtin.LanError().empty()) std::cerr << "send over LAN: " << builtin.LanError() << '\n';
    return started;
  } catch (const std::exception& e) {
    // The program still runs; only what needs the service fails, visibly.
    std::cerr << "built-in service: " << e.what() << '\n';
    return {};
  }
}

}  // namespace leafcast
