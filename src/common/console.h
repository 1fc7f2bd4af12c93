#ifndef NSPR_LARGEFILE_CHECK_CONSOLE_H
#define NSPR_LARGEFILE_CHECK_CONSOLE_H

#include <string>

// Whether standard error is a terminal, where a person may be watching.
bool stderr_is_terminal();

enum console_stream { standard_output, standard_error };

// The width of the terminal that the stream is, in columns; 0 when it is no
// terminal or its width cannot be told. On Windows, the console buffer's.
unsigned terminal_width(console_stream stream);

// Opens the null device read-only (or, where there is none, the root
// directory as a path alone, which needs no right) at each of standard
// input, output and error that was closed when the program started, so that
// no file it makes takes their number: writing to such a stream then fails,
// and its loss is reported. False when one stays closed: the run must not
// go on, lest its scratch file become standard error. Nothing to do on
// Windows.
bool fill_closed_standard_streams();

#endif
