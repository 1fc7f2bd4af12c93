#include "ending_signals.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

const int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};
const int stop_count = sizeof stop_signals / sizeof stop_signals[0];
volatile std::sig_atomic_t caught = 0;
struct sigaction before_stop[stop_count];
void (*volatile removal)() = nullptr;

void note_signal(int sig) { caught = sig; }

// Whether a signal's default action ends the process, as a stop request, a
// timer, a limit or a crash does, and the program can catch it. SIGPIPE and
// SIGXFSZ the program ignores; SIGKILL cannot be caught.
bool ends_by_default(int sig) {
  switch (sig) {
    case SIGKILL: case SIGSTOP: case SIGTSTP: case SIGTTIN: case SIGTTOU:
    case SIGCONT: case SIGCHLD: case SIGURG: case SIGWINCH: case SIGPIPE:
    case SIGXFSZ:
      return false;
    default:
      return true;
  }
}

void remove_then_end(int sig) {
  if (void (*remove)() = removal)
    remove();
  std::signal(sig, SIG_DFL);
  raise(sig);
}

// Gives sig the action, unless it is ignored; *before keeps what it had.
void take(int sig, const struct sigaction& action, struct sigaction* before) {
  struct sigaction now;
  if (sigaction(sig, nullptr, &now) != 0)
    return;
  if (before)
    *before = now;
  if (now.sa_handler != SIG_IGN)
    sigaction(sig, &action, nullptr);
}

}  // namespace

void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void catch_stop_signals() {
  struct sigaction action = {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // The writes are not interrupted; the writing looks between two of them.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < stop_count; ++i)
    take(stop_signals[i], action, &before_stop[i]);
}

void release_stop_signals() {
  for (int i = 0; i < stop_count; ++i)
    sigaction(stop_signals[i], &before_stop[i], nullptr);
}

int stop_signal() { return caught; }

// The handler is taken once, with every signal blocked while it runs, and
// kept: once the removal is withdrawn it finds nothing to remove, and ends
// the process as the signal's default would.
void remove_on_ending_signals(void (*remove)()) {
  static bool taken = false;
  removal = remove;
  if (taken || !remove)
    return;
  taken = true;
  struct sigaction action = {};
  action.sa_handler = remove_then_end;
  sigfillset(&action.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig)
    if (ends_by_default(sig))
      take(sig, action, nullptr);
}

std::string signal_text(int sig) { return strsignal(sig); }

void end_by_signal(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t just_it;
  sigemptyset(&just_it);
  sigaddset(&just_it, sig);
  sigprocmask(SIG_UNBLOCK, &just_it, nullptr);
  raise(sig);
  _exit(128 + sig);
}
