/*
 * Turns a blocked ending signal into a program end request and an SDL event, on a thread of its
 * own. StartSignalWatch fills the shared `watch` record before creating that thread, which then
 * stores the first signal in `received`. StopSignalWatch joins the thread before it restores the
 * caller's mask.
 */
#include "host/window_signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstring>

#include "platform/input.h"

namespace tabulon::host {
namespace {

// SIGUSR1 stops the watcher; it is blocked with the others, so only the
// watcher ever takes it, and one from outside while the flag is clear is
// ignored.
struct SignalWatch {
  bool running = false;
  pthread_t thread{};
  sigset_t watched{};
  sigset_t previous_mask{};
  Uint32 wake_event = 0;
  std::atomic<int> received{0};
  std::atomic<bool> stopping{false};
};
SignalWatch watch;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

void* WatchSignals(void*) {
  for (;;) {
    int signal_number = 0;
    if (sigwait(&watch.watched, &signal_number) != 0) continue;
    if (signal_number == SIGUSR1) {
      if (watch.stopping.load()) return nullptr;
      continue;
    }
    // Only the first signal finds 0 here: after SIGTERM, a SIGINT fails the exchange and pushes no
    // second event.
    int none = 0;
    if (!watch.received.compare_exchange_strong(none, signal_number)) continue;  // already ending
    platform::RequestProgramEnd();
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = watch.wake_event;
    SDL_PushEvent(&event);
  }
}

}  // namespace

bool StartSignalWatch(Uint32 wake_event, std::string& error) {
  if (watch.running) return true;
  watch.wake_event = wake_event;
  watch.received.store(0);
  watch.stopping.store(false);
  sigemptyset(&watch.watched);
  for (int signal_number : kEndingSignals) sigaddset(&watch.watched, signal_number);
  sigaddset(&watch.watched, SIGUSR1);
  // Blocked before the thread exists, since it inherits this mask and sigwait needs its signals
  // blocked.
  if (pthread_sigmask(SIG_BLOCK, &watch.watched, &watch.previous_mask) != 0) {
    error = "cannot block the ending signals";
    return false;
  }
  if (pthread_create(&watch.thread, nullptr, WatchSignals, nullptr) != 0) {
    pthread_sigmask(SIG_SETMASK, &watch.previous_mask, nullptr);
    error = "cannot start the signal watcher thread";
    return false;
  }
  watch.running = true;
  return true;
}

// Still answers after StopSignalWatch; only the next start clears it.
int ReceivedSignal() { return watch.received.load(); }

void StopSignalWatch() {
  if (!watch.running) return;
  // Set before the SIGUSR1, or the watcher could ignore the wake-up and the join would never
  // return.
  watch.stopping.store(true);
  pthread_kill(watch.thread, SIGUSR1);
  pthread_join(watch.thread, nullptr);
  watch.running = false;
  pthread_sigmask(SIG_SETMASK, &watch.previous_mask, nullptr);
}

}  // namespace tabulon::host
