#pragma once

// The three front-ends, callable directly (tests, and `runvb`, which reuses
// the Basic one).

#include "runtime/lang/front_end.h"

namespace leafcast::lang {

Translation TranslatePascal(TextView source, const HostSignatures& host);
Translation TranslateBasic(TextView source, const HostSignatures& host);
Translation TranslateC(TextView source, const HostSignatures& host);

}  // namespace leafcast::lang
