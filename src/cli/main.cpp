/*
 * Reads global options in order until the first command word, then passes the remaining arguments
 * to that command's runner and returns its exit code. --version and --help end at once. --home and
 * --service-host take the next argument and are applied before any command runs, so they must come
 * before the command word. Without a command, the desktop window opens when a display is
 * available; otherwise the usage is printed and 0 is returned.
 */
#include <cstring>
#include <iostream>
#include <string_view>

#include "cli/encrypt_command.h"
#include "cli/global_options.h"
#include "cli/guide_command.h"
#include "cli/run_command.h"
#include "cli/script_command.h"
#include "cli/send_command.h"
#include "cli/serve_command.h"
#include "gui/gui_app.h"
#include "leafcast_version.h"
#include "text/app_path.h"

namespace {

void PrintUsage(std::ostream& out) {
  out << "Leafcast " << LEAFCAST_VERSION << "\n"
      << "Usage: leafcast [--home DIR] [COMMAND]\n"
      << "  --version            print the version\n"
      << "  --help               print this text\n"
      << "  --home DIR           use DIR as the program folder\n"
      << "  --service-host HOST[:PORT]\n"
      << "                       the service of the search and log pages\n"
      << "Commands:\n"
      << "  gui                  the desktop window (the default with a display)\n"
      << "  run NAME [PARAMS] [--start all]\n"
      << "                       run app/do_NAME.dst as the search page would; with\n"
      << "                       --start all, download every row it adds\n"
      << "  script FILE [NAME VALUE]...\n"
      << "                       run a script with NAME VALUE pairs as string variables\n"
      << "  send PATH_OR_ADDRESS send a finished file or an address to the phone\n"
      << "  encrypt DIR TARGET   protect the .dst files under DIR into TARGET\n"
      << "  serve [--port N] [--lan]\n"
      << "                       run the built-in service alone (pages, send service, demo site)\n"
      << "  guide                print the reference of the built-in script functions\n";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--version") {
      std::cout << LEAFCAST_VERSION << "\n";
      return 0;
    }
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return 0;
    }
    // The program folder is set at once, so the command that follows sees it. A missing value is a
    // usage error with exit code 2.
    if (arg == "--home") {
      if (i + 1 >= argc) {
        std::cerr << "--home needs a folder\n";
        return 2;
      }
      leafcast::InitAppPath(argv[++i]);
      continue;
    }
    if (arg == "--service-host") {
      if (i + 1 >= argc) {
        std::cerr << "--service-host needs HOST[:PORT]\n";
        return 2;
      }
      leafcast::cli::SetServiceHostOption(leafcast::Utf8ToText(argv[++i]));
      continue;
    }
    // gui gets the full argc and argv. Every other command gets only the arguments after its word.
    // For example, with `leafcast --home /x run find`, argc is 5 and i is 3, so run gets argc 1
    // and argv pointing at "find".
    if (arg == "gui") return leafcast::RunGui(argc, argv, leafcast::cli::ServiceHostOption());
    if (arg == "run") return leafcast::cli::RunRunCommand(argc - i - 1, argv + i + 1);
    if (arg == "script") return leafcast::cli::RunScriptCommand(argc - i - 1, argv + i + 1);
    if (arg == "send") return leafcast::cli::RunSendCommand(argc - i - 1, argv + i + 1);
    if (arg == "encrypt") return leafcast::cli::RunEncryptCommand(argc - i - 1, argv + i + 1);
    if (arg == "guide") return leafcast::cli::RunGuideCommand(argc - i - 1, argv + i + 1);
    if (arg == "serve") return leafcast::cli::RunServeCommand(argc - i - 1, argv + i + 1);
    // Any other word, such as a command option placed before its command, is reported as an
    // unknown command with exit code 2.
    std::cerr << "unknown command: " << arg << "\n";
    PrintUsage(std::cerr);
    return 2;
  }
  if (leafcast::HasDisplay()) {
    return leafcast::RunGui(argc, argv, leafcast::cli::ServiceHostOption());
  }
  PrintUsage(std::cout);
  return 0;
}
