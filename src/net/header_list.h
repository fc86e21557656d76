#pragma once

// A list of header lines ("Name: value"), kept in the order they were added or
// received. Scripts read and replace it as CR LF separated text and by name.

#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace leafcast {

class HeaderList {
 public:
  // Every line followed by CR LF (so a non-empty list ends with CR LF).
  Text GetText() const;
  // Replaces the lines; CR LF, LF and CR all separate lines; empty lines are dropped.
  void SetText(TextView text);

  // The value of the first line whose name matches (case-insensitive), with
  // leading blanks removed; empty when there is none.
  Text Values(TextView name) const;
  // Appends "name: value".
  void AddValue(TextView name, TextView value);
  void Add(Text line);
  void Clear() { lines_.clear(); }

  const std::vector<Text>& Lines() const { return lines_; }
  bool Empty() const { return lines_.empty(); }

 private:
  std::vector<Text> lines_;
};

// ASCII case-insensitive comparison, the rule for header names.
bool SameHeaderName(TextView a, TextView b);

}  // namespace leafcast
