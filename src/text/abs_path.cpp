#include "text/abs_path.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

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

// The patterns with the options plain patterns get, compiled once per
// thread: a script resolving a page of links pays for compiling once, not
// on every link. Each thread has its own objects, as TRegExp requires.
struct Patterns {
  TRegExp host_and_rest;
  TRegExp names_a_file;
  TRegExp prefix_and_rest;
  TRegExp leading_slashes;
  TRegExp slash_runs;

  Patterns() {
    Init(host_and_rest, R"((\w+:\/\/[^\/]*?)/(.+))");
    // An extension (with a fragment), a query or a final "/".
    Init(names_a_file, R"((\.\w+?(#\w+)?)$|\?[^\/]+$|\/$)");
    Init(prefix_and_rest, R"(^(/|\w:/|(http|ftp)s?://[^/]+/)?(.*)$)");
    Init(leading_slashes, R"(^\/+)");
    Init(slash_runs, R"(\/+/)");
  }

  static void Init(TRegExp& re, std::string_view pattern) {
    re.SetOptions(kDefaultRegExOptions);
    re.SetRegEx(pattern);
  }
};

Patterns& ThreadPatterns() {
  thread_local Patterns patterns;
  return patterns;
}

std::string ReplaceAll(TRegExp& re, std::string subject, std::string_view replacement) {
  if (subject.empty()) return subject;
  re.SetSubject(subject);
  if (!re.ReplaceAll(replacement)) return subject;
  return re.Subject();
}

// Scheme and host with what follows the host's slash removed; unchanged when
// nothing follows that slash.
Text HostPart(const Text& url, Patterns& patterns) {
  TRegExp& re = patterns.host_and_rest;
  re.SetSubject(TextToUtf8(url));
  if (!re.Match()) return url;
  re.SetReplacement("$1");
  re.Replace();
  return Utf8ToText(re.Subject());
}

Text Normalise(TextView joined, Patterns& patterns) {
  Text u = SlashesTrimmed(joined);
  std::string u8 = TextToUtf8(u);
  if (u.find(u'#') == Text::npos) {
    patterns.names_a_file.SetSubject(u8);
    if (!patterns.names_a_file.Match()) {
      u.push_back(u'/');
      u8.push_back('/');
    }
  }
  TRegExp& parts = patterns.prefix_and_rest;
  parts.SetSubject(u8);
  if (!parts.Match()) return {};
  Text prefix = Utf8ToText(parts.SubExpressions(1));
  std::string rest8 = parts.SubExpressions(3);
  rest8 = ReplaceAll(patterns.leading_slashes, std::move(rest8), "");
  rest8 = ReplaceAll(patterns.slash_runs, std::move(rest8), "/");
  const Text rest = Utf8ToText(rest8);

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
    Patterns& patterns = ThreadPatterns();
    Text joined;
    char16_t first = link.empty() ? u'\0' : link.front();
    if (first == u'?' || first == u'#') {
      joined = base + link;
    } else if (first == u'/') {
      joined = HostPart(base, patterns) + link;
    } else {
      if (IsBareHost(base)) base.push_back(u'/');
      joined = base.substr(0, base.size() - ExtractUrlLastSegment(base).size()) + u"/" + link;
    }
    return Normalise(joined, patterns);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace leafcast
