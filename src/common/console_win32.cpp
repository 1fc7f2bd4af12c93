/*
 * Asks the C runtime and the Win32 console about the standard streams; a redirected one has no
 * screen buffer, which gives width 0.
 */
#include "console.h"

#include <cstdio>
#include <io.h>
#include <windows.h>

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

unsigned terminal_width(console_stream stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const DWORD handle = stream == standard_output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(handle), &info) ||
      info.dwSize.X <= 0)
    return 0;
  // X is signed, so zero and negatives are turned away before this cast.
  return static_cast<unsigned>(info.dwSize.X);
}

bool fill_closed_standard_streams() { return true; }
