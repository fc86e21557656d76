#pragma once

// A multipart/form-data request body built in memory: form fields and files
// are appended as parts, then PrepareStreamForDispatch closes the body.
// Header text is written in the ANSI code page; file bytes are copied as they
// are. Names and values go into the headers unescaped.

#include <chrono>
#include <istream>

#include "text/code_page.h"

namespace leafcast {

class TMsMultiPartFormDataStream {
 public:
  // The boundary comes from the current local time.
  TMsMultiPartFormDataStream();
  // A boundary from a given moment, for tests.
  explicit TMsMultiPartFormDataStream(std::chrono::system_clock::time_point now);

  // A field part; the value is written in `code_page` (ANSI unless the form
  // is posted as UTF-8).
  void AddFormField(TextView field_name, TextView field_value, int code_page = kCodePageAnsi);
  // A file part with the whole of `file_data` (read from its start); its
  // Content-Type is the MIME type of `file_name`, which is written as given.
  // Throws std::system_error when the data cannot be read.
  void AddFile(TextView field_name, TextView file_name, std::istream& file_data);
  // The same with the file at path `file_name`. Throws std::system_error
  // ("Cannot open file "<name>": <reason>") when it cannot be opened.
  void AddFile(TextView field_name, TextView file_name);
  // Appends the closing delimiter; the next part starts a new body layout.
  void PrepareStreamForDispatch();

  const Text& Boundary() const { return boundary_; }
  const Text& RequestContentType() const { return request_content_type_; }
  // The body written so far.
  const Bytes& Data() const { return data_; }

 private:
  void WriteDelimiter(bool leading_line_break);

  Text boundary_;
  Text request_content_type_;
  bool initial_ = true;
  Bytes data_;
};

// 27 hyphens and the local time as month, day, two-digit year, hour, minute,
// second and milliseconds (15 digits).
Text MultipartBoundary(std::chrono::system_clock::time_point now);

}  // namespace leafcast
