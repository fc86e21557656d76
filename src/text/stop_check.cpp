/*
 * Keeps one stop check per thread; scopes nest, and each one restores the check it displaced.
 */
#include "text/stop_check.h"

#include <utility>

namespace leafcast {
namespace {

thread_local std::function<bool()> t_check;

}  // namespace

ScopedStopCheck::ScopedStopCheck(std::function<bool()> check)
    : previous_(std::exchange(t_check, std::move(check))) {}

ScopedStopCheck::~ScopedStopCheck() { t_check = std::move(previous_); }

// An empty function counts as no request.
bool ThisThreadStopRequested() { return t_check && t_check(); }

}  // namespace leafcast
