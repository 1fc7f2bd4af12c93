#include "native_file.h"

#include <windows.h>

namespace {

HANDLE handle_from(std::int64_t handle) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

bool id_of_handle(std::int64_t handle, file_id* id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle_from(handle), &info))
    return false;
  *id = file_id{info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return true;
}

bool native_position(std::int64_t handle, std::uint64_t* position) {
  LARGE_INTEGER zero = {}, at;
  if (!SetFilePointerEx(handle_from(handle), zero, &at, FILE_CURRENT))
    return false;
  *position = static_cast<std::uint64_t>(at.QuadPart);
  return true;
}

bool native_seek(std::int64_t handle, std::uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle_from(handle), to, nullptr, FILE_BEGIN) != 0;
}

// The file pointer is put back where it was.
bool set_native_length(std::int64_t handle, std::uint64_t length) {
  const HANDLE file = handle_from(handle);
  LARGE_INTEGER zero = {}, position, end;
  end.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(file, zero, &position, FILE_CURRENT) ||
      !SetFilePointerEx(file, end, nullptr, FILE_BEGIN))
    return false;
  const bool set = SetEndOfFile(file) != 0;
  SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
  return set;
}

bool native_allocated(std::int64_t handle, std::uint64_t* bytes, bool synced) {
  FILE_STANDARD_INFO info;
  if ((synced && !FlushFileBuffers(handle_from(handle))) ||
      !GetFileInformationByHandleEx(handle_from(handle), FileStandardInfo, &info,
                                    sizeof info))
    return false;
  *bytes = static_cast<std::uint64_t>(info.AllocationSize.QuadPart);
  return true;
}

// The handle does not name its volume's root, which the free space needs.
bool native_free_space(std::int64_t, std::uint64_t*) { return false; }

// Windows tells of holes only in sparse files, which the program makes none of.
bool native_hole_before(std::int64_t, std::uint64_t) { return false; }

bool native_length(std::int64_t handle, std::uint64_t* length) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle_from(handle), &size))
    return false;
  *length = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

// A read or write at an offset moves the file pointer of a synchronous
// handle: put it back where it was.
std::int64_t read_at(std::int64_t handle, std::uint64_t offset, void* buffer,
                     std::size_t count) {
  const HANDLE file = handle_from(handle);
  LARGE_INTEGER zero = {}, position;
  if (!SetFilePointerEx(file, zero, &position, FILE_CURRENT))
    return -1;
  OVERLAPPED at = at_offset(offset);
  DWORD n = 0;
  const bool read = ReadFile(file, buffer, static_cast<DWORD>(count), &n, &at);
  SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
  // Reading at or past the end is no error: it reads nothing.
  if (!read && GetLastError() != ERROR_HANDLE_EOF)
    return -1;
  return n;
}

bool write_at(std::int64_t handle, std::uint64_t offset, const void* data,
              std::size_t count) {
  const HANDLE file = handle_from(handle);
  LARGE_INTEGER zero = {}, position;
  if (!SetFilePointerEx(file, zero, &position, FILE_CURRENT))
    return false;
  OVERLAPPED at = at_offset(offset);
  DWORD n = 0;
  const bool written =
      WriteFile(file, data, static_cast<DWORD>(count), &n, &at) && n == count;
  SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
  return written;
}

// Windows has no call that starts a range's write-out alone: each step is
// flushed as it ends, which keeps what waits for the disk to a step.
void start_write_out(std::int64_t, std::uint64_t, std::uint64_t) {}

void end_write_out(std::int64_t handle, std::uint64_t, std::uint64_t) {
  FlushFileBuffers(handle_from(handle));
}

bool sync_data(std::int64_t handle) { return FlushFileBuffers(handle_from(handle)) != 0; }
