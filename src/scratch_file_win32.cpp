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

// The scratch file lives in a directory of its own, which inherits the
// user's temporary directory's rights.
const char file_name[] = "\\scratch";

char to_remove[MAX_PATH], dir_to_remove[MAX_PATH];

// NSPR may hold the file open without sharing its deletion, and then the
// names stay; the process ends all the same.
void remove_then_end(int sig) {
  DeleteFileA(to_remove);
  RemoveDirectoryA(dir_to_remove);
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
  std::string private_dir;
  bool made = false;
  // A name taken by anyone else is passed over: the directory is made anew.
  for (unsigned tries = 0; !made && tries < 100; ++tries) {
    private_dir = dir + name_prefix + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(GetTickCount() + tries);
    if (private_dir.size() + sizeof file_name >= sizeof to_remove)
      break;
    made = CreateDirectoryA(private_dir.c_str(), nullptr) != 0;
    if (!made && GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  if (!made) {
    *why = last_error_text();
    return scratch_not_made;
  }
  const std::string path = private_dir + file_name;
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *why = last_error_text();
    RemoveDirectoryA(private_dir.c_str());
    return scratch_not_made;
  }
  std::memcpy(to_remove, path.c_str(), path.size() + 1);
  std::memcpy(dir_to_remove, private_dir.c_str(), private_dir.size() + 1);
  handle_ending_signals(remove_then_end);
  *file = scratch_file{path, reinterpret_cast<intptr_t>(handle)};
  DWORD ignored = 0;
  DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored,
                  nullptr);
  if (keeps_no_holes(file->handle)) {
    remove_scratch(file, why);
    return scratch_no_holes;
  }
  if (!set_native_length(file->handle, length)) {
    const std::string error = last_error_text();
    remove_scratch(file, why);
    *why = error;
    return scratch_not_made;
  }
  return scratch_made;
}

bool remove_scratch(scratch_file* file, std::string* why) {
  CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(file->handle)));
  const bool removed = DeleteFileA(to_remove) && RemoveDirectoryA(dir_to_remove);
  if (!removed)
    *why = std::string("could not remove the scratch directory ") + dir_to_remove +
           ": " + last_error_text();
  handle_ending_signals(SIG_DFL);
  to_remove[0] = dir_to_remove[0] = '\0';
  return removed;
}

// A run that was killed on Windows leaves names that carry its process;
// they are not looked for.
std::vector<std::string> remove_left_scratch(const std::string&) { return {}; }
