/*
 * Wraps TRegExp for callers that hold UTF-16 Text, converting to UTF-8 at the object and
 * converting results back. ParseRegexLiteral unpacks slash-delimited patterns into a bare pattern
 * and its flags, and plain patterns get kDefaultRegExOptions. Each routine works either on a lent
 * TRegExp or, through ObjectInUse, on one it creates and frees. The list routines pass that one
 * object down, so the state RegMatch leaves behind is where the loop reads it.
 */
#include "text/regex_routines.h"

#include <limits>

#include "text/split.h"
#include "text/string_utils.h"

namespace leafcast {
namespace {

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// "(reg)" in any letter case at the start marks a pattern in mixed lists.
bool HasRegPrefix(TextView s) {
  constexpr TextView kPrefix = u"(reg)";
  if (s.size() < kPrefix.size()) return false;
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    if (AsciiLower(s[i]) != kPrefix[i]) return false;
  }
  return true;
}

bool ContainsRegMarker(TextView s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (HasRegPrefix(s.substr(i))) return true;
  }
  return false;
}

// Parses the whole view or gives nullopt: empty input, a lone sign, "$" or "0x" without digits, a
// stray character, more than 8 hex digits or a decimal outside int32 all fail. Example: "-$1"
// reads 1, which is negated in unsigned arithmetic to 0xFFFFFFFF and returned as -1.
std::optional<int32_t> ParseInteger(TextView s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && s[i] == u'$') {
    hex = true;
    i += 1;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return std::nullopt;
  int64_t value = 0;
  if (hex) {
    if (s.size() - i > 8) return std::nullopt;
    for (; i < s.size(); ++i) {
      char16_t c = s[i];
      int digit;
      if (c >= u'0' && c <= u'9') {
        digit = c - u'0';
      } else if (c >= u'a' && c <= u'f') {
        digit = c - u'a' + 10;
      } else if (c >= u'A' && c <= u'F') {
        digit = c - u'A' + 10;
      } else {
        return std::nullopt;
      }
      value = value * 16 + digit;
    }
    // Hexadecimal gives the 32-bit pattern, so $FFFFFFFF is -1.
    auto bits = static_cast<int32_t>(static_cast<uint32_t>(value));
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
  }
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    // The bound is max + 1 so that "-2147483648" gets through; the range test after negation then
    // drops "+2147483648".
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

// The lent object, or one of the routine's own for the length of the call.
class ObjectInUse {
 public:
  explicit ObjectInUse(TRegExp* lent) : object_(lent) {
    if (!object_) {
      own_ = CreateRegExp();
      object_ = own_.get();
    }
  }
  bool Lent() const { return own_ == nullptr; }
  TRegExp* operator->() const { return object_; }
  TRegExp* get() const { return object_; }

 private:
  std::unique_ptr<TRegExp> own_;
  TRegExp* object_;
};

}  // namespace

std::unique_ptr<TRegExp> CreateRegExp(TextView pattern, TextView subject) {
  auto reg_exp = std::make_unique<TRegExp>();
  reg_exp->SetOptions(kDefaultRegExOptions);
  if (!pattern.empty()) reg_exp->SetRegEx(TextToUtf8(pattern));
  if (!subject.empty()) reg_exp->SetSubject(TextToUtf8(subject));
  return reg_exp;
}

// Example: "/ab/i" (n = 5): the backward scan finds the slash at 3, "i" sets preCaseLess and the
// pattern becomes "ab". Scanning only from n - 2 down to 2 keeps a final "/" from closing and
// leaves at least one pattern character.
bool ParseRegexLiteral(Text& pattern, RegExOptions& options) {
  const size_t n = pattern.size();
  if (n < 4 || pattern[0] != u'/') return false;
  size_t close = 0;
  for (size_t i = n - 2; i >= 2; --i) {
    if (pattern[i] == u'/') {
      close = i;
      break;
    }
  }
  if (close == 0) return false;
  RegExOptions flags = 0;
  // A trailing "/" stops this loop at once, so "/a/b/" gives pattern "a" and no flags.
  for (size_t i = n - 1; i > close && pattern[i] != u'/'; --i) {
    switch (AsciiLower(pattern[i])) {
      case u'i':
        flags |= preCaseLess;
        break;
      case u'm':
        flags |= preMultiLine;
        break;
      case u's':
        flags |= preSingleLine;
        break;
      case u'x':
        flags |= preExtended;
        break;
      case u'u':
        flags |= preAnchored;
        break;
      case u'a':
        flags |= preUnGreedy;
        break;
      case u'g':
        flags |= preNoAutoCapture;
        break;
      default:
        break;
    }
  }
  pattern = pattern.substr(1, close - 1);
  options = flags;
  return true;
}

std::optional<int32_t> VariantToInteger(const Variant& v) { return ParseInteger(VariantToText(v)); }

Text RegMatch(TextView source, TextView pattern, const Variant& mode, TRegExp* reg_exp) {
  Text stripped(pattern);
  RegExOptions options = kDefaultRegExOptions;
  RegExOptions flags = 0;
  // A literal's flags replace the defaults even when none of its letters is known, which leaves no
  // options at all.
  if (ParseRegexLiteral(stripped, flags)) options = flags;
  ObjectInUse re(reg_exp);
  re->SetRegEx(TextToUtf8(stripped));
  re->SetSubject(TextToUtf8(source));
  re->SetOptions(options);
  // With a lent object the match stays on it after return; RegMatchAny reads it through
  // FoundMatch.
  if (!re->Match()) return {};
  if (std::optional<int32_t> n = VariantToInteger(mode)) {
    if (*n == -1) return stripped;
    if (*n < 0 || *n > re->SubExpressionCount()) return {};
    return Utf8ToText(re->SubExpressions(*n));
  }
  // Non-integer text names a group, and an unknown name gives empty; any other Variant gives empty
  // even after a match.
  if (mode.IsText()) {
    int n = re->NamedSubExpression(TextToUtf8(VariantToText(mode)));
    return n < 0 ? Text() : Utf8ToText(re->SubExpressions(n));
  }
  return {};
}

// Example: items "a", "" and "b" against "xb": "a" fails, the empty item is skipped and "b" ends
// the loop. A match whose chosen group is empty also ends it, since FoundMatch reports the match,
// not the returned text.
Text RegMatchAny(TextView source, TextView patterns, const Variant& mode, TRegExp* reg_exp) {
  ObjectInUse re(reg_exp);
  Text result;
  for (const Text& item : SplitToStrings(patterns, u"||")) {
    if (item.empty()) continue;
    result = RegMatch(source, item, mode, re.get());
    if (re->FoundMatch()) break;
  }
  return result;
}

Text RegReplace(TextView source, TextView pattern, TextView target, TRegExp* reg_exp) {
  if (pattern.empty() || source.empty()) return Text(source);
  Text stripped(pattern);
  RegExOptions options = kDefaultRegExOptions;
  RegExOptions flags = 0;
  if (ParseRegexLiteral(stripped, flags)) options = flags;
  ObjectInUse re(reg_exp);
  // A lent object goes back without a compiled form or a match, whatever
  // happens here.
  struct ResetLent {
    const ObjectInUse& re;
    // Runs on every exit, a thrown RegexError included, and before re is destroyed because it is
    // declared after it; an owned object is skipped since it dies right after.
    ~ResetLent() {
      if (re.Lent()) re->Reset();
    }
  } reset{re};
  re->SetOptions(options);
  std::string pattern8 = TextToUtf8(stripped);
  // Removes "(reg)" by a replace on the pattern text itself under the options already set; with
  // the defaults that is at any line start and in any letter case. When nothing is removed,
  // ReplaceAll leaves Subject as the pattern, so pattern8 stays the same.
  if (ContainsRegMarker(stripped)) {
    re->SetRegEx("^\\(reg\\)");
    re->SetSubject(pattern8);
    re->ReplaceAll("");
    pattern8 = re->Subject();
  }
  re->SetRegEx(pattern8);
  re->SetSubject(TextToUtf8(source));
  if (!re->ReplaceAll(TextToUtf8(target))) return Text(source);
  return Utf8ToText(re->Subject());
}

Text RegReplaces(TextView source, TextView pairs, TRegExp* reg_exp) {
  ObjectInUse re(reg_exp);
  Text result(source);
  TArrStr items = SplitToStrings(pairs, u"||");
  // With an odd count the last pattern gets an empty target and is deleted from the text.
  if (items.size() % 2 != 0) items.emplace_back();
  for (size_t i = 0; i < items.size(); i += 2) {
    const Text& pattern = items[i];
    const Text& target = items[i + 1];
    Text stripped = pattern;
    RegExOptions flags = 0;
    // ParseRegexLiteral only tests here; RegReplace gets the untouched item and parses it itself.
    // Each pair works on the result of the pairs before it.
    if (HasRegPrefix(pattern) || ParseRegexLiteral(stripped, flags)) {
      result = RegReplace(result, pattern, target, re.get());
    } else {
      result = ReplaceText(result, pattern, target);
    }
  }
  return result;
}

}  // namespace leafcast
