/*
 * Keeps the --service-host value in a function-local static, which is empty until main sets it.
 */
#include "cli/global_options.h"

namespace leafcast::cli {
namespace {

Text& ServiceHost() {
  static Text host;
  return host;
}

}  // namespace

void SetServiceHostOption(Text host) { ServiceHost() = std::move(host); }
const Text& ServiceHostOption() { return ServiceHost(); }

}  // namespace leafcast::cli
