#ifndef NSPR_LARGEFILE_CHECK_CONSOLE_H
#define NSPR_LARGEFILE_CHECK_CONSOLE_H

#include <string>

// Whether standard error is a terminal, where a person may be watching.
bool stderr_is_terminal();

enum console_stream { standard_output, standard_error };

// The width of the terminal that the stream is, in columns; 0 when it is no
// terminal or its width cannot be told. On Windows, the console buffer's.
unsigned terminal_width(console_stream stream);

// Makes a write to a pipe that nobody reads, or one past a limit on file
// size, fail with an error that can be reported, rather than end the process
// with SIGPIPE or SIGXFSZ. Nothing to do on Windows.
void ignore_write_signals();

// Opens the null device read-only (or, where there is none, the root
// directory as a path alone, which needs no right) at each of standard
// input, output and error that was closed when the program started, so that
// no file it makes takes their number: writing to such a stream then fails,
// and its loss is reported. False when one stays closed: the run must not
// go on, lest its scratch file become standard error. Nothing to do on
// Windows.
bool fill_closed_standard_streams();

// From catch_stop_signals() to release_stop_signals(), the signals that ask a
// program to stop (SIGINT, SIGTERM and SIGHUP; Ctrl-C and Ctrl-Break on
// Windows) only set what stop_signal() returns, 0 until one comes, so that
// the writing can end its line first. One that was ignored when the program
// started, as nohup leaves SIGHUP, stays ignored.
void catch_stop_signals();
void release_stop_signals();
int stop_signal();

// The system's words for the signal, such as "Terminated".
std::string signal_text(int sig);

// Ends the process by the signal, as it would have ended uncaught.
[[noreturn]] void end_by_signal(int sig);

#endif
