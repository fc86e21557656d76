/*
 * Builds the service's HTML and JSON answers from embedded page templates. FillPage looks up an
 * embedded asset and replaces its "{{KEY}}" marks, first with HTML-escaped values and then with
 * markup inserted as given. The not-found and sent pages are thin wrappers that choose the
 * template and the keys. SitesJson scans the app folder for do_*.dst scripts, reads a caption from
 * each one's opening lines, and returns a sorted JSON list.
 */
#include "service/service_pages.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "service/embedded_assets.h"
#include "service/qr_svg.h"

namespace leafcast::service {

// Escapes the five characters that matter in HTML text and quoted attributes, for example `a<b &
// "c"` becomes `a&lt;b &amp; &quot;c&quot;`. Every other byte, including multibyte UTF-8, is
// copied unchanged.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

void ReplaceAll(std::string& page, std::string_view key, const std::string& value) {
  const std::string mark = "{{" + std::string(key) + "}}";
  for (size_t at = page.find(mark); at != std::string::npos;
       at = page.find(mark, at + value.size())) {
    page.replace(at, mark.size(), value);
  }
}

}  // namespace

std::string FillPage(std::string_view asset_name, PageValues values, PageValues markup) {
  const EmbeddedAsset* asset = FindAsset(asset_name);
  // An unknown asset name gives an empty page rather than an error.
  if (asset == nullptr) return {};
  std::string page(asset->bytes);
  for (const auto& [key, value] : values) ReplaceAll(page, key, HtmlEscape(value));
  // Markup entries are not escaped, so callers must build them from pieces they have already
  // escaped, as SentFilePage does with the LAN link.
  for (const auto& [key, value] : markup) ReplaceAll(page, key, value);
  return page;
}

std::string NotFoundPage(std::string_view what) {
  return FillPage("not_found.html", {{"WHAT", std::string(what)}});
}

std::string SentFilePage(std::string_view name, std::uintmax_t size, std::string_view md5,
                         std::string_view link, std::string_view lan_link) {
  std::string lan;
  if (!lan_link.empty()) {
    // The escaped link is used both as the href and as the visible text, while the QR code is made
    // from the unescaped link.
    const std::string escaped = HtmlEscape(lan_link);
    lan =
        "<div class=\"lan\"><p>手机连同一网络，扫码下载 · On the same network, scan this on the "
        "phone:</p>" +
        QrSvg(lan_link) + "<p><a id=\"lan-link\" href=\"" + escaped + "\">" + escaped +
        "</a></p></div>";
  }
  // LAN goes in the markup list so its tags survive; with no LAN link, "{{LAN}}" is replaced by
  // nothing.
  return FillPage("sent.html",
                  {{"NAME", std::string(name)},
                   {"SIZE", std::to_string(size)},
                   {"MD5", std::string(md5)},
                   {"LINK", std::string(link)}},
                  {{"LAN", lan}});
}

std::string SentAddressPage(std::string_view address) {
  // Reuses the sent page for an address: the address is both the name and the link, and "-" stands
  // in for the size and the MD5.
  return FillPage(
      "sent.html",
      {{"NAME", std::string(address)}, {"SIZE", "-"}, {"MD5", "-"}, {"LINK", std::string(address)}},
      {{"LAN", ""}});
}

namespace {

// Changes only ASCII A–Z and keeps the length, so an index found in the lowered text is valid in
// the original line.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string Trim(std::string_view s) {
  const size_t begin = s.find_first_not_of(" \t\r\n*/{}#'");
  if (begin == std::string_view::npos) return {};
  const size_t end = s.find_last_not_of(" \t\r\n*/{}#'");
  return std::string(s.substr(begin, end - begin + 1));
}

// The "caption:" line among the first lines of a script.
std::string CaptionOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  // Reads at most the first eight lines; a missing or unreadable file gives an empty caption.
  for (int i = 0; i < 8 && std::getline(in, line); ++i) {
    const size_t at = Lower(line).find("caption:");
    // Skips the 8 characters of "caption:" and keeps the original case of the text after it.
    if (at != std::string::npos) return Trim(std::string_view(line).substr(at + 8));
  }
  return {};
}

}  // namespace

std::string SitesJson(const std::filesystem::path& app_folder) {
  std::vector<std::pair<std::string, std::string>> sites;
  std::error_code ec;
  // Any directory error ends the loop without a report, so a missing app folder yields "[]".
  for (std::filesystem::directory_iterator it(app_folder / "app", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string file = it->path().filename().string();
    const std::string lower = Lower(file);
    // "do_" plus ".dst" is 7 characters, so a name needs at least 8 to have a body; for example,
    // "do_abc.dst" (10) gives substr(3, 3) = "abc".
    if (lower.size() <= 7 || lower.substr(0, 3) != "do_" ||
        lower.substr(lower.size() - 4) != ".dst") {
      continue;
    }
    std::string name = file.substr(3, file.size() - 7);
    if (Lower(name) == "init" || Lower(name) == "send") continue;
    std::string caption = CaptionOf(it->path());
    sites.emplace_back(name, caption.empty() ? name : caption);
  }
  // Sorts by name and then by caption in byte order, so upper-case names come before lower-case
  // ones.
  std::sort(sites.begin(), sites.end());
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [name, caption] : sites) list.push_back({{"name", name}, {"caption", caption}});
  // Invalid UTF-8 in a file name or caption is replaced instead of throwing, and non-ASCII text is
  // written unescaped.
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace leafcast::service
