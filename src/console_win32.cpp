#include "console.h"

#include <cstdio>
#include <io.h>
#include <windows.h>

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

unsigned terminal_width() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) ||
      info.dwSize.X <= 0)
    return 0;
  return static_cast<unsigned>(info.dwSize.X);
}

void ignore_broken_pipes() {}
