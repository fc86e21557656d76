#pragma once

// The one exception type of the HTTP client.

#include <stdexcept>
#include <string>

namespace leafcast {

class HttpError : public std::runtime_error {
 public:
  // `code`: the status code of an error response, or -1 when the request
  // failed without a complete response (no connection, time-out, stop,
  // connection lost mid-body, bad URL).
  HttpError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

  int Code() const { return code_; }

 private:
  int code_;
};

}  // namespace leafcast
