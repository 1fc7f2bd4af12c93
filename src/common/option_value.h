#ifndef NSPR_LARGEFILE_CHECK_OPTION_VALUE_H
#define NSPR_LARGEFILE_CHECK_OPTION_VALUE_H

#include <cstring>

// The value of the long option name in argv[*i], as getopt_long takes it:
// after an '=' ("--format=json"), or the next argument whatever it is after
// the bare name ("--format json"), moving *i past it. Null where argv[*i]
// is not that option, or where *missing is set because nothing follows it.
inline const char* option_value(const char* name, int argc, char** argv, int* i, bool* missing) {
  const char* arg = argv[*i];
  const std::size_t length = std::strlen(name);
  if (std::strncmp(arg, name, length) != 0)
    return nullptr;
  if (arg[length] == '=')
    return arg + length + 1;
  if (arg[length] != '\0')
    return nullptr;
  *missing = *i + 1 >= argc;
  return *missing ? nullptr : argv[++*i];
}

#endif
