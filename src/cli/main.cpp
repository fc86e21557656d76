#include <cstring>
#include <iostream>
#include <string_view>

#include "leafcast_version.h"

namespace {

void PrintUsage(std::ostream& out) {
  out << "Leafcast " << LEAFCAST_VERSION << "\n"
      << "Usage: leafcast [--home DIR] [COMMAND]\n"
      << "  --version            print the version\n"
      << "  --help               print this text\n";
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
  }
  PrintUsage(std::cout);
  return 0;
}
