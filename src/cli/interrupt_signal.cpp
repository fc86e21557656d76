/*
 * Counts SIGINT and SIGTERM in an atomic counter that ServeUntil polls every 100 ms. The first
 * signal makes the loop close the application once; a second ends the process with status 130.
 */
#include "cli/interrupt_signal.h"

#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <iostream>

#include "shell/application.h"

namespace leafcast::cli {
namespace {

constexpr int kPollMs = 100;

std::atomic<int> g_interrupts{0};

void OnInterrupt(int) {
  // fetch_add returns the count from before this signal. The first signal only records itself, and
  // the second calls _exit, which skips all destructors.
  if (g_interrupts.fetch_add(1) >= 1) ::_exit(130);
}

}  // namespace

void InstallInterruptHandler() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

bool Interrupted() { return g_interrupts.load() > 0; }

void ServeUntil(Application& app, std::string_view what, const std::function<bool()>& done,
                const std::function<void()>& on_poll) {
  QEventLoop loop;
  QTimer poll;
  bool stopping = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (Interrupted() && !stopping) {
      stopping = true;
      std::cerr << "stopping " << what << " (Ctrl-C again to quit at once)\n";
      app.FormClose();
    }
    if (on_poll) on_poll();
    if (done()) loop.quit();
  });
  poll.start(kPollMs);
  if (!done()) loop.exec();
}

}  // namespace leafcast::cli
