#pragma once

// Ctrl+C and SIGTERM for the long-running commands: the first asks the
// command to stop its scripts and end in order, a second ends the process.

#include <functional>
#include <string_view>

namespace leafcast {
class Application;
}

namespace leafcast::cli {

void InstallInterruptHandler();
bool Interrupted();

// Serves the event loop until `done`, checking it (and Ctrl-C, which closes
// the application after printing "stopping `what`") every poll; `on_poll`
// may be empty.
void ServeUntil(Application& app, std::string_view what, const std::function<bool()>& done,
                const std::function<void()>& on_poll = {});

}  // namespace leafcast::cli
