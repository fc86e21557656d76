/*
 * Tests proxy handling. This covers splitting a system proxy list into host and port text for one
 * scheme, filling ProxyParams from an explicit address or from the environment, and the strict
 * integer conversion of the port. ProxyEnvironment sets http_proxy and HTTP_PROXY for one scope.
 * Its destructor restores the earlier values or removes variables that were absent.
 */
#include "net/proxy_setting.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace leafcast {
namespace {

// Sets the proxy variables for one test and restores them after.
class ProxyEnvironment {
 public:
  ProxyEnvironment(const char* lower, const char* upper) {
    Save("http_proxy", lower);
    Save("HTTP_PROXY", upper);
  }
  ~ProxyEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Save(const char* name, const char* value) {
    const char* old = getenv(name);
    // Storing nullopt for an unset variable lets the destructor unset it again instead of setting
    // it to an empty value.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(ProxySetting, ParsesSystemProxyLists) {
  struct Case {
    const char16_t* list;
    const char16_t* host;
    const char16_t* port;
  };
  const Case cases[] = {
      {u"192.168.1.1:8080", u"192.168.1.1", u"8080"},
      {u"ftp=a:21;http=b:3128;https=c:443", u"b", u"3128"},
      {u"http=b:3128", u"b", u"3128"},
      {u"https=c:443", u"https=c", u"443"},
      {u"HTTP=b:1", u"HTTP=b", u"1"},
      {u"nocolon", u"", u"0"},
      {u"", u"", u"0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.list));
    ProxyAddress a = ParseProxyList(c.list, u"http");
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port_text, c.port);
  }
}

TEST(ProxySetting, AddressSetsAllFourAndUseFalseClears) {
  ProxyParams p;
  ApplyProxySetting(p, true, u"10.0.0.1:3128", u"user", u"secret");
  EXPECT_EQ(p.ProxyServer, u"10.0.0.1");
  EXPECT_EQ(p.ProxyPort, 3128);
  EXPECT_EQ(p.ProxyUsername, u"user");
  EXPECT_EQ(p.ProxyPassword, u"secret");
  // Passing false clears all four fields even though an address and credentials are supplied.
  ApplyProxySetting(p, false, u"10.0.0.1:3128", u"user", u"secret");
  EXPECT_EQ(p.ProxyServer, u"");
  EXPECT_EQ(p.ProxyPort, 0);
  EXPECT_EQ(p.ProxyUsername, u"");
  EXPECT_EQ(p.ProxyPassword, u"");
}

TEST(ProxySetting, BadPortThrowsAfterTheServerChanged) {
  ProxyParams p;
  ApplyProxySetting(p, true, u"old:1", u"u0", u"p0");
  try {
    // The host is stored before the port text fails to convert. The server therefore changes while
    // the port, user and password keep their values from the first call.
    ApplyProxySetting(p, true, u"10.0.0.1:abc", u"u1", u"p1");
    FAIL() << "no conversion error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
  EXPECT_EQ(p.ProxyServer, u"10.0.0.1");
  EXPECT_EQ(p.ProxyPort, 1);
  EXPECT_EQ(p.ProxyUsername, u"u0");
  EXPECT_EQ(p.ProxyPassword, u"p0");
  // Without ":" the whole address is the port text.
  EXPECT_THROW(ApplyProxySetting(p, true, u"proxyhost", u"", u""), std::invalid_argument);
  // With no colon the host part is empty, and it is stored before the conversion of "proxyhost"
  // throws.
  EXPECT_EQ(p.ProxyServer, u"");
}

TEST(ProxySetting, IntegerConversion) {
  EXPECT_EQ(ProxyStrToInt(u"8080"), 8080);
  EXPECT_EQ(ProxyStrToInt(u"-12"), -12);
  EXPECT_EQ(ProxyStrToInt(u"+7"), 7);
  EXPECT_EQ(ProxyStrToInt(u"2147483647"), 2147483647);
  for (const char16_t* bad :
       {u"", u"-", u"8080 ", u"2147483648", u"99999999999999999999", u"1.5"}) {
    EXPECT_THROW(ProxyStrToInt(bad), std::invalid_argument) << TextToUtf8(bad);
  }
}

TEST(ProxySetting, SystemProxyComesFromTheEnvironment) {
  {
    ProxyEnvironment env("http=b:3128;https=c:443", "ignored:1");
    ProxyParams p;
    // With an empty address the environment supplies the proxy: the lower-case variable is used
    // over HTTP_PROXY, and the user and password passed in are discarded.
    ApplyProxySetting(p, true, u"", u"user", u"pass");
    EXPECT_EQ(p.ProxyServer, u"b");
    EXPECT_EQ(p.ProxyPort, 3128);
    EXPECT_EQ(p.ProxyUsername, u"");
    EXPECT_EQ(p.ProxyPassword, u"");
  }
  {
    ProxyEnvironment env(nullptr, "http://someone:pw@proxy.example:8080/");
    // A URL-form variable is reduced to host:port by dropping the scheme, the credentials and the
    // trailing path.
    EXPECT_EQ(SystemProxyList(), u"proxy.example:8080");
  }
  {
    ProxyEnvironment env(nullptr, nullptr);
    ProxyParams p;
    // With neither variable set, enabling the proxy leaves the server empty and the port 0.
    ApplyProxySetting(p, true, u"", u"", u"");
    EXPECT_EQ(p.ProxyServer, u"");
    EXPECT_EQ(p.ProxyPort, 0);
  }
}

}  // namespace
}  // namespace leafcast
