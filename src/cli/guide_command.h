#pragma once

// `leafcast guide`: prints the reference of every built-in function a site
// script can call (docs/script-reference.md is this output), made from the
// same registration tables the scripts get, so it cannot drift from them.
// Exits 1 when a built-in has no example.

#include <string>
#include <vector>

namespace leafcast::cli {

// The reference as Markdown; the names of built-ins without an example go
// to `missing`.
std::string ScriptReference(std::vector<std::string>& missing);

int RunGuideCommand(int argc, char** argv);

}  // namespace leafcast::cli
