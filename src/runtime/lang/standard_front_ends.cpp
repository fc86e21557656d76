/*
 * Makes the Pascal, Basic and C translators available under those three names.
 */
#include "runtime/lang/standard_front_ends.h"

namespace leafcast::lang {

void RegisterStandardFrontEnds() {
  RegisterFrontEnd(u"Pascal", &TranslatePascal);
  RegisterFrontEnd(u"Basic", &TranslateBasic);
  RegisterFrontEnd(u"C", &TranslateC);
}

}  // namespace leafcast::lang
