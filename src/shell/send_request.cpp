/*
 * Builds the parameter text for each step of a send. Each builder passes name and value pairs to
 * JoinRunParams, which joins them with "||". It falls back to a separator of its own when the
 * plain join would not split back into the same parts. Step adds the "_sendurl" pair that every
 * step after the first carries.
 */
#include "shell/send_request.h"

#include "text/split.h"
#include "text/url.h"

namespace leafcast {
namespace {

const Text kUrl = u"_Url";
const Text kSendUrl = u"_sendurl";

Text Joined(const std::vector<Text>& parts, const Text& separator) {
  Text list;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) list += separator;
    list += parts[i];
  }
  return list;
}

Text Step(const Text& url, const Text& send_url) {
  return JoinRunParams({kUrl, url, kSendUrl, send_url});
}

}  // namespace

Text JoinRunParams(const std::vector<Text>& parts) {
  Text plain = Joined(parts, u"||");
  // The plain join is kept only if splitting it gives back exactly `parts` and it does not begin
  // with the "|-" header form. For example, {"a||b"} joins to "a||b", which splits into two parts
  // and so fails.
  if (!plain.starts_with(u"|-") && SplitToStrings(plain, u"||") == parts) return plain;
  // A separator character that none of the parts holds cannot cut one: the
  // unit separator, else the first absent one of the private use area.
  auto absent = [&parts](char16_t c) {
    for (const Text& part : parts) {
      if (part.find(c) != Text::npos) return false;
    }
    return true;
  };
  char16_t separator = u'\u001f';
  // Each pass takes the next private-use character while the current candidate still occurs in
  // some part.
  for (char16_t c = u'\ue000'; !absent(separator) && c <= u'\uf8ff'; ++c) separator = c;
  Text sep(1, separator);
  return u"|-" + sep + u"-|" + Joined(parts, sep);
}

Text AskAddressParams() { return JoinRunParams({kUrl, u"ac=send&moblie=1"}); }

Text SendAddressParams(const Text& address, const Text& send_url) {
  return Step(u"file_url=" + UrlEncode(TextToAnsi(address), false), send_url);
}

Text AnnounceParams(const Text& md5, const Text& send_url) { return Step(u"md5=" + md5, send_url); }

Text UploadPieceParams(const Text& piece_path, const Text& send_url) {
  return Step(u"f=file:" + piece_path, send_url);
}

Text FinishParams(const Text& send_file_name, const Text& send_url) {
  return Step(u"f=" + send_file_name + u".txt", send_url);
}

}  // namespace leafcast
