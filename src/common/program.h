#ifndef NSPR_LARGEFILE_CHECK_PROGRAM_H
#define NSPR_LARGEFILE_CHECK_PROGRAM_H

// The program's name, as its usage and its reports give it.
constexpr char program_name[] = "nspr-largefile-check";

#endif
