#ifndef NSPR_LARGEFILE_CHECK_CONSOLE_H
#define NSPR_LARGEFILE_CHECK_CONSOLE_H

// Whether standard error is a terminal, where a person may be watching.
bool stderr_is_terminal();

// The width of the terminal that standard error is, in columns; 0 when it is
// no terminal or its width cannot be told. On Windows, the console buffer's.
unsigned terminal_width();

// Makes a write to a pipe that nobody reads fail, so that the output's loss
// can be reported, rather than end the process with SIGPIPE. Nothing to do on
// Windows.
void ignore_broken_pipes();

#endif
