#include "ending_signals.h"

#include <csignal>
#include <cstdlib>
#include <windows.h>

namespace {

const int stop_signals[] = {SIGINT, SIGTERM, SIGBREAK};
const int ending_signals[] = {SIGINT, SIGTERM, SIGBREAK, SIGSEGV, SIGABRT};
volatile std::sig_atomic_t caught = 0;
void (*volatile removal)() = nullptr;

// The status of a console program that Ctrl-C or Ctrl-Break ended.
const UINT ended_by_control_c = 0xC000013A;

void note_signal(int sig) {
  caught = sig;
  // The C runtime resets a handler once it has run.
  std::signal(sig, note_signal);
}

void remove_then_end(int sig) {
  if (void (*remove)() = removal)
    remove();
  if (sig == SIGINT || sig == SIGBREAK)
    ExitProcess(ended_by_control_c);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Gives sig the handler, unless it is ignored.
void take(int sig, void (*handler)(int)) {
  if (std::signal(sig, handler) == SIG_IGN)
    std::signal(sig, SIG_IGN);
}

}  // namespace

void ignore_write_signals() {}

void catch_stop_signals() {
  for (const int sig : stop_signals)
    take(sig, note_signal);
}

void release_stop_signals() {
  for (const int sig : stop_signals)
    take(sig, SIG_DFL);
}

int stop_signal() { return caught; }

void remove_on_ending_signals(void (*remove)()) {
  removal = remove;
  for (const int sig : ending_signals)
    take(sig, remove ? remove_then_end : SIG_DFL);
}

std::string signal_text(int sig) {
  return sig == SIGINT ? "Interrupt" : sig == SIGBREAK ? "Break" : "Terminated";
}

void end_by_signal(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(3);
}
