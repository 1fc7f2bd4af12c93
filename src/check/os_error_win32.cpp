#include "os_error.h"

#include <windows.h>

std::string os_error_text(int code) {
  char text[512];
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  // The message ends in a full stop and a line break that the line has no
  // use for.
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' ||
                   text[n - 1] == '.' || text[n - 1] == ' '))
    --n;
  if (n == 0)
    return "system error " + std::to_string(code);
  return std::string(text, n);
}

int last_os_error() { return static_cast<int>(GetLastError()); }
