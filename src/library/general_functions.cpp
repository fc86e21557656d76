/*
 * Implements the general string, random, clock and array routines of the script library. Most are
 * functions of their arguments alone. RandomValue and RandomGuid share one mutex-guarded
 * generator, and the clock routines read the system clocks directly.
 */
#include "library/general_functions.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>

#include "library/function_error.h"
#include "text/string_utils.h"
#include "text/text_search.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

// One generator for the process, seeded once from the clock; scripts on
// every thread share its sequence.
class SharedRandom {
 public:
  // Uniform in 0 .. width-1.
  int64_t Below(int64_t width) {
    std::lock_guard guard(lock_);
    // Width must be at least 1 for the range 0..width-1 to be valid. RandomGuid passes 16, and
    // RandomValue checks width > 0 before calling.
    return std::uniform_int_distribution<int64_t>(0, width - 1)(generator_);
  }

 private:
  std::mutex lock_;
  // Seeded with the clock's count at the moment the shared instance is first built.
  std::mt19937_64 generator_{
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count())};
};

SharedRandom& Random() {
  static SharedRandom random;
  return random;
}

}  // namespace

Text Implode(TextView joiner, const VariantArray& items) {
  Text result;
  for (const Variant& item : items) {
    result += AsText(item);
    result += joiner;
  }
  // The joiner follows every item and the last one is cut off: ["a","b"] with "||" builds "a||b||"
  // and returns "a||b"; no items gives "".
  result.resize(result.size() - std::min(result.size(), joiner.size()));
  return result;
}

Text ReplaceString(TextView source, TextView old_str, TextView to_str, bool icase, bool iglobal) {
  if (source.empty() || old_str.empty()) return Text(source);
  if (icase && iglobal) return ReplaceText(source, old_str, to_str);
  // Upper-casing keeps each text's length, so a position found in haystack is the same position in
  // source, and the copied parts keep their original case.
  const Text haystack = icase ? UpperSameLength(source) : Text(source);
  const Text needle = icase ? UpperSameLength(old_str) : Text(old_str);
  Text out;
  const TextSearcher searcher(needle);
  size_t from = 0;
  for (size_t at = searcher.Find(haystack); at != Text::npos; at = searcher.Find(haystack, from)) {
    out.append(source.substr(from, at - from));
    out.append(to_str);
    // The search resumes after the match, so matches never overlap: "aaa" with "aa" replaced gives
    // one replacement and a trailing "a".
    from = at + needle.size();
    if (!iglobal) break;
  }
  out.append(source.substr(from));
  return out;
}

// Two bytes per UTF-16 unit: "ab" gives 4.
int32_t ByteLength(TextView s) { return static_cast<int32_t>(s.size() * 2); }

int32_t RandomValue(int32_t low_or_high, int32_t high) {
  int64_t width = high;
  int64_t offset = low_or_high;
  // With one argument, rand(10) gives 0..9. With two, high is the width and low the offset:
  // rand(5,10) gives 0..9 plus 5, that is 5..14.
  if (high == -1) {
    width = low_or_high;
    offset = 0;
  }
  int64_t r = width > 0 ? Random().Below(width) : 0;
  // A negative offset is not added, and a width of 0 or below gives 0 plus any positive offset.
  if (offset > 0) r += offset;
  return static_cast<int32_t>(r);
}

Text RandomGuid() {
  static constexpr char16_t kAlphabet[] = u"1234567890abcdef";
  Text guid;
  for (int i = 0; i < 32; ++i) {
    // Dashes before digits 8, 12, 16 and 20 give the 8-4-4-4-12 form, 36 characters in all.
    if (i == 8 || i == 12 || i == 16 || i == 20) guid += u'-';
    guid += kAlphabet[Random().Below(16)];
  }
  return guid;
}

uint32_t TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  // Milliseconds since boot with suspend included; as 32 bits the value wraps after about 49.7
  // days.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000);
}

int64_t LocalTimestamp(int32_t timezone_hours) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  const double seconds = static_cast<double>(ts.tv_sec + local.tm_gmtoff) + ts.tv_nsec / 1e9;
  // The local seconds, fraction included, are turned into days and offset by 25569 for
  // DateTimeToUnixTime; timezone_hours × 3600 is then added, so the default -8 subtracts 28,800.
  return DateTimeToUnixTime(25569.0 + seconds / 86400.0) + int64_t{timezone_hours} * 3600;
}

Text SqlQuote(TextView sql) {
  Text out = u"'";
  for (char16_t c : sql) {
    if (c == u'\\') {
      // Example: O'Re\x becomes 'O\'Re\\x'.
      out += u"\\\\";
    } else if (c == u'\'') {
      out += u"\\'";
    } else {
      out += c;
    }
  }
  return out + u"'";
}

ByteString AnsiString(const Variant& source) {
  // A GBK byte string comes back as it is; anything else, a UTF-8 byte string included, is read as
  // text and converted to GBK.
  if (source.Is<ByteString>() && source.Get<ByteString>().code_page == kCodePageGbk) {
    return source.Get<ByteString>();
  }
  return ByteString{TextToAnsi(AsText(source)), kCodePageGbk};
}

VariantArray IntSort(const VariantArray& items) {
  std::vector<int32_t> values;
  values.reserve(items.size());
  for (const Variant& item : items) values.push_back(AsInteger(item));
  // The result is the same as any other sort's; std::sort cannot run out of
  // stack on a long sorted array as a first-element-pivot quicksort would.
  std::sort(values.begin(), values.end());
  return VariantArray(values.begin(), values.end());
}

bool InArray(TextView value, const VariantArray& items) {
  // A text compared with a number or a boolean is converted first; a text
  // that does not convert makes that comparison fail, which counts as unequal.
  const std::optional<double> number = value.empty() ? std::nullopt : TextToNumber(value);
  std::optional<bool> flag;
  if (!value.empty()) {
    try {
      flag = AsBoolean(Variant(Text(value)));
    } catch (const ConversionError&) {
    }
  }
  // A text item is compared only as text. An unassigned item matches only an empty value. A number
  // item matches when the value converts to the same double, so "2" matches both 2 and 2.0.
  for (const Variant& item : items) {
    if (item.IsText()) {
      if (AsText(item) == value) return true;
    } else if (item.IsUnassigned()) {
      if (value.empty()) return true;
    } else if (item.Is<bool>()) {
      if (flag == item.Get<bool>()) return true;
    } else if (item.IsNumber() && number) {
      const double d =
          item.Is<double>() ? item.Get<double>() : static_cast<double>(*item.IntegerValue());
      if (d == *number) return true;
    }
  }
  return false;
}

}  // namespace leafcast
