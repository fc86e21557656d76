/*
 * Implements the script dialogs for the command line, so scripts run without a window and never
 * wait on a missing reply.
 */
#include "cli/console_dialogs.h"

#include <unistd.h>

#include <iostream>
#include <string>

namespace leafcast::cli {

int ConsoleDialogs::ShowMessage(const Text& text, MessageKind, MessageButtons buttons) {
  std::cout << TextToUtf8(text) << '\n' << std::flush;
  return DefaultButton(buttons);
}

std::optional<Text> ConsoleDialogs::ShowInput(const Text& caption, const Text& prompt,
                                              const Text& default_value) {
  // With piped or redirected input, no question is asked, so unattended runs never block on a
  // read.
  if (!::isatty(STDIN_FILENO)) return default_value;
  std::cout << TextToUtf8(caption) << ": " << TextToUtf8(prompt) << " ["
            << TextToUtf8(default_value) << "] " << std::flush;
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (line.empty()) return default_value;
  return Utf8ToText(line);
}

}  // namespace leafcast::cli
