/*
 * Fills ProxyParams from an address text or from the system proxy environment variables, splitting
 * "host:port" and checking the port as a signed 32-bit decimal.
 */
#include "net/proxy_setting.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace leafcast {

// Example: "http=proxy:8080;https=other:443" with key "http" gives host "proxy" and port text
// "8080". "proxy:3128", which has no "http=" entry, is taken whole.
ProxyAddress ParseProxyList(TextView proxy_list, TextView key) {
  ProxyAddress result;
  if (proxy_list.empty()) return result;
  Text marker = Text(key) + u"=";
  TextView taken = proxy_list;
  size_t at = proxy_list.find(marker);
  if (at != TextView::npos) {
    taken = proxy_list.substr(at + marker.size());
    taken = taken.substr(0, taken.find(u';'));
  }
  size_t colon = taken.find(u':');
  if (colon != TextView::npos) {
    result.host = Text(taken.substr(0, colon));
    result.port_text = Text(taken.substr(colon + 1));
  }
  return result;
}

Text SystemProxyList() {
  const char* value = std::getenv("http_proxy");
  // An empty http_proxy counts as unset. An empty HTTP_PROXY is kept and gives an empty list.
  if (value == nullptr || *value == '\0') value = std::getenv("HTTP_PROXY");
  if (value == nullptr) return Text();
  std::string_view list(value);
  // Environment proxies are usually URLs; only the authority fits the
  // "host:port" rule.
  if (size_t scheme = list.find("://"); scheme != std::string_view::npos) {
    list = list.substr(scheme + 3);
    list = list.substr(0, list.find('/'));
    if (size_t at = list.rfind('@'); at != std::string_view::npos) list = list.substr(at + 1);
  }
  return Utf8ToText(list);
}

int ProxyStrToInt(TextView text) {
  auto fail = [&] {
    return std::invalid_argument("'" + TextToUtf8(text) + "' is not a valid integer value");
  };
  size_t i = 0;
  bool negative = false;
  // At most one sign is accepted. A text that is only a sign, or is empty, throws below.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) throw fail();
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') throw fail();
    value = value * 10 + (text[i] - u'0');
    // The guard lets the magnitude reach INT_MAX + 1 so that "-2147483648" parses, while keeping
    // the int64_t accumulator far from overflow.
    if (value > int64_t{std::numeric_limits<int>::max()} + 1) throw fail();
  }
  if (negative) value = -value;
  // After the sign is applied, "+2147483648" fails here and "-2147483648" passes.
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
    throw fail();
  }
  return static_cast<int>(value);
}

void ApplyProxySetting(ProxyParams& proxy, bool use, TextView address, TextView user,
                       TextView password) {
  if (!use) {
    proxy.Clear();
    return;
  }
  Text host;
  Text port_text;
  Text user_name;
  Text pass;
  if (!address.empty()) {
    size_t colon = address.find(u':');
    // An address with no ":" is taken as a port alone: "8080" gives an empty host and port 8080.
    if (colon == TextView::npos) {
      port_text = Text(address);
    } else {
      host = Text(address.substr(0, colon));
      port_text = Text(address.substr(colon + 1));
    }
    user_name = Text(user);
    pass = Text(password);
  } else {
    // No system proxy, or one without ":", leaves the port text at "0", which gives port 0 and an
    // empty server.
    ProxyAddress system = ParseProxyList(SystemProxyList(), u"http");
    host = std::move(system.host);
    port_text = std::move(system.port_text);
  }
  proxy.ProxyServer = std::move(host);
  proxy.ProxyPort = ProxyStrToInt(port_text);
  proxy.ProxyUsername = std::move(user_name);
  proxy.ProxyPassword = std::move(pass);
}

}  // namespace leafcast
