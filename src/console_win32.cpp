#include "console.h"

#include <cstdio>
#include <io.h>

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

void ignore_broken_pipes() {}
