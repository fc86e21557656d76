/*
 * Checks that EmbeddedJs returns each named prelude byte for byte as it is stored under
 * src/runtime, and that an unknown name throws std::logic_error.
 */
#include "runtime/embedded_js.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace leafcast {
namespace {

std::string SourceFile(const std::string& name) {
  // Two levels up from LEAFCAST_TEST_DATA is where src/runtime sits, and binary mode keeps line
  // endings as they are on disk.
  const std::filesystem::path file =
      std::filesystem::path(LEAFCAST_TEST_DATA) / ".." / ".." / "src" / "runtime" / name;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(EmbeddedJs, CarriesEachPreludeAsItIsOnDisk) {
  for (const char* name : {"lang/translation_prelude.js", "sm/host_object_prelude.js"}) {
    SCOPED_TRACE(name);
    const std::string on_disk = SourceFile(name);
    ASSERT_FALSE(on_disk.empty());
    EXPECT_EQ(EmbeddedJs(name), on_disk);
  }
}

TEST(EmbeddedJs, AnUnknownNameIsAFault) {
  // Asking for an unknown name is a programming fault.
  EXPECT_THROW(EmbeddedJs("lang/none.js"), std::logic_error);
}

}  // namespace
}  // namespace leafcast
