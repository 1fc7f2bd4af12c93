#include "scratch_file.h"

#include <cstdlib>
#include <cstring>
#include <windows.h>
#include <winioctl.h>

#include "ending_signals.h"
#include "native_file.h"
#include "os_error.h"

namespace {

const char name_prefix[] = "nspr-largefile-check-";
// The scratch file lives in a directory of its own, which inherits the
// user's temporary directory's rights.
const char file_name[] = "\\scratch";

char to_remove[MAX_PATH], dir_to_remove[MAX_PATH];

// NSPR may hold the file open without sharing its deletion, and then the
// names stay, for the next run to remove; the process ends all the same, as
// the signal would have ended it.
void remove_for_signal() {
  DeleteFileA(to_remove);
  RemoveDirectoryA(dir_to_remove);
}

// The process that made a scratch directory, from its name: the prefix, the
// process, "-" and a count; 0 for a name of another form.
DWORD maker_of(const std::string& name) {
  if (name.compare(0, sizeof name_prefix - 1, name_prefix) != 0)
    return 0;
  const std::string rest = name.substr(sizeof name_prefix - 1);
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos ||
      rest.find_first_not_of("0123456789-") != std::string::npos)
    return 0;
  return static_cast<DWORD>(std::strtoul(rest.substr(0, dash).c_str(), nullptr, 10));
}

bool is_running(DWORD process) {
  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (!handle)
    return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE;
  CloseHandle(handle);
  return running;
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
  remove_on_ending_signals(remove_for_signal);
  *file = scratch_file{path, reinterpret_cast<intptr_t>(handle)};
  DWORD ignored = 0;
  DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored,
                  nullptr);
  if (keeps_no_holes(file->handle))
    return scratch_no_holes;
  if (!set_native_length(file->handle, length)) {
    *why = last_error_text();
    return scratch_unusable;
  }
  return scratch_made;
}

bool remove_scratch(scratch_file* file, std::string* why) {
  CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(file->handle)));
  const bool removed = DeleteFileA(to_remove) && RemoveDirectoryA(dir_to_remove);
  if (!removed)
    *why = std::string("could not remove the scratch directory ") + dir_to_remove +
           ": " + last_error_text();
  remove_on_ending_signals(nullptr);
  to_remove[0] = dir_to_remove[0] = '\0';
  return removed;
}

// What the run still holds open keeps the names, as with a signal.
void remove_scratch_in_use() {
  if (to_remove[0] == '\0')
    return;
  remove_for_signal();
  remove_on_ending_signals(nullptr);
  to_remove[0] = dir_to_remove[0] = '\0';
}

namespace {

// Whether the directory at path holds nothing but a scratch file a run may
// have left (holds_scratch_layout), or nothing at all.
bool holds_only_scratch(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  bool only = true, has_file = false;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..")
      continue;
    has_file = name == file_name + 1 && !(found.dwFileAttributes &
                                          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    only = only && has_file;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  if (!only || !has_file)
    return only;
  HANDLE file = CreateFileA((path + file_name).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  const bool ours = holds_scratch_layout(reinterpret_cast<intptr_t>(file));
  CloseHandle(file);
  return ours;
}

}  // namespace

// A scratch directory's name carries the process that made it: one whose
// process has ended, holding nothing but its scratch file, was left behind.
std::vector<left_scratch> remove_left_scratch(const std::string& dir,
                                              std::vector<std::string>* foreign) {
  std::vector<left_scratch> removed;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + name_prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return removed;
  std::vector<std::string> names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  for (const std::string& name : names) {
    const DWORD maker = maker_of(name);
    const std::string left = dir + name;
    if (!maker || maker == GetCurrentProcessId() || is_running(maker))
      continue;
    if (!holds_only_scratch(left))
      foreign->push_back(left);
    else if ((DeleteFileA((left + file_name).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) &&
             RemoveDirectoryA(left.c_str()))
      removed.push_back(left_scratch{left, true});
  }
  return removed;
}
