#pragma once

// Code from outside the script: runjs and runvb evaluate a snippet in a
// global of its own (JavaScript, or VBScript-style statements through the
// Basic front-end), and getDllMethod lists the functions a library exports.

#include "runtime/script_thread/builtin_table.h"

namespace leafcast {

const BuiltinTable& ForeignCodeBuiltins();

// Runs `statements` in a fresh script global with no host names, then
// evaluates `expression` there; the value as text, "" on any failure.
// `language` is "js" or a front-end name such as "Basic". Stops with the
// script running on the calling thread.
Text EvaluateSnippet(const Text& language, const Text& statements, const Text& expression);

}  // namespace leafcast
