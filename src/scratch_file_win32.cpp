#include "scratch_file.h"

#include <csignal>
#include <cstring>
#include <windows.h>
#include <winioctl.h>

#include "native_file.h"
#include "os_error.h"

namespace {

const char name_prefix[] = "nspr-largefile-check-";
const int ending_signals[] = {SIGINT, SIGTERM, SIGBREAK, SIGSEGV, SIGABRT};

char to_remove[MAX_PATH];

// NSPR may hold the file open without sharing its deletion, and then the
// name stays; the process ends all the same.
void remove_then_end(int sig) {
  DeleteFileA(to_remove);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void handle_ending_signals(void (*handler)(int)) {
  for (const int sig : ending_signals)
    std::signal(sig, handler);
}

std::string last_error_text() {
  return os_error_text(static_cast<int>(GetLastError()));
}

}  // namespace

scratch_outcome create_scratch(const std::string& dir, std::uint64_t length,
                               scratch_file* file, std::string* why) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string path;
  // A name taken by anyone else is passed over: CREATE_NEW never opens it.
  for (unsigned tries = 0; handle == INVALID_HANDLE_VALUE && tries < 100; ++tries) {
    path = dir + name_prefix + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount() + tries);
    if (path.size() >= sizeof to_remove)
      break;
    handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    *why = last_error_text();
    return scratch_not_made;
  }
  std::memcpy(to_remove, path.c_str(), path.size() + 1);
  handle_ending_signals(remove_then_end);
  *file = scratch_file{path, reinterpret_cast<intptr_t>(handle)};
  DWORD ignored = 0;
  DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored,
                  nullptr);
  if (!set_native_length(file->handle, length)) {
    *why = last_error_text();
    remove_scratch(file);
    return scratch_not_made;
  }
  return scratch_made;
}

void remove_scratch(scratch_file* file) {
  CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(file->handle)));
  DeleteFileA(file->path.c_str());
  handle_ending_signals(SIG_DFL);
  to_remove[0] = '\0';
}
