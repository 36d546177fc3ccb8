// The interruption flag, set from the signal handler.
#include "batch/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace batch {

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnSignal(int) {
  // The first signal asks to stop; the files in hand are finished or put back, which takes
  // a moment, so later signals only repeat the request.
  if (!interrupted.exchange(true)) {
    static const char kNote[] =
        "sonivue-batch: unterbrochen - die Dateien in Arbeit werden fertig geschrieben oder "
        "zurückgesetzt, keine neue wird begonnen.\n";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kNote, sizeof kNote - 1);
  }
}

}  // namespace

void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() {
  return interrupted.load(std::memory_order_relaxed);
}

}  // namespace batch
