/*
 * Loads the embedded prelude script once and returns that same cached string on every later call.
 */
#include "runtime/lang/translation_prelude.h"

#include "runtime/embedded_js.h"

namespace leafcast::lang {

const std::string& PreludeJs() {
  static const std::string js(EmbeddedJs("lang/translation_prelude.js"));
  return js;
}

}  // namespace leafcast::lang
