#include "runtime/script_thread/http_builtins.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "net/multipart_form_data_stream.h"
#include "net/params_encode.h"
#include "runtime/script_thread/do_script.h"
#include "text/app_path.h"
#include "text/charset_detection.h"
#include "text/file_bytes.h"
#include "text/file_name.h"
#include "text/gzip.h"

namespace leafcast {
namespace {

Text UpperAsciiText(Text text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return text;
}

Text LowerAsciiText(Text text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return text;
}

// Characters 128 to 176 are encoded too: sent as they are they would reach
// the server as "?", which turns a path into a query.
bool HasNonAsciiChars(TextView url) {
  return std::any_of(url.begin(), url.end(), [](char16_t c) { return c > 127; });
}

struct FormItem {
  Text name;
  Text value;
};

// The "name=value" items of a parameter text; items without "=" are dropped.
std::vector<FormItem> FormItems(TextView params) {
  std::vector<FormItem> items;
  size_t start = 0;
  while (start <= params.size()) {
    size_t end = params.find(u'&', start);
    if (end == TextView::npos) end = params.size();
    TextView item = params.substr(start, end - start);
    size_t eq = item.find(u'=');
    if (eq != TextView::npos)
      items.push_back({Text(item.substr(0, eq)), Text(item.substr(eq + 1))});
    start = end + 1;
  }
  return items;
}

// A form body: names in GBK, values in GBK, or in UTF-8 when the script asks
// for UTF-8 (then every item ends with "&").
Bytes FormBody(TextView params, bool utf8) {
  if (!utf8) return TextToAnsi(params);
  Bytes body;
  for (const FormItem& item : FormItems(params)) {
    body += TextToAnsi(item.name) + "=" + TextToUtf8(item.value) + "&";
  }
  return body;
}

// Scripts write Windows paths: "/" and "\" both separate, doubled separators
// collapse.
Text NormalisedPath(TextView path) {
  Text out;
  out.reserve(path.size());
  for (char16_t c : path) {
    if (c == u'\\') c = u'/';
    if (c == u'/' && !out.empty() && out.back() == u'/') continue;
    out.push_back(c);
  }
  return out;
}

bool IsExistingFile(TextView path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(AppFilePath(NormalisedPath(path)), ec);
}

// The multipart body of `params`: "file:" values become file parts, missing
// files are logged and left out.
Bytes MultipartBody(TDoScript& thread, TextView params, bool utf8, Text& content_type) {
  TMsMultiPartFormDataStream body;
  for (const FormItem& item : FormItems(params)) {
    if (LowerAsciiText(item.value.substr(0, 5)) == u"file:") {
      Text path = item.value.substr(5);
      std::ifstream file;
      if (IsExistingFile(path)) file.open(AppFilePath(NormalisedPath(path)), std::ios::binary);
      if (!file.is_open()) {
        thread.LG(T("无法POST，文件") + path + T("不存在"));
        continue;
      }
      try {
        body.AddFile(item.name, path, file);
      } catch (const std::exception&) {
        thread.LG(T("无法POST，文件") + path + T("不存在"));
      }
      continue;
    }
    body.AddFormField(item.name, item.value, utf8 ? kCodePageUtf8 : kCodePageAnsi);
  }
  content_type = body.RequestContentType();
  body.PrepareStreamForDispatch();
  return body.Data();
}

// Sends the request; failures are left to the status code.
void Send(TDoScript& thread, THttpGet& http, const Text& url, const Text& method,
          const Text& params, bool utf8, Bytes& buffer) {
  try {
    if (method == u"HEAD") {
      http.Head(url);
      return;
    }
    HttpRequest& request = http.Request();
    const Text content_type = request.ContentType;
    struct Restore {
      HttpRequest& request;
      const Text& content_type;
      ~Restore() { request.ContentType = content_type; }
    } restore{request, content_type};
    if (method == u"POST") {
      if (params.find(u"file:") == Text::npos &&
          LowerAsciiText(request.ContentType) != u"multipart/form-data") {
        http.Post(url, FormBody(params, utf8), buffer);
      } else {
        Text multipart_type;
        Bytes body = MultipartBody(thread, params, utf8, multipart_type);
        request.ContentType = multipart_type;
        http.Post(url, body, buffer);
      }
      return;
    }
    if (request.CustomHeaders.GetText().find(u"Content-Type") == Text::npos) {
      request.ContentType = u"application/x-www-form-urlencoded";
    }
    http.Get(url, buffer);
  } catch (const HttpError&) {
    // The status code tells the outcome.
  }
}

void SaveBody(TextView save_file, std::string_view body) {
  const Text path = NormalisedPath(save_file);
  try {
    ForceFolder(path, true);
    WriteFileBytes(AppFilePath(path), body, WriteMode::kReplace);
  } catch (const FileError&) {
    // The text is returned all the same.
  }
}

Variant Down(TDoScript& thread, TfsMethodCall& call) {
  Text url = call.TextArg(0);
  if (HasNonAsciiChars(url)) url = ParamsEncode(url);
  const Text charset = UpperAsciiText(call.TextArg(1));
  const Text method = UpperAsciiText(call.TextArg(2));
  const Text params = call.TextArg(3);
  const Text save_file = call.TextArg(4);

  THttpGet& http = thread.HttpGet();
  http.SetURL(url);
  Bytes buffer;
  Send(thread, http, url, method, params, charset == u"UTF-8", buffer);
  const int code = http.ResponseCode();
  if (code != 200 && code != 201) return Text(Utf8ToText(std::to_string(code)));

  if (LowerAsciiText(http.Response().ContentEncoding) == u"gzip") {
    try {
      buffer = GzipDecompress(buffer);
    } catch (const GzipError&) {
      // Not gzip after all: the body is used as it came.
    }
  }
  Text text = DecodePageBody(buffer, charset, http.Response().CharSet);
  if (!save_file.empty()) SaveBody(save_file, buffer);
  return text;
}

}  // namespace

const BuiltinTable& HttpBuiltins() {
  static const BuiltinTable table = {
      {u"function  down(const AUrl:string;CharSet:string='CHECK';const method:string='GET';"
       u"const PostPra:string='';const SaveFile:string=''):string;",
       Down},
  };
  return table;
}

}  // namespace leafcast
