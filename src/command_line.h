#ifndef NSPR_LARGEFILE_CHECK_COMMAND_LINE_H
#define NSPR_LARGEFILE_CHECK_COMMAND_LINE_H

// The program runs its check only when started without arguments. With
// arguments it answers them, with the usage text, its version or a usage
// error, and touches no file. Returns the exit status for that answer.
int answer_arguments(int argc, char** argv);

#endif
