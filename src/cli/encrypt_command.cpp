/*
 * Checks the encrypt command's two folder arguments, makes them absolute and normalized, and hands
 * them to EncryptScript, printing one line for each file that failed.
 */
#include "cli/encrypt_command.h"

#include <filesystem>
#include <iostream>

#include "runtime/script_thread/protected_script.h"
#include "text/app_path.h"

namespace leafcast::cli {

int RunEncryptCommand(int argc, char** argv) {
  if (argc != 2) {
    std::cout << "Usage: leafcast encrypt DIR TARGET\n";
    return 1;
  }
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(argv[0], ec);
  std::filesystem::path target = std::filesystem::absolute(argv[1], ec);
  // Only DIR is checked here; TARGET is passed on without any test.
  if (!std::filesystem::is_directory(dir, ec)) {
    std::cout << "encrypt: not a folder: " << argv[0] << "\n";
    return 1;
  }
  const auto failures =
      EncryptScript(PathToText(dir.lexically_normal()), PathToText(target.lexically_normal()), 1);
  for (const ProtectFailure& failure : failures) {
    std::cout << "encrypt: " << TextToUtf8(failure.file) << " " << TextToUtf8(failure.reason)
              << "\n";
  }
  // A single failure gives exit code 1, even when other files were protected.
  return failures.empty() ? 0 : 1;
}

}  // namespace leafcast::cli
