#include "runtime/lang/front_end.h"

namespace leafcast::lang {

void RegisterStandardFrontEnds() {}

}  // namespace leafcast::lang
