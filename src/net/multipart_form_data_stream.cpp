/*
 * Builds a multipart/form-data body as bytes in memory. Every part starts with a delimiter line
 * from WriteDelimiter, followed by its header lines, a blank line and the content, and
 * PrepareStreamForDispatch appends the closing delimiter. The boundary is fixed when the object is
 * made and comes from the local time.
 */
#include "net/multipart_form_data_stream.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "net/mime_types.h"

namespace leafcast {

Text MultipartBoundary(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Only the part below a second is kept here; the whole seconds come from `local`.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char digits[32];
  // Two digits for each field and three for the milliseconds give the 15 digits. With 27 hyphens
  // in front, the boundary has 42 characters.
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%02d%02d%02d%03d", local.tm_mon + 1,
                local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  const std::string text = std::string(27, '-') + digits;
  return Text(text.begin(), text.end());
}

TMsMultiPartFormDataStream::TMsMultiPartFormDataStream()
    : TMsMultiPartFormDataStream(std::chrono::system_clock::now()) {}

TMsMultiPartFormDataStream::TMsMultiPartFormDataStream(std::chrono::system_clock::time_point now)
    : boundary_(MultipartBoundary(now)),
      request_content_type_(u"multipart/form-data; boundary=" + boundary_) {}

// The line break that comes before a delimiter ends the content of the previous part. The first
// part of a body has no previous part, so initial_ tells AddFormField to leave it out.
void TMsMultiPartFormDataStream::WriteDelimiter(bool leading_line_break) {
  if (leading_line_break) data_ += "\r\n";
  data_ += "--";
  data_ += TextToAnsi(boundary_);
  data_ += "\r\n";
  initial_ = false;
}

void TMsMultiPartFormDataStream::AddFormField(TextView field_name, TextView field_value,
                                              int code_page) {
  WriteDelimiter(!initial_);
  data_ += TextToAnsi(u"Content-Disposition: form-data; name=\"" + Text(field_name) + u"\"");
  data_ += "\r\n\r\n";
  data_ += Encode(field_value, code_page);
}

void TMsMultiPartFormDataStream::AddFile(TextView field_name, TextView file_name,
                                         std::istream& file_data) {
  // The line break is written even for the first part, so a body that starts with a file begins
  // with a line break before its first delimiter.
  WriteDelimiter(true);
  data_ += TextToAnsi(u"Content-Disposition: form-data; name=\"" + Text(field_name) +
                      u"\"; filename=\"" + Text(file_name) + u"\"");
  data_ += "\r\nContent-Type: ";
  data_ += TextToAnsi(GetMIMETypeFromFile(file_name));
  data_ += "\r\n\r\n";
  // Clearing eof and fail first lets a stream that was already read to the end rewind to its
  // start.
  file_data.clear();
  file_data.seekg(0);
  char buffer[64 * 1024];
  // A final short read returns false but still has gcount() > 0, so the tail is appended; the loop
  // ends only when a read delivers nothing.
  while (file_data.read(buffer, sizeof buffer) || file_data.gcount() > 0) {
    data_.append(buffer, static_cast<size_t>(file_data.gcount()));
  }
  if (file_data.bad()) {
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            "Cannot read file \"" + TextToUtf8(file_name) + "\"");
  }
}

void TMsMultiPartFormDataStream::AddFile(TextView field_name, TextView file_name) {
  const std::filesystem::path path(TextToUtf8(file_name));
  std::ifstream file(path, std::ios::binary);
  // errno is saved before the is_directory calls below can overwrite it.
  const int error = errno;
  // A directory can open as a stream without error, so it is checked on its own and reported as
  // EISDIR. An open that failed without setting errno is reported as ENOENT.
  if (!file.is_open() || std::filesystem::is_directory(path)) {
    const int code = std::filesystem::is_directory(path) ? EISDIR : (error ? error : ENOENT);
    throw std::system_error(code, std::generic_category(),
                            "Cannot open file \"" + TextToUtf8(file_name) + "\"");
  }
  AddFile(field_name, file_name, file);
}

void TMsMultiPartFormDataStream::PrepareStreamForDispatch() {
  data_ += "\r\n--";
  data_ += TextToAnsi(boundary_);
  data_ += "--\r\n";
  // With initial_ set again, a field added afterwards gets no leading line break. Data() still
  // holds the earlier body.
  initial_ = true;
}

}  // namespace leafcast
