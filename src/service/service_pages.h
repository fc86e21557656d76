#pragma once

// The service's HTML answers that carry values: the result pages of the send
// service, the not-found page, and the list of scripts the search page offers.
// Values are HTML-escaped where they are put into a page.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace leafcast::service {

std::string HtmlEscape(std::string_view text);

using PageValues = std::initializer_list<std::pair<std::string_view, std::string>>;

// An embedded page with each "{{KEY}}" replaced by the escaped value, and
// each "{{KEY}}" of `markup` by the markup as it is.
std::string FillPage(std::string_view asset_name, PageValues values, PageValues markup = {});

// 404 page naming what was asked for.
std::string NotFoundPage(std::string_view what);

// `lan_link`, when not empty, is the file's address on the local network,
// shown with its QR code for the phone.
std::string SentFilePage(std::string_view name, std::uintmax_t size, std::string_view md5,
                         std::string_view link, std::string_view lan_link);
std::string SentAddressPage(std::string_view address);

// The do_ scripts of `app_folder`/app as JSON: [{"name":..,"caption":..}],
// the initial and the send script left out. A script names its caption in a
// line "caption: TEXT" among its first lines; else the caption is its name.
std::string SitesJson(const std::filesystem::path& app_folder);

}  // namespace leafcast::service
