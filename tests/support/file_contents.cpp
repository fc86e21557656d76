/*
 * Reads and writes whole files in binary mode, so bytes pass through unchanged; a file that cannot
 * be opened reads as an empty string, and writing truncates.
 */
#include "support/file_contents.h"

#include <fstream>
#include <iterator>

namespace leafcast::testing {

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace leafcast::testing
