// The Pascal, Basic and C front-ends: any text gives a translation or a
// compile error, never a crash.

#include "fuzz_input.h"
#include "runtime/lang/front_end.h"
#include "runtime/lang/standard_front_ends.h"

using namespace leafcast;

namespace {

// Every name is a host function whose first parameter is a var parameter.
class AnyHost : public lang::HostSignatures {
 public:
  std::optional<std::vector<bool>> VarParams(TextView name) const override {
    if (name.empty() || name[0] != u'v') return std::nullopt;
    return std::vector<bool>{true, false};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    lang::RegisterStandardFrontEnds();
    return true;
  }();
  (void)registered;
  fuzz::FuzzInput in(data, size);
  static const char16_t* const kLanguages[] = {u"Pascal", u"Basic", u"C"};
  const lang::FrontEnd front_end = lang::FindFrontEnd(kLanguages[in.Byte() % 3]);
  const Text source = in.TextPart();
  const AnyHost host;
  (void)front_end(source, host);
  return 0;
}
