/*
 * Finds the cookies for a URL in a tab-separated cookie file. `ParseUrl` reduces the URL to a
 * lower-case host, a path and whether it is https. `ReadUrlCookie` scans the file line by line and
 * keeps lines that pass the domain, path, secure and expiry checks. It then orders the kept
 * cookies by path length and joins them into one header-style string.
 */
#include "library/cookie_store.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace leafcast {
namespace {

constexpr size_t kBufferChars = 500000;

struct Target {
  std::string host;
  std::string path;
  bool secure = false;
};

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::optional<Target> ParseUrl(const std::string& url) {
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return std::nullopt;
  const std::string scheme = Lower(url.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  const size_t host_begin = scheme_end + 3;
  size_t host_end = url.find_first_of("/?#", host_begin);
  if (host_end == std::string::npos) host_end = url.size();
  std::string authority = url.substr(host_begin, host_end - host_begin);
  // Any user-info up to the last '@' is dropped, so only the host remains.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) {
    authority.erase(0, at + 1);
  }
  if (const size_t colon = authority.rfind(':');
      colon != std::string::npos && authority.find(']') == std::string::npos) {
    authority.resize(colon);
  }
  if (authority.empty()) return std::nullopt;
  Target t;
  t.host = Lower(authority);
  t.secure = scheme == "https";
  size_t path_end = url.find_first_of("?#", host_end);
  if (path_end == std::string::npos) path_end = url.size();
  if (path_end > host_end && url[host_end] == '/') {
    t.path.assign(url, host_end, path_end - host_end);
  } else {
    t.path.push_back('/');
  }
  return t;
}

// A leading dot turns on subdomain matching. With ".example.com", "a.example.com" matches but
// "badexample.com" does not, because the character before the suffix must be '.'.
bool DomainMatches(const std::string& host, std::string domain, bool subdomains) {
  domain = Lower(domain);
  if (!domain.empty() && domain[0] == '.') {
    domain.erase(0, 1);
    subdomains = true;
  }
  if (host == domain) return true;
  return subdomains && host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// Cookie path "/docs" matches "/docs" and "/docs/x" but not "/docsx". An empty path or "/" matches
// every request.
bool PathMatches(const std::string& request, const std::string& cookie) {
  if (cookie.empty() || cookie == "/") return true;
  if (!request.starts_with(cookie)) return false;
  return request.size() == cookie.size() || cookie.back() == '/' || request[cookie.size()] == '/';
}

struct Cookie {
  std::string path;
  std::string pair;
};

// Empty fields are kept: "a\t\tb" splits into three fields. This keeps the column positions fixed
// for the seven-field check.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t begin = 0;
  while (true) {
    const size_t tab = line.find('\t', begin);
    fields.push_back(line.substr(begin, tab - begin));
    if (tab == std::string::npos) return fields;
    begin = tab + 1;
  }
}

}  // namespace

std::filesystem::path CookieStorePath(const std::filesystem::path& data_folder) {
  return data_folder / "cookies.txt";
}

Text ReadUrlCookie(TextView url, const std::filesystem::path& store) {
  const std::optional<Target> target = ParseUrl(TextToUtf8(url));
  if (!target) return {};
  std::ifstream in(store, std::ios::binary);
  if (!in) return {};
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::vector<Cookie> cookies;
  std::string line;
  while (std::getline(in, line)) {
    // Strips a trailing CR so files with CRLF line endings parse the same way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("#HttpOnly_") || line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Fields(line);
    if (f.size() != 7) continue;
    if (!DomainMatches(target->host, f[0], f[1] == "TRUE")) continue;
    if (!PathMatches(target->path, f[2])) continue;
    // Cookies marked secure are dropped for plain http targets.
    if (f[3] == "TRUE" && !target->secure) continue;
    int64_t expires = 0;
    try {
      // A non-numeric expiry makes `stoll` throw, and that line is skipped rather than ending the
      // scan.
      expires = std::stoll(f[4]);
    } catch (const std::exception&) {
      continue;
    }
    // Expiry 0 is a session cookie and is always kept; any other value at or before the current
    // time drops the line.
    if (expires != 0 && expires <= now) continue;
    Cookie cookie{f[2], f[5]};
    // An empty name yields just the value, with no '='.
    if (!cookie.pair.empty()) cookie.pair.push_back('=');
    cookie.pair.append(f[6]);
    cookies.push_back(std::move(cookie));
  }
  // The sort is stable, so cookies with paths of equal length stay in file order.
  std::stable_sort(cookies.begin(), cookies.end(),
                   [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
  std::string joined;
  for (const Cookie& c : cookies) {
    if (!joined.empty()) joined += "; ";
    joined += c.pair;
  }
  Text result = Utf8ToText(joined);
  if (result.size() >= kBufferChars) return {};
  return result;
}

}  // namespace leafcast
