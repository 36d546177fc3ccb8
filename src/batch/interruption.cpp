// The interruption flag, set from the signal handler.
#include "batch/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace batch {

namespace {

std::atomic<int> interrupting{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int signal) {
  // The first signal asks to stop; the files in hand are finished or put back, which takes
  // a moment, so later signals only repeat the request.
  int none = 0;
  if (interrupting.compare_exchange_strong(none, signal)) {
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
  for (const int signal : {SIGINT, SIGTERM}) {
    // A signal ignored by whoever started the run stays ignored, as a shell ignores Ctrl+C
    // for the programs a script starts in the background.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

bool Interrupted() {
  return InterruptingSignal() != 0;
}

int InterruptingSignal() {
  return interrupting.load(std::memory_order_relaxed);
}

void EndBySignal(int signal) {
  std::fflush(nullptr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Where the signal cannot end the program, its status says the same to a shell.
  std::_Exit(128 + signal);
}

}  // namespace batch
