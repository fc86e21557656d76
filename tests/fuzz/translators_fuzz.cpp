// The Pascal, Basic and C front-ends: any text gives a translation or a
// compile error, never a crash.

#include "fuzz_input.h"
#include "runtime/lang/front_end.h"
#include "runtime/lang/standard_front_ends.h"

using namespace leafcast;

namespace {

// Every name from "v" is a host function whose first parameter is a var
// parameter.
class AnyHost : public lang::HostSignatures {
 public:
  explicit AnyHost(bool knows_all) : knows_all_(knows_all) {}
  std::optional<std::vector<bool>> VarParams(TextView name) const override {
    if (name.empty() || name[0] != u'v') return std::nullopt;
    return std::vector<bool>{true, false};
  }
  // Names from "k" are host objects and values, so both sides of the check run.
  bool Knows(TextView name) const override {
    return !name.empty() && (name[0] == u'v' || name[0] == u'k');
  }
  bool KnowsAll() const override { return knows_all_; }

 private:
  bool knows_all_;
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
  const uint8_t choice = in.Byte();
  const lang::FrontEnd front_end = lang::FindFrontEnd(kLanguages[choice % 3]);
  const Text source = in.TextPart();
  const AnyHost host(choice / 3 % 2 == 0);
  (void)front_end(source, host);
  return 0;
}
