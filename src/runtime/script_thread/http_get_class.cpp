/*
 * Lets scripts read and set the thread's current request object and the response it last got, by
 * property name. RegisterHttpGetClass installs three callbacks that resolve an instance to that
 * request object, and only when the instance is the thread itself. Plain properties go through
 * GetProperty and SetProperty, and the indexed heads go through HeadProperty. Both getter and
 * setter share RequestField, so a request text field reads and writes the same storage.
 * ResponseCookies builds the Cookie read from the response's raw headers.
 */
#include "runtime/script_thread/http_get_class.h"

#include <algorithm>

#include "runtime/script_thread/do_script.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

Text LowerAsciiText(TextView text) {
  Text lower(text);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return lower;
}

// Every unit at or below space counts as blank, control characters included.
Text Trimmed(TextView text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return Text(text.substr(first, last - first));
}

// The request text fields a script reads and writes by property name.
Text* RequestField(HttpRequest& request, const Text& name) {
  // Names are compared in upper case. Null for any other name lets callers fall through to their
  // own cases.
  if (name == u"USERAGENT") return &request.UserAgent;
  if (name == u"ACCEPTCHARSET") return &request.AcceptCharSet;
  if (name == u"ACCEPTENCODING") return &request.AcceptEncoding;
  if (name == u"ACCEPTLANGUAGE") return &request.AcceptLanguage;
  if (name == u"ACCEPT") return &request.Accept;
  if (name == u"FROM") return &request.From;
  if (name == u"REFERER") return &request.Referer;
  return nullptr;
}

Variant GetProperty(THttpGet& http, const Text& name) {
  const HttpResponse& response = http.Response();
  if (Text* field = RequestField(http.Request(), name)) return *field;
  // The timeout property reads the connect timeout.
  if (name == u"REQUESTTIMEOUT") return int32_t{http.ConnectTimeout()};
  if (name == u"CONTENTTYPE") return response.ContentType;
  // Reading COOKIE reports what the response set, while writing it sets a request header, so a
  // write does not show in a later read.
  if (name == u"COOKIE") return ResponseCookies(response.RawHeaders);
  if (name == u"RESPONSECODE") return int32_t{response.ResponseCode};
  if (name == u"CONTENTLENGTH") return int64_t{response.ContentLength};
  if (name == u"CONTENTLANGUAGE") return response.ContentLanguage;
  if (name == u"CONTENTENCODING") return response.ContentEncoding;
  if (name == u"URL") return http.URL();
  if (name == u"PROTOCOLVER") {
    return Text(http.ProtocolVersion() == HttpVersion::k1_1 ? u"1.1" : u"1.0");
  }
  // An unknown name reads as empty text.
  return Text();
}

void SetProperty(THttpGet& http, const Text& name, const Variant& value) {
  const Text text = VariantToText(value);
  // An empty value is ignored, so a script cannot blank a field by assigning "".
  if (text.empty()) return;
  HttpRequest& request = http.Request();
  if (Text* field = RequestField(request, name)) {
    *field = text;
  } else if (name == u"REQUESTTIMEOUT") {
    // The timeout is taken from the variant itself, not from its text.
    http.SetConnectTimeout(AsInteger(value));
  } else if (name == u"CONTENTTYPE") {
    request.ContentType = text;
  } else if (name == u"COOKIE") {
    request.CustomHeaders.SetText(u"Cookie: " + text);
  } else if (name == u"PROTOCOLVER") {
    // Values other than "1.0" and "1.1" leave the version as it was.
    if (text == u"1.0") http.SetProtocolVersion(HttpVersion::k1_0);
    if (text == u"1.1") http.SetProtocolVersion(HttpVersion::k1_1);
  }
}

Variant HeadProperty(THttpGet& http, const Text& name, TfsMethodCall& call) {
  const Text index = call.TextArg(0);
  // The name carries a ".GET" or ".SET" suffix. An empty index returns the whole header text, else
  // the values under that header name.
  if (name == u"RESPONSEHEAD.GET") {
    const HeaderList& headers = http.Response().RawHeaders;
    return index.empty() ? headers.GetText() : headers.Values(index);
  }
  HeaderList& headers = http.Request().CustomHeaders;
  if (name == u"REQUESTHEAD.GET") return index.empty() ? headers.GetText() : headers.Values(index);
  if (name == u"REQUESTHEAD.SET") {
    if (index.empty()) {
      // Set with an empty index clears the whole request, not only its custom headers.
      http.Request().Clear();
    } else {
      headers.AddValue(index, call.TextArg(call.Count()));
    }
  }
  // Setting and unknown names yield empty text.
  return Text();
}

}  // namespace

Text ResponseCookies(const HeaderList& response_headers) {
  static constexpr TextView kMark = u"set-cookie: ";
  Text cookies;
  for (const Text& line : response_headers.Lines()) {
    // Lowering only changes ASCII letters, so positions in `lower` are valid in `line`, and the
    // mark is found whatever its case.
    const Text lower = LowerAsciiText(line);
    for (size_t at = lower.find(kMark); at != Text::npos; at = lower.find(kMark, at + 1)) {
      const size_t value = at + kMark.size();
      // find gives npos when there is no ";", so min falls back to the line's end.
      const size_t end = std::min(line.find(u';', value), line.size());
      // An empty value ends the whole scan, and what was gathered so far is returned.
      if (end == value) return Trimmed(cookies);
      cookies += line.substr(value, end - value);
      cookies += u"; ";
    }
  }
  // Lines "Set-Cookie: a=1; Path=/" and "Set-Cookie: b=2" give "a=1; b=2; ", which is trimmed to
  // "a=1; b=2;".
  return Trimmed(cookies);
}

void RegisterHttpGetClass(TfsClassVariable& cls, TDoScript& thread) {
  // Only the thread's own `_Get` reaches its request object.
  auto http_of = [&thread](void* instance) -> THttpGet* {
    // The request object is looked up on every access, so after it is recreated the same instance
    // reaches the new one.
    return instance == &thread ? &thread.HttpGet() : nullptr;
  };
  auto getter = [http_of](void* instance, const Text&, const Text& name) -> Variant {
    THttpGet* http = http_of(instance);
    return http ? GetProperty(*http, name) : Variant(Text());
  };
  auto setter = [http_of](void* instance, const Text&, const Text& name, const Variant& value) {
    if (THttpGet* http = http_of(instance)) SetProperty(*http, name, value);
  };
  auto heads = [http_of](void* instance, const Text&, const Text& name,
                         TfsMethodCall& call) -> Variant {
    THttpGet* http = http_of(instance);
    return http ? HeadProperty(*http, name, call) : Variant(Text());
  };
  cls.AddProperty(u"RequestTimeOut", u"Integer", getter, setter);
  // Both heads share one callback and are told apart by the name it receives.
  cls.AddDefaultProperty(u"ResponseHead", u"variant", u"String", heads);
  cls.AddDefaultProperty(u"RequestHead", u"variant", u"String", heads);
  for (const char16_t* name : {u"ContentType", u"UserAgent", u"AcceptCharSet", u"AcceptEncoding",
                               u"AcceptLanguage", u"Accept", u"Cookie", u"From", u"Referer"}) {
    cls.AddProperty(name, u"String", getter, setter);
  }
  // These have no setter and are read-only to scripts.
  cls.AddProperty(u"ResponseCode", u"Integer", getter);
  cls.AddProperty(u"ContentLength", u"Integer", getter);
  cls.AddProperty(u"ContentLanguage", u"Integer", getter);
  cls.AddProperty(u"ContentEncoding", u"Integer", getter);
  cls.AddProperty(u"URL", u"String", getter);
  cls.AddProperty(u"ProtocolVer", u"string", getter, setter);
}

}  // namespace leafcast
