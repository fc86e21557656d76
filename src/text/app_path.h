#pragma once

// The program's own folder, version and data folder.
//
// The home folder is the executable's folder unless the LEAFCAST_HOME variable
// or InitAppPath (the --home option) names another. Call InitAppPath once at
// start-up, before any other thread runs; every read after that is thread-safe.

#include <filesystem>

#include "text/code_page.h"

namespace leafcast {

// Makes `home` the program folder (a relative one is taken from the current
// directory). An empty `home` goes back to the default.
void InitAppPath(const std::filesystem::path& home);

// The program folder with a trailing "/".
const Text& AppPath();

// AppPath() + "data/".
const Text& DataPath();

// GetAppFileVersion() as it was at start-up.
const Text& AppVersion();

// The version the build stamped into the program: digits and dots.
Text GetAppFileVersion();

// A file name as the file routines take it: "\" is a separator like "/", and a
// name that neither starts with "/" nor contains ":" lies under AppPath().
std::filesystem::path AppFilePath(TextView name);

// Text and file-system paths on Linux are UTF-8 bytes.
std::filesystem::path TextToPath(TextView text);
Text PathToText(const std::filesystem::path& path);

}  // namespace leafcast
