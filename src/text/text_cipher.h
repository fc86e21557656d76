#pragma once

#include "text/code_page.h"

namespace leafcast {

// The small XOR cipher over UTF-16 units that scripts and protected script
// files use; it hides text from casual reading, nothing more. The key must not
// be empty (std::invalid_argument otherwise).
Text EncryptText(TextView source, TextView key);
Text DecryptText(TextView source, TextView key);

}  // namespace leafcast
