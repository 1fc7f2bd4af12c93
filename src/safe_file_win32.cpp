/*
 * Judges a path by its attributes without opening it, and judges the file again once it is open,
 * since the name may stand for something else by then. open_for_append() gives a descriptor only
 * for a disk file with one link that passes the same attribute test.
 */
#include "safe_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// The user's temporary directory is private on Windows, so ownership is not
// judged; links (reparse points) and anything but a plain file still are.

namespace {

const char reparse_point[] = "it is a symbolic link";

const char* refusal_of(DWORD attributes) {
  // Tested first, as a link to a directory carries both attributes.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return reparse_point;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
    return "it is not a regular file";
  return nullptr;
}

std::uint64_t combined(DWORD high, DWORD low) {
  // Widened before the shift: high 1 and low 0x10 give 0x100000010.
  return (std::uint64_t{high} << 32) | low;
}

}  // namespace

const char* refusal_at(const std::string& path, std::uint64_t* length) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  *length = 0;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return nullptr;
  *length = combined(data.nFileSizeHigh, data.nFileSizeLow);
  return refusal_of(data.dwFileAttributes);
}

int open_for_append(const std::string& path, std::uint64_t* length,
                    const char** refusal) {
  *refusal = nullptr;
  // The reparse flag opens a link itself, not its target, so that refusal_of() can see it below.
  const HANDLE file =
      CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return -1;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) {
    CloseHandle(file);
    return -1;
  }
  *refusal = refusal_of(info.dwFileAttributes);
  if (!*refusal && GetFileType(file) != FILE_TYPE_DISK)
    *refusal = "it is not a regular file";
  if (!*refusal && info.nNumberOfLinks != 1)
    *refusal = "it has other hard links";
  const int fd = *refusal ? -1
                          : _open_osfhandle(reinterpret_cast<intptr_t>(file),
                                            _O_APPEND | _O_BINARY | _O_WRONLY);
  // Once made, a descriptor owns the handle, so CloseHandle() is only for when there is none.
  if (fd < 0) {
    CloseHandle(file);
    return -1;
  }
  *length = combined(info.nFileSizeHigh, info.nFileSizeLow);
  return fd;
}
