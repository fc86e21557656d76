#include "text/abs_path.h"

#include <exception>
#include <memory>

#include "text/reg_exp.h"
#include "text/regex_routines.h"
#include "text/split.h"

namespace leafcast {
namespace {

Text SlashesTrimmed(TextView s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && s[begin] <= u' ') ++begin;
  while (end > begin && s[end - 1] <= u' ') --end;
  Text out(s.substr(begin, end - begin));
  for (char16_t& c : out) {
    if (c == u'\\') c = u'/';
  }
  return out;
}

void CutAt(Text& s, char16_t c) {
  size_t at = s.find(c);
  if (at != Text::npos) s.resize(at);
}

// "scheme://host" with nothing after the host.
bool IsBareHost(const Text& url) {
  size_t scheme_end = url.find(u"://");
  return scheme_end != Text::npos && scheme_end > 0 && url.find(u'/', scheme_end + 3) == Text::npos;
}

// Scheme and host with what follows the host's slash removed; unchanged when
// nothing follows that slash.
Text HostPart(const Text& url, TRegExp& re) {
  re.SetRegEx(R"((\w+:\/\/[^\/]*?)/(.+))");
  re.SetSubject(TextToUtf8(url));
  if (!re.Match()) return url;
  re.SetReplacement("$1");
  re.Replace();
  return Utf8ToText(re.Subject());
}

Text Normalise(TextView joined, TRegExp& re) {
  Text u = SlashesTrimmed(joined);
  if (u.find(u'#') == Text::npos &&
      RegMatchAny(u, uR"((\.\w+?(#\w+)?)$||\?[^\/]+$||\/$)", Variant(int32_t{-1}), &re).empty()) {
    u.push_back(u'/');
  }
  re.SetRegEx(R"(^(/|\w:/|(http|ftp)s?://[^/]+/)?(.*)$)");
  re.SetSubject(TextToUtf8(u));
  if (!re.Match()) return {};
  Text prefix = Utf8ToText(re.SubExpressions(1));
  Text rest = Utf8ToText(re.SubExpressions(3));
  rest = RegReplace(rest, uR"(^\/+)", u"", &re);
  rest = RegReplace(rest, uR"(\/+/)", u"/", &re);

  // ".." above the root, or before anything without a prefix, is dropped and
  // does not count against later segments.
  TArrStr out;
  for (Text& segment : SplitToStrings(rest, u"/")) {
    if (segment == u".") continue;
    if (segment == u"..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(std::move(segment));
  }
  Text result = prefix;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result.push_back(u'/');
    result += out[i];
  }
  return result;
}

}  // namespace

Text ExtractUrlLastSegment(TextView s) {
  size_t slash = s.rfind(u'/');
  return Text(slash == TextView::npos ? s : s.substr(slash + 1));
}

Text AbsPath(TextView url, TextView path) {
  Text base = SlashesTrimmed(url);
  Text link = SlashesTrimmed(path);
  if (link.substr(0, 15).find(u':') != Text::npos) return link;
  CutAt(base, u'#');
  CutAt(base, u'?');
  try {
    std::unique_ptr<TRegExp> re = CreateRegExp();
    Text joined;
    char16_t first = link.empty() ? u'\0' : link.front();
    if (first == u'?' || first == u'#') {
      joined = base + link;
    } else if (first == u'/') {
      joined = HostPart(base, *re) + link;
    } else {
      if (IsBareHost(base)) base.push_back(u'/');
      joined = base.substr(0, base.size() - ExtractUrlLastSegment(base).size()) + u"/" + link;
    }
    return Normalise(joined, *re);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace leafcast
