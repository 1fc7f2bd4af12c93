#include "large_file_calls.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <prio.h>
#include <private/pprio.h>
#include <vector>

#include "errors.h"
#include "native_file.h"

namespace {

// Fixed places and sizes of the checks, where the scratch holds the pattern.
const PRInt64 below_4_gib = scratch_below_4_gib, above_4_gib = scratch_above_4_gib;
const PRInt64 written_at = 0x100060000;
const PRInt64 small_size = 12345;
const char written_bytes[] = "written by NSPR!";

std::string hex(PRInt64 value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string refused() { return "refused (" + nspr_error_name() + ")"; }

const char not_placed[] = "the position could not be put in place";

std::vector<char> file_bytes(const scratch_file& s, PRInt64 offset, std::size_t n) {
  std::vector<char> bytes(n);
  const std::int64_t got = read_at(s.handle, static_cast<std::uint64_t>(offset),
                                   bytes.data(), n);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// The file's own position under fd; -1 when it cannot be told.
PRInt64 position_of(PRFileDesc* fd) {
  return native_position_or(PR_FileDesc2NativeHandle(fd), -1);
}

// Where an offset past 4 GiB lands when it is cut to 32 bits.
PRInt64 cut_to_32_bits(PRInt64 offset) {
  return offset % static_cast<PRInt64>(four_gib);
}

// Where a seek landed, proven on the file: its own position, and the byte
// read there through NSPR against the byte the file holds.
std::string landing(const scratch_file& s, PRFileDesc* fd, PRInt64 answer,
                    PRInt64 at) {
  if (answer == -1)
    return refused();
  const PRInt64 position = position_of(fd);
  if (position != at)
    return "landed at " + hex(position) +
           (answer == at ? ", though it answered " + hex(answer) : "");
  if (answer != at)
    return "answered " + hex(answer);
  unsigned char byte = 0;
  const std::vector<char> held = file_bytes(s, at, 1);
  if (PR_Read(fd, &byte, 1) != 1 || held.size() != 1 ||
      byte != static_cast<unsigned char>(held[0]))
    return "read " + hex(byte) + " there, where the file holds " +
           (held.empty() ? "nothing" : hex(static_cast<unsigned char>(held[0])));
  return "";
}

// A map of the whole file, as a reader makes it.
std::string create_file_map(const scratch_file&, PRFileDesc* fd, PRInt64 size) {
  PRFileMap* map = PR_CreateFileMap(fd, size, PR_PROT_READONLY);
  if (!map)
    return refused();
  PR_CloseFileMap(map);
  return "";
}

// The map is made with the size 0, which asks for no check of the file's
// size against it, so that this judges PR_MemMap alone.
std::string map_page(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  PRFileMap* map = PR_CreateFileMap(fd, 0, PR_PROT_READONLY);
  if (!map)
    return "PR_CreateFileMap " + refused();
  const PRUint32 length = static_cast<PRUint32>(PR_GetMemMapAlignment());
  std::string what;
  if (void* mapped = PR_MemMap(map, at, length)) {
    const auto same = [&](PRInt64 offset) {
      const std::vector<char> held = file_bytes(s, offset, length);
      return held.size() == length && std::memcmp(mapped, held.data(), length) == 0;
    };
    if (!same(at))
      what = same(cut_to_32_bits(at)) ? "got the bytes at " + hex(cut_to_32_bits(at))
                                 : "got other bytes";
    PR_MemUnmap(mapped, length);
  } else {
    what = refused();
  }
  PR_CloseFileMap(map);
  return what;
}

// Puts the position in place without NSPR, so that a check judges one call.
bool put_position(PRFileDesc* fd, PRInt64 at) {
  return native_seek(PR_FileDesc2NativeHandle(fd), static_cast<std::uint64_t>(at));
}

std::string available64(const scratch_file&, PRFileDesc* fd, PRInt64 at) {
  if (!put_position(fd, at))
    return not_placed;
  const PRInt64 available = PR_Available64(fd);
  const PRInt64 expected = static_cast<PRInt64>(scratch_length) - at;
  if (available == -1)
    return refused();
  if (available != expected)
    return "got " + hex(available) + ", not " + hex(expected);
  const PRInt64 position = position_of(fd);
  return position == at ? "" : "left the position at " + hex(position);
}

// A seek from the current position, put in place at `from` first.
std::string seek_from(const scratch_file& s, PRFileDesc* fd, PRInt64 from,
                      PRInt64 at) {
  return put_position(fd, from) ? landing(s, fd, PR_Seek64(fd, at - from, PR_SEEK_CUR), at)
                          : not_placed;
}

std::string seek_forward(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  return seek_from(s, fd, below_4_gib, at);
}

std::string seek_back(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  return seek_from(s, fd, above_4_gib, at);
}

std::string seek_from_end(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  const PRInt64 back = at - static_cast<PRInt64>(scratch_length);
  return landing(s, fd, PR_Seek64(fd, back, PR_SEEK_END), at);
}

// Read back without NSPR, from the scratch's own handle.
std::string write_past_4_gib(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  const std::size_t n = sizeof written_bytes - 1;
  if (!put_position(fd, at))
    return not_placed;
  if (PR_Write(fd, written_bytes, static_cast<PRInt32>(n)) != static_cast<PRInt32>(n))
    return refused();
  const auto holds_them = [&](PRInt64 offset) {
    const std::vector<char> there = file_bytes(s, offset, n);
    return there.size() == n && std::memcmp(there.data(), written_bytes, n) == 0;
  };
  if (holds_them(at))
    return "";
  return holds_them(cut_to_32_bits(at)) ? "wrote them at " + hex(cut_to_32_bits(at))
                                   : "the file does not hold them";
}

std::string size_verdict(PRStatus status, PRInt64 got, PRInt64 size) {
  if (status != PR_SUCCESS)
    return refused();
  return got == size ? "" : "got " + hex(got);
}

std::string open_file_info64(const scratch_file&, PRFileDesc* fd, PRInt64 size) {
  PRFileInfo64 info = {};
  const PRStatus status = PR_GetOpenFileInfo64(fd, &info);
  return size_verdict(status, info.size, size);
}

std::string file_info64(const scratch_file& s, PRFileDesc*, PRInt64 size) {
  PRFileInfo64 info = {};
  const PRStatus status = PR_GetFileInfo64(s.path.c_str(), &info);
  return size_verdict(status, info.size, size);
}

// A 32-bit call on a file past 4 GiB must refuse, or be exact.
std::string exact_or_refused(PRInt64 got, PRInt64 size) {
  return got == -1 || got == size ? "" : "got " + hex(got);
}

std::string seek32_to_end(const scratch_file&, PRFileDesc* fd, PRInt64 size) {
  return exact_or_refused(PR_Seek(fd, 0, PR_SEEK_END), size);
}

std::string available32(const scratch_file&, PRFileDesc* fd, PRInt64 size) {
  return put_position(fd, 0) ? exact_or_refused(PR_Available(fd), size) : not_placed;
}

std::string open_file_info32(const scratch_file&, PRFileDesc* fd, PRInt64 size) {
  PRFileInfo info = {};
  const bool got = PR_GetOpenFileInfo(fd, &info) == PR_SUCCESS;
  return exact_or_refused(got ? info.size : -1, size);
}

std::string file_info32(const scratch_file& s, PRFileDesc*, PRInt64 size) {
  PRFileInfo info = {};
  const bool got = PR_GetFileInfo(s.path.c_str(), &info) == PR_SUCCESS;
  return exact_or_refused(got ? info.size : -1, size);
}

struct call_row {
  const char* call;
  const char* concerns;  // the words before the offset or size
  PRInt64 at;
  const char* after;     // and after it
  PRInt64 length;        // the scratch's, made so before the check
  PRIntn open_flags;     // of the NSPR descriptor the check is given, or
                         // no_descriptor for a call that takes a path
  std::string (*run)(const scratch_file& s, PRFileDesc* fd, PRInt64 at);
};

const PRInt64 full = static_cast<PRInt64>(scratch_length);
const PRIntn no_descriptor = -1;

// The small file's sizes come last: they cut the scratch short.
const call_row call_table[] = {
    {"PR_CreateFileMap", "of", full, " bytes", full, PR_RDONLY, create_file_map},
    {"PR_MemMap", "at", 0x100000000, "", full, PR_RDONLY, map_page},
    {"PR_MemMap", "at", 0x80000000, "", full, PR_RDONLY, map_page},
    {"PR_Available64", "at", 0x100000010, "", full, PR_RDONLY, available64},
    {"PR_Seek64", "forward across 4 GiB to", above_4_gib, "", full, PR_RDONLY, seek_forward},
    {"PR_Seek64", "back across 4 GiB to", below_4_gib, "", full, PR_RDONLY, seek_back},
    {"PR_Seek64", "from the end to", above_4_gib + 0x800, "", full, PR_RDONLY, seek_from_end},
    {"PR_Write", "at", written_at, "", full, PR_RDWR, write_past_4_gib},
    {"PR_GetOpenFileInfo64", "of", full, " bytes", full, PR_RDONLY, open_file_info64},
    {"PR_GetFileInfo64", "of", full, " bytes", full, no_descriptor, file_info64},
    {"PR_Seek", "to the end of", full, " bytes", full, PR_RDONLY, seek32_to_end},
    {"PR_Available", "of", full, " bytes", full, PR_RDONLY, available32},
    {"PR_GetOpenFileInfo", "of", full, " bytes", full, PR_RDONLY, open_file_info32},
    {"PR_GetFileInfo", "of", full, " bytes", full, no_descriptor, file_info32},
    {"PR_GetOpenFileInfo64", "of", small_size, " bytes", small_size, PR_RDONLY, open_file_info64},
    {"PR_GetFileInfo64", "of", small_size, " bytes", small_size, no_descriptor, file_info64},
};

std::string run_call_check(const scratch_file& s, const call_row& c) {
  if (!set_native_length(s.handle, static_cast<std::uint64_t>(c.length)))
    return "the scratch file could not be made " + hex(c.length) + " bytes long";
  if (c.open_flags == no_descriptor)
    return c.run(s, nullptr, c.at);
  PRFileDesc* fd = PR_Open(s.path.c_str(), c.open_flags, 0);
  if (!fd)
    return "PR_Open " + refused();
  const std::string what = c.run(s, fd, c.at);
  PR_Close(fd);
  return what;
}


// The check's name: the call, and the offset or size it concerns.
check_record call_record(const call_row& c) {
  check_record check;
  check.kind = call_check;
  check.name = std::string(c.call) + " " + c.concerns + " " + hex(c.at) + c.after;
  check.offset = c.at;
  check.result = check_not_run;
  return check;
}

// The name of NSPR's error in a failure's words, such as "refused
// (PR_BUFFER_OVERFLOW_ERROR)"; "" when it names none.
std::string nspr_error_in(const std::string& what) {
  const std::size_t start = what.find("(PR_");
  const std::size_t end = what.find(')', start);
  return start == std::string::npos || end == std::string::npos
             ? ""
             : what.substr(start + 1, end - start - 1);
}

}  // namespace

tally check_large_file_calls(const scratch_file& scratch, run_report* report) {
  tally calls;
  for (const call_row& c : call_table) {
    check_record check = call_record(c);
    // Once standard output is lost, no verdict can be read: the calls stop, so
    // that errno still says why.
    if (std::cout) {
      check.failure = run_call_check(scratch, c);
      check.result = check.failure.empty() ? check_passed : check_failed;
      check.nspr_error = nspr_error_in(check.failure);
      calls.on_nspr = calls.on_nspr || !check.failure.empty();
    }
    report_check(report, check);
  }
  return calls;
}

void skip_large_file_calls(run_report* report) {
  for (const call_row& c : call_table)
    report_check(report, call_record(c));
}
