#pragma once

// Turns a script text into the JavaScript units the engine compiles: the
// "#language NAME" first line picks the front-end, `#include "NAME"` lines pull
// in units (each once, translated by the front-end its own first line names,
// else the includer's). Line numbers of every unit stay those of its text.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/lang/front_end.h"

namespace leafcast {

struct SourceUnit {
  Text name;  // empty for the main text
  Text js;
};

struct PreparedSource {
  bool ok = true;
  Text error;
  int line = 0;
  int column = 0;
  Text error_unit;
  std::vector<SourceUnit> units;  // in run order: included units first, main text last
  std::vector<std::string> preludes;
};

// The text of a unit, or nullopt when there is none.
using UnitLoader = std::function<std::optional<Text>(const Text& name)>;

PreparedSource PrepareSource(const Text& text, const Text& default_language,
                             const lang::HostSignatures& host, const UnitLoader& load);

// The language a "#language NAME" first line names, if it has one.
std::optional<Text> LanguageLine(TextView text);

}  // namespace leafcast
