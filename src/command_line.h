#ifndef NSPR_LARGEFILE_CHECK_COMMAND_LINE_H
#define NSPR_LARGEFILE_CHECK_COMMAND_LINE_H

// Reads the arguments. Returns true when the check is to run, with *directory
// set to the DIRECTORY argument, or left null for the temporary directory.
// Otherwise it has answered them, with the usage text, its version or a usage
// error, touching no file, and *status is the exit status for that answer.
bool read_arguments(int argc, char** argv, const char** directory, int* status);

#endif
