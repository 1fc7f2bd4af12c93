/*
 * Reads GetLastError codes, turns them into text and sorts them into the system's own causes and
 * size limits, with the Windows names of the program's calls.
 */
#include "os_error.h"

#include <windows.h>

std::string os_error_text(int code) {
  char text[512];
  // Inserts are ignored because no arguments are passed to fill them. A failure returns 0, also
  // when the text is too long for the buffer.
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  // The message ends in a full stop and a line break that the line has no
  // use for.
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' ||
                   text[n - 1] == '.' || text[n - 1] == ' '))
    --n;
  // A code without a message, or with one trimmed to nothing, still gets a text with its number,
  // such as "system error 12345".
  if (n == 0)
    return "system error " + std::to_string(code);
  return std::string(text, n);
}

int last_os_error() { return static_cast<int>(GetLastError()); }

void clear_os_error() { SetLastError(0); }

bool os_error_is_the_systems(int code) {
  const DWORD causes[] = {ERROR_IO_DEVICE,       ERROR_CRC,           ERROR_OPERATION_ABORTED,
                          ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY, ERROR_ACCESS_DENIED,
                          ERROR_PRIVILEGE_NOT_HELD, ERROR_NOT_READY,  ERROR_DISK_FULL,
                          ERROR_HANDLE_DISK_FULL, ERROR_WRITE_PROTECT, ERROR_SHARING_VIOLATION,
                          ERROR_LOCK_VIOLATION,  ERROR_NETNAME_DELETED, ERROR_SEM_TIMEOUT};
  // The code arrives as an int and is compared as a DWORD, the unsigned type of GetLastError.
  for (const DWORD cause : causes)
    if (static_cast<DWORD>(code) == cause)
      return true;
  return false;
}

bool os_error_is_a_size_limit(int code) {
  return static_cast<DWORD>(code) == ERROR_ARITHMETIC_OVERFLOW ||
         static_cast<DWORD>(code) == ERROR_FILE_TOO_LARGE ||
         static_cast<DWORD>(code) == ERROR_INVALID_PARAMETER ||
         static_cast<DWORD>(code) == ERROR_NEGATIVE_SEEK;
}

const char own_seek_call[] = "SetFilePointerEx";
const char own_identity_call[] = "GetFileInformationByHandle";
const char own_read_call[] = "ReadFile";
