/*
 * Stop signals only leave their number in one flag, which the program polls through stop_signal.
 * Handlers stay in place from catch_stop_signals to release_stop_signals. The remaining functions
 * answer for the console or have nothing to do here.
 */
#include "console.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <io.h>
#include <windows.h>

namespace {

const int stop_signals[] = {SIGINT, SIGTERM, SIGBREAK};
// Written by the handler and read by ordinary code, hence volatile and of a type that is stored
// whole.
volatile std::sig_atomic_t caught = 0;

void note_signal(int sig) {
  caught = sig;
  // The C runtime resets a handler once it has run.
  std::signal(sig, note_signal);
}

}  // namespace

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

unsigned terminal_width(console_stream stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const DWORD handle = stream == standard_output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(handle), &info) ||
      info.dwSize.X <= 0)
    return 0;
  return static_cast<unsigned>(info.dwSize.X);
}

void ignore_write_signals() {}

bool fill_closed_standard_streams() { return true; }

void catch_stop_signals() {
  for (const int sig : stop_signals)
    std::signal(sig, note_signal);
}

// The flag is not cleared, so stop_signal still tells which signal came.
void release_stop_signals() {
  for (const int sig : stop_signals)
    std::signal(sig, SIG_DFL);
}

int stop_signal() { return caught; }

std::string signal_text(int sig) {
  return sig == SIGINT ? "Interrupt" : sig == SIGBREAK ? "Break" : "Terminated";
}

void end_by_signal(int sig) {
  // Without the default action back, raise would run note_signal and return.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  // Reached only if raise returns; 3 is also the runtime's exit code for a signal's default
  // action.
  std::_Exit(3);
}
