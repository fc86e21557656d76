#pragma once

// The HTTP proxy of a request object and the rules that fill it from an
// address text or from the system's proxy setting.

#include "text/code_page.h"

namespace leafcast {

struct ProxyParams {
  Text ProxyServer;  // empty: no proxy
  int ProxyPort = 0;
  Text ProxyUsername;
  Text ProxyPassword;

  void Clear() { *this = ProxyParams(); }
};

// Host and port text of a proxy list for one key ("http"): the entry
// "key=host:port" when the list has one (up to the next ";"), else the whole
// list; split at its first ":". No ":" gives an empty host and "0".
struct ProxyAddress {
  Text host;
  Text port_text = u"0";
};
ProxyAddress ParseProxyList(TextView proxy_list, TextView key);

// The system's proxy list: http_proxy, else HTTP_PROXY. A URL form
// ("http://host:port/") is cut down to "host:port" so that it parses like
// the plain forms. Empty when neither is set.
Text SystemProxyList();

// A decimal integer with an optional sign. Throws std::invalid_argument with
// the message "'<text>' is not a valid integer value" for anything else or a
// value outside 32 bits.
int ProxyStrToInt(TextView text);

// use false: clears the proxy. use true: an address "host:port" sets host,
// port, user and password; an empty address takes host and port from the
// system proxy and clears user and password. The host is stored before the
// port is converted, so a bad port throws (as ProxyStrToInt) with ProxyServer
// already changed and the user and password not.
void ApplyProxySetting(ProxyParams& proxy, bool use, TextView address, TextView user,
                       TextView password);

}  // namespace leafcast
