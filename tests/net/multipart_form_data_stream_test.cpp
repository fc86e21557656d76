/*
 * Tests MIME type lookup and the multipart/form-data body builder. It covers the boundary derived
 * from a time point and the exact bytes of fields, files and the closing delimiter. It also checks
 * that a stream part is read from its start and that a failed AddFile leaves the body unchanged.
 * The fixture writes test files into a temporary folder and returns their paths as Text.
 */
#include "net/multipart_form_data_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "net/mime_types.h"
#include "support/temp_folder.h"

namespace leafcast {
namespace {

using std::chrono::system_clock;

class MultipartTest : public ::testing::Test {
 protected:
  // Binary mode keeps the CR LF and NUL in test content unchanged, and the temporary ofstream is
  // closed at the end of this statement, before the path is returned.
  Text WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return Utf8ToText((dir_ / name).string());
  }

  const testing::TempFolder dir_{testing::TempFolder::ProgramFolder::kUnchanged};
};

TEST(MimeTypes, KnownExtensionsAndTheFallback) {
  EXPECT_EQ(GetMIMETypeFromFile(u"/x/readme.TXT"), u"text/plain");
  EXPECT_EQ(GetMIMETypeFromFile(u"a.png"), u"image/png");
  EXPECT_EQ(GetMIMETypeFromFile(u"a.nosuchext"), u"application/octet-stream");
  EXPECT_EQ(GetMIMETypeFromFile(u"no_extension"), u"application/octet-stream");
  // Only the last path component supplies the extension, so a dot in a folder name yields the
  // fallback type.
  EXPECT_EQ(GetMIMETypeFromFile(u"dir.txt/file"), u"application/octet-stream");
  // Each table line holds a type and then its extensions. A '#' starts a comment, so 'trailing' is
  // no extension. The first line listing an extension wins, so aa maps to text/x-a, and matching
  // ignores case, so 'Cc' finds 'CC'.
  const char table[] = "# comment\ntext/x-a  aa bb\ntext/x-b aa\n\nimage/x-c CC # trailing\n";
  EXPECT_EQ(MimeTypeFromTable(table, u"f.bb"), u"text/x-a");
  EXPECT_EQ(MimeTypeFromTable(table, u"f.aa"), u"text/x-a");
  EXPECT_EQ(MimeTypeFromTable(table, u"f.Cc"), u"image/x-c");
  EXPECT_EQ(MimeTypeFromTable(table, u"f.trailing"), u"application/octet-stream");
}

TEST(MultipartBoundary, HyphensThenTheLocalTime) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 14;
  local.tm_hour = 9;
  local.tm_min = 30;
  local.tm_sec = 12;
  local.tm_isdst = -1;
  const auto moment =
      system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(456);
  const Text boundary = MultipartBoundary(moment);
  // Month, day, year, hour, minute and second take two digits each and milliseconds take three:
  // tm_mon 11 gives 12, then 14, 26, 09, 30, 12, 456. That is 15 digits after 27 hyphens, 42
  // characters in all.
  EXPECT_EQ(boundary, Text(27, u'-') + u"121426093012456");
  EXPECT_EQ(boundary.size(), 42u);
  // Two streams built from the same moment get equal boundaries, so the boundary depends only on
  // that time.
  TMsMultiPartFormDataStream a(moment);
  TMsMultiPartFormDataStream b(moment);
  EXPECT_EQ(a.Boundary(), b.Boundary());
  EXPECT_EQ(a.RequestContentType(), u"multipart/form-data; boundary=" + boundary);
}

TEST_F(MultipartTest, FieldThenFileThenClosing) {
  const Text path = WriteFile("f.txt", std::string("line\r\n\0bin", 10));
  TMsMultiPartFormDataStream form;
  const std::string b = TextToUtf8(form.Boundary());
  form.AddFormField(u"a", u"1");
  form.AddFile(u"f", path);
  // Without a code page argument, the name and value bytes below differ from the UTF-8 bytes
  // written when kCodePageUtf8 is passed in the next test.
  form.AddFormField(u"名", u"值");
  form.PrepareStreamForDispatch();
  const std::string expected =
      "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1" + "\r\n--" + b +
      "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"" + TextToUtf8(path) +
      "\"\r\nContent-Type: text/plain\r\n\r\n" + std::string("line\r\n\0bin", 10) + "\r\n--" + b +
      "\r\nContent-Disposition: form-data; name=\"\xC3\xFB\"\r\n\r\n\xD6\xB5" + "\r\n--" + b +
      "--\r\n";
  EXPECT_EQ(form.Data(), expected);
}

TEST_F(MultipartTest, FileFirstEmptyFileUtf8ValueAndUnknownType) {
  const Text path = WriteFile("empty.weirdext", "");
  TMsMultiPartFormDataStream form;
  const std::string b = TextToUtf8(form.Boundary());
  form.AddFile(u"up", path);
  form.AddFormField(u"v", u"中", kCodePageUtf8);
  form.PrepareStreamForDispatch();
  const std::string expected =
      "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"up\"; filename=\"" +
      TextToUtf8(path) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + "\r\n--" + b +
      "\r\nContent-Disposition: form-data; name=\"v\"\r\n\r\n\xE4\xB8\xAD" + "\r\n--" + b +
      "--\r\n";
  EXPECT_EQ(form.Data(), expected);
}

TEST_F(MultipartTest, StreamDataIsReadFromItsStartAndOnlyFieldsNeedNoLeadingBreak) {
  TMsMultiPartFormDataStream form;
  form.AddFormField(u"q", u"\"quoted\"\r\nvalue");
  std::istringstream data("0123456789");
  // The stream is moved to offset 5, yet all ten bytes appear in the part below, so AddFile reads
  // the stream from its start.
  data.seekg(5);
  form.AddFile(u"s", u"C:\\dir\\x.html", data);
  const std::string& bytes = form.Data();
  EXPECT_EQ(bytes.rfind("--", 0), 0u);
  EXPECT_NE(bytes.find("\r\n\r\n\"quoted\"\r\nvalue\r\n--"), std::string::npos);
  EXPECT_NE(bytes.find("filename=\"C:\\dir\\x.html\"\r\nContent-Type: text/html\r\n\r\n0123456789"),
            std::string::npos);
}

TEST_F(MultipartTest, MissingFileThrowsAndWritesNothing) {
  TMsMultiPartFormDataStream form;
  form.AddFormField(u"a", u"1");
  // Copying the body before the failing call shows that AddFile appends no partial header when the
  // file cannot be opened.
  const Bytes before = form.Data();
  try {
    form.AddFile(u"f", Utf8ToText((dir_ / "missing.txt").string()));
    FAIL() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file"), std::string::npos);
  }
  EXPECT_EQ(form.Data(), before);
}

}  // namespace
}  // namespace leafcast
