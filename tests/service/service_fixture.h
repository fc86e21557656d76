#pragma once

// A running built-in service over a fresh program folder, and an HTTP client
// for it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "service/builtin_service.h"
#include "support/temp_folder.h"

namespace leafcast::testing {

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service::ServiceOptions options;
    options.app_folder = home_.path();
    host_ = service_.Start(options);
  }

  std::unique_ptr<httplib::Client> Client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", service_.Port());
    client->set_read_timeout(30);
    client->set_connection_timeout(30);
    return client;
  }

  httplib::Result Get(const std::string& path) const { return Client()->Get(path.c_str()); }

  TempFolder home_;
  service::BuiltinService service_;
  std::string host_;
};

}  // namespace leafcast::testing
