#include "cli/interrupt_signal.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace leafcast::cli {
namespace {

std::atomic<int> g_interrupts{0};

void OnInterrupt(int) {
  if (g_interrupts.fetch_add(1) >= 1) ::_exit(130);
}

}  // namespace

void InstallInterruptHandler() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

bool Interrupted() { return g_interrupts.load() > 0; }

}  // namespace leafcast::cli
