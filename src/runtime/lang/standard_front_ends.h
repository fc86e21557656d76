#pragma once

// The front-ends that come with the program: Pascal, Basic and the C dialect,
// callable directly (tests, and `runvb`, which reuses the Basic one).

#include "runtime/lang/front_end.h"

namespace leafcast::lang {

Translation TranslatePascal(TextView source, const HostSignatures& host);
Translation TranslateBasic(TextView source, const HostSignatures& host);
Translation TranslateC(TextView source, const HostSignatures& host);

// Registers the three under "Pascal", "Basic" and "C"; called once at process
// start.
void RegisterStandardFrontEnds();

}  // namespace leafcast::lang
