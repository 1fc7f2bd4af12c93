#ifndef NSPR_LARGEFILE_CHECK_ENDING_SIGNALS_H
#define NSPR_LARGEFILE_CHECK_ENDING_SIGNALS_H

#include <string>

// The signals that end a run, in one place: those that ask it to stop while
// the test file is written, and every one that ends the process while a
// scratch file is in use, which goes first. A signal that was ignored when
// the program started, as nohup leaves SIGHUP, stays ignored throughout.

// Makes a write to a pipe that nobody reads, or one past a limit on file
// size, fail with an error that can be reported, rather than end the process
// with SIGPIPE or SIGXFSZ. Nothing to do on Windows.
void ignore_write_signals();

// From catch_stop_signals() to release_stop_signals(), the signals that ask
// a program to stop (SIGINT, SIGTERM and SIGHUP; Ctrl-C and Ctrl-Break on
// Windows) only set what stop_signal() returns, 0 until one comes, so that
// the writing can end its line first.
void catch_stop_signals();
void release_stop_signals();
int stop_signal();

// Until it is called again with null, every signal that ends the process by
// default and can be caught (SIGKILL cannot) first calls remove, which may
// call only async-signal-safe functions, and then ends the process as the
// signal would have.
void remove_on_ending_signals(void (*remove)());

// The system's words for the signal, such as "Terminated".
std::string signal_text(int sig);

// Ends the process by the signal, as it would have ended uncaught.
[[noreturn]] void end_by_signal(int sig);

#endif
