#include "safe_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "os_error.h"

// The user's temporary directory is private on Windows, so ownership is not
// judged; links (reparse points) and anything but a plain file still are.

namespace {

const char reparse_point[] = "it is a symbolic link";

// Windows locks are mandatory, so the lock is taken on one byte far past the
// end of any test file, where no run reads or writes.
const DWORD lock_byte_high = 0x40000000;

const char* refusal_of(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return reparse_point;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
    return "it is not a regular file";
  return nullptr;
}

const char* refusal_of_open(HANDLE file,
                            const BY_HANDLE_FILE_INFORMATION& info) {
  if (const char* refusal = refusal_of(info.dwFileAttributes))
    return refusal;
  if (GetFileType(file) != FILE_TYPE_DISK)
    return "it is not a regular file";
  if (info.nNumberOfLinks != 1)
    return "it has other hard links";
  return nullptr;
}

std::uint64_t combined(DWORD high, DWORD low) {
  return (std::uint64_t{high} << 32) | low;
}

HANDLE handle_of(std::FILE* file) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

std::string last_error_text() {
  return os_error_text(static_cast<int>(GetLastError()));
}

// A look at the name alone gives no file index: a complete file is opened for
// that, sharing everything, without following a reparse point.
file_id id_at(const std::string& path) {
  const HANDLE handle = CreateFileA(
      path.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  file_id id = {0, 0};
  if (handle != INVALID_HANDLE_VALUE) {
    id_of_handle(reinterpret_cast<intptr_t>(handle), &id);
    CloseHandle(handle);
  }
  return id;
}

std::FILE* open_judged(const std::string& path, DWORD disposition,
                       const char** refusal, std::string* failure) {
  *refusal = nullptr;
  // Other runs may open the file too: they wait for the lock, not the open.
  // Reading serves the look at what the file holds, and leaves the writes
  // appends.
  const HANDLE handle = CreateFileA(
      path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *failure = last_error_text();
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    *failure = last_error_text();
    CloseHandle(handle);
    return nullptr;
  }
  *refusal = refusal_of_open(handle, info);
  const int fd = *refusal ? -1
                          : _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                            _O_APPEND | _O_BINARY | _O_RDWR);
  if (fd < 0) {
    if (!*refusal)
      *failure = "cannot make a descriptor of the file's handle";
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "a+b");
  if (!file) {
    *failure = std::strerror(errno);
    _close(fd);
  }
  return file;
}

}  // namespace

const char* refusal_at(const std::string& path, found_file* found) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  *found = found_file{false, 0, {0, 0}};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return nullptr;
  *found = found_file{true, combined(data.nFileSizeHigh, data.nFileSizeLow),
                      {0, 0}};
  const char* refusal = refusal_of(data.dwFileAttributes);
  if (!refusal)
    found->id = id_at(path);
  return refusal;
}

std::FILE* open_for_append(const std::string& path, const char** refusal,
                           std::string* failure) {
  return open_judged(path, OPEN_ALWAYS, refusal, failure);
}

bool others_may_have_opened(std::FILE*) { return false; }

std::FILE* replace_file(const std::string& path, std::FILE* old,
                        std::string* failure) {
  std::fclose(old);
  if (!DeleteFileA(path.c_str())) {
    *failure = last_error_text();
    return nullptr;
  }
  const char* refusal = nullptr;
  std::FILE* file = open_judged(path, CREATE_NEW, &refusal, failure);
  if (refusal)
    *failure = refusal;
  return file;
}

lock_result try_lock_for_writing(std::FILE* file) {
  OVERLAPPED at = {};
  at.OffsetHigh = lock_byte_high;
  if (LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                 0, 1, 0, &at))
    return lock_taken;
  return GetLastError() == ERROR_LOCK_VIOLATION ? lock_held : lock_unsupported;
}

bool length_of(std::FILE* file, std::uint64_t* length) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle_of(file), &size))
    return false;
  *length = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

bool written_of(std::FILE* file, std::uint64_t* bytes) { return length_of(file, bytes); }

bool id_of(std::FILE* file, file_id* id) {
  return id_of_handle(native_handle_of(file), id);
}

std::int64_t native_handle_of(std::FILE* file) {
  return reinterpret_cast<intptr_t>(handle_of(file));
}
