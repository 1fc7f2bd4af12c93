#include "large_file_calls.h"

#include <cstring>
#include <prerror.h>
#include <prio.h>
#include <private/pprio.h>
#include <vector>

#include "nspr_error.h"
#include "hex_text.h"
#include "mapped_memory.h"
#include "native_file.h"
#include "os_error.h"
#include "report.h"
#include "scratch_file.h"

namespace {

// The checks' places, each in a region of the laid-out scratch: the seeks
// from elsewhere than the start cover more than 4 GiB, so that a distance
// cut to 32 bits shows, and one from the end lands past 4 GiB, so that a
// landing cut to 32 bits shows.
const PRInt64 low = static_cast<PRInt64>(probed_low);
const PRInt64 high = static_cast<PRInt64>(probed_high);
const PRInt64 above_4_gib = static_cast<PRInt64>(scratch_above_4_gib);
const PRInt64 written_at = static_cast<PRInt64>(scratch_written_at);
const PRInt64 small_size = 12345;
const char written_bytes[] = "written by NSPR!";

// How a call went: passed; failed on NSPR, with what happened; or not
// judged, with why (a write the disk had no room for, a system's refusal,
// one of the program's own calls that failed).
struct call_outcome {
  check_result result;
  std::string what;        // a failure's words
  cause_record why;        // why it was not judged
  std::string nspr_error;  // NSPR's name for its error, where it gave one
};

call_outcome passed() { return {check_passed, "", {}, ""}; }
call_outcome failed(const std::string& what) { return {check_failed, what, {}, ""}; }
call_outcome unjudged(const cause_record& why) { return {check_not_judged, "", why, ""}; }

// NSPR's refusal of the call, by the rule of blame: NSPR's own, or the
// system's, which judges nothing.
call_outcome refused(const std::string& call = "") {
  const std::string name = nspr_error_name();
  if (!nspr_refusal_is_the_systems())
    return {check_failed, call + "refused (" + name + ")", {}, name};
  return {check_not_judged, "", {call + nspr_system_refusal(), nspr_system_error()}, name};
}

call_outcome not_placed(const scratch_file& s) {
  return unjudged(own_call_failed(own_seek_call, s.path));
}

// A failure where what happened is told, else a pass.
call_outcome failed_if(const std::string& what) {
  return what.empty() ? passed() : failed(what);
}

std::vector<char> file_bytes(const scratch_file& s, PRInt64 offset, std::size_t n) {
  std::vector<char> bytes(n);
  const std::int64_t got = read_at(s.handle, static_cast<std::uint64_t>(offset),
                                   bytes.data(), n);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// The file's own n bytes at offset, read without NSPR to prove a call
// right or wrong; false when they cannot all be read.
bool proof_bytes(const scratch_file& s, PRInt64 offset, std::size_t n, std::vector<char>* bytes) {
  *bytes = file_bytes(s, offset, n);
  return bytes->size() == n;
}

// A check whose proof cannot be read judges nothing.
call_outcome unproven(const scratch_file& s) {
  return unjudged(own_call_failed(own_read_call, s.path));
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
call_outcome landing(const scratch_file& s, PRFileDesc* fd, PRInt64 answer,
                     PRInt64 at) {
  if (answer == -1)
    return refused();
  const PRInt64 position = position_of(fd);
  if (position == -1)
    return unjudged(own_call_failed(own_seek_call, s.path));
  if (position != at)
    return failed("landed at " + hex_text(position) +
                  (answer == at ? ", though it answered " + hex_text(answer) : ""));
  if (answer != at)
    return failed("answered " + hex_text(answer));
  std::vector<char> held;
  if (!proof_bytes(s, at, 1, &held))
    return unproven(s);
  unsigned char byte = 0;
  const PRInt32 got = PR_Read(fd, &byte, 1);
  if (got < 0)
    return refused("PR_Read there ");
  if (got == 0)
    return failed("read nothing there, where the file holds " +
                  hex_text(static_cast<unsigned char>(held[0])));
  if (byte != static_cast<unsigned char>(held[0]))
    return failed("read " + hex_text(byte) + " there, where the file holds " +
                  hex_text(static_cast<unsigned char>(held[0])));
  return passed();
}

// A page of the map at `at`, held against the file's own bytes there: a
// pass when they are the same, else what it held.
call_outcome mapped_page(const scratch_file& s, PRFileMap* map, PRInt64 at) {
  const PRUint32 length = static_cast<PRUint32>(PR_GetMemMapAlignment());
  std::vector<char> held;
  if (!proof_bytes(s, at, length, &held))
    return unproven(s);
  void* mapped = PR_MemMap(map, at, length);
  if (!mapped)
    return refused();
  // Where else the bytes came from is told where that can be read.
  const auto same = [&](PRInt64 offset) {
    const std::vector<char> there = file_bytes(s, offset, length);
    return there.size() == length && std::memcmp(mapped, there.data(), length) == 0;
  };
  const std::string what = std::memcmp(mapped, held.data(), length) == 0 ? ""
                           : same(cut_to_32_bits(at)) ? "got the bytes at " + hex_text(cut_to_32_bits(at))
                           : same(at + length)        ? "got the bytes at " + hex_text(at + length)
                                                      : "got other bytes";
  PR_MemUnmap(mapped, length);
  return failed_if(what);
}

// A map of the whole file, as a reader makes it, judged by what a page past
// 4 GiB mapped through it holds.
call_outcome create_file_map(const scratch_file& s, PRFileDesc* fd, PRInt64 size) {
  PRFileMap* map = PR_CreateFileMap(fd, size, PR_PROT_READONLY);
  if (!map)
    return refused();
  call_outcome page = mapped_page(s, map, high);
  PR_CloseFileMap(map);
  if (page.result == check_failed)
    page.what = "the page at " + hex_text(high) + " mapped through it " + page.what;
  return page;
}

// The map is made with the size 0, which asks for no check of the file's
// size against it, so that this judges PR_MemMap alone.
call_outcome map_page(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  PRFileMap* map = PR_CreateFileMap(fd, 0, PR_PROT_READONLY);
  if (!map)
    return refused("PR_CreateFileMap ");
  const call_outcome page = mapped_page(s, map, at);
  PR_CloseFileMap(map);
  return page;
}

// Puts the position in place without NSPR, so that a check judges one call.
bool put_position(PRFileDesc* fd, PRInt64 at) {
  return native_seek(PR_FileDesc2NativeHandle(fd), static_cast<std::uint64_t>(at));
}

call_outcome available64(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  if (!put_position(fd, at))
    return not_placed(s);
  const PRInt64 available = PR_Available64(fd);
  const PRInt64 expected = static_cast<PRInt64>(scratch_length) - at;
  if (available == -1)
    return refused();
  if (available != expected)
    return failed("got " + hex_text(available) + ", not " + hex_text(expected));
  const PRInt64 position = position_of(fd);
  if (position == -1)
    return unjudged(own_call_failed(own_seek_call, s.path));
  return failed_if(position == at ? "" : "left the position at " + hex_text(position));
}

// A seek from the current position, put in place at `from` first.
call_outcome seek_from(const scratch_file& s, PRFileDesc* fd, PRInt64 from,
                       PRInt64 at) {
  return put_position(fd, from) ? landing(s, fd, PR_Seek64(fd, at - from, PR_SEEK_CUR), at)
                                : not_placed(s);
}

call_outcome seek_forward(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  return seek_from(s, fd, low, at);
}

call_outcome seek_back(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  return seek_from(s, fd, above_4_gib, at);
}

call_outcome seek_from_end(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  const PRInt64 back = at - static_cast<PRInt64>(scratch_length);
  return landing(s, fd, PR_Seek64(fd, back, PR_SEEK_END), at);
}

// Read back without NSPR, from the scratch's own handle: the bytes must be
// at their place, and the place 4 GiB lower must be as it was. The place is
// laid out, so the write needs no new room; a file system that wants some
// all the same (copy on write) leaves the call unjudged.
call_outcome write_past_4_gib(const scratch_file& s, PRFileDesc* fd, PRInt64 at) {
  const std::size_t n = sizeof written_bytes - 1;
  const PRInt64 lower = cut_to_32_bits(at);
  std::vector<char> lower_before, lower_after, there;
  if (!proof_bytes(s, lower, n, &lower_before))
    return unproven(s);
  if (!put_position(fd, at))
    return not_placed(s);
  if (PR_Write(fd, written_bytes, static_cast<PRInt32>(n)) != static_cast<PRInt32>(n))
    return PR_GetError() == PR_NO_DEVICE_SPACE_ERROR
               ? unjudged({"no room to write (PR_NO_DEVICE_SPACE_ERROR)", ""})
               : refused();
  if (!proof_bytes(s, at, n, &there) || !proof_bytes(s, lower, n, &lower_after))
    return unproven(s);
  const auto holds_them = [&](const std::vector<char>& bytes) {
    return std::memcmp(bytes.data(), written_bytes, n) == 0;
  };
  if (holds_them(there))
    return failed_if(lower_after == lower_before ? "" : "wrote them at " + hex_text(lower) + " too");
  return failed(holds_them(lower_after) ? "wrote them at " + hex_text(lower)
                                        : "the file does not hold them");
}

// The bytes written through the page at 4 GiB, read back without NSPR:
// they must be there, and not at the place 4 GiB lower, where a map at an
// offset cut to 32 bits puts them.
call_outcome written_through(const scratch_file& s, PRFileDesc* fd, PRFileMap* map) {
  const std::size_t n = sizeof written_bytes - 1;
  const PRUint32 page = static_cast<PRUint32>(PR_GetMemMapAlignment());
  void* mapped = PR_MemMap(map, high, page);
  if (!mapped)
    return refused();
  const bool written = write_mapped(mapped, written_bytes, n);
  const bool synced = written && PR_SyncMemMap(fd, mapped, page) == PR_SUCCESS;
  call_outcome refusal = written && !synced ? refused("PR_SyncMemMap ") : passed();
  PR_MemUnmap(mapped, page);
  if (!written)
    return unjudged({"the page mapped at " + hex_text(high) +
                         " could not be written: the system could not back it (SIGBUS)",
                     ""});
  if (!synced)
    return refusal;
  const PRInt64 lower = cut_to_32_bits(high);
  std::vector<char> there, below;
  if (!proof_bytes(s, high, n, &there) || !proof_bytes(s, lower, n, &below))
    return unproven(s);
  const auto holds_them = [&](const std::vector<char>& bytes) {
    return std::memcmp(bytes.data(), written_bytes, n) == 0;
  };
  if (holds_them(there))
    return failed_if(holds_them(below) ? "wrote them at " + hex_text(lower) + " too" : "");
  return failed(holds_them(below) ? "wrote them at " + hex_text(lower)
                                  : "the file does not hold them");
}

// A read-write map of the whole size on a short file, which must grow the
// file to it, and bytes written through its page at 4 GiB, which must land
// there. The page is touched only where the file holds it: one past its
// end would end the run.
call_outcome write_through_map(const scratch_file& s, PRFileDesc* fd, PRInt64 size) {
  PRFileMap* map = PR_CreateFileMap(fd, size, PR_PROT_READWRITE);
  if (!map)
    return refused();
  std::uint64_t length = 0;
  const std::uint64_t needed =
      static_cast<std::uint64_t>(high) + static_cast<std::uint64_t>(PR_GetMemMapAlignment());
  const call_outcome outcome =
      !native_length(s.handle, &length) ? unjudged(own_call_failed(own_identity_call, s.path))
      : length < needed                 ? failed("the file grew only to " + hex_text(length))
                                        : written_through(s, fd, map);
  PR_CloseFileMap(map);
  return outcome;
}

call_outcome size_verdict(PRStatus status, PRInt64 got, PRInt64 size) {
  if (status != PR_SUCCESS)
    return refused();
  return failed_if(got == size ? "" : "got " + hex_text(got));
}

call_outcome open_file_info64(const scratch_file&, PRFileDesc* fd, PRInt64 size) {
  PRFileInfo64 info = {};
  const PRStatus status = PR_GetOpenFileInfo64(fd, &info);
  return size_verdict(status, info.size, size);
}

call_outcome file_info64(const scratch_file& s, PRFileDesc*, PRInt64 size) {
  PRFileInfo64 info = {};
  const PRStatus status = PR_GetFileInfo64(s.path.c_str(), &info);
  return size_verdict(status, info.size, size);
}

// A 32-bit call on a file past 4 GiB must be exact, or refuse for its size;
// a refusal of the system's judges nothing.
call_outcome exact_or_refused(PRInt64 got, PRInt64 size) {
  if (got == -1 && nspr_refusal_is_the_systems())
    return refused();
  return failed_if(got == -1 || got == size ? "" : "got " + hex_text(got));
}

call_outcome seek32_to_end(const scratch_file&, PRFileDesc* fd, PRInt64 size) {
  return exact_or_refused(PR_Seek(fd, 0, PR_SEEK_END), size);
}

call_outcome available32(const scratch_file& s, PRFileDesc* fd, PRInt64 size) {
  return put_position(fd, 0) ? exact_or_refused(PR_Available(fd), size) : not_placed(s);
}

call_outcome open_file_info32(const scratch_file&, PRFileDesc* fd, PRInt64 size) {
  PRFileInfo info = {};
  const bool got = PR_GetOpenFileInfo(fd, &info) == PR_SUCCESS;
  return exact_or_refused(got ? info.size : -1, size);
}

call_outcome file_info32(const scratch_file& s, PRFileDesc*, PRInt64 size) {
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
  call_outcome (*run)(const scratch_file& s, PRFileDesc* fd, PRInt64 at);
};

const PRInt64 full = static_cast<PRInt64>(scratch_length);
const PRIntn no_descriptor = -1;

// The small file's sizes come last: they cut the scratch short. (So does
// the read-write map, which grows the short file again, with holes.)
const call_row call_table[] = {
    {"PR_CreateFileMap", "of", full, " bytes", full, PR_RDONLY, create_file_map},
    {"PR_MemMap", "at", high, "", full, PR_RDONLY, map_page},
    {"PR_MemMap", "at", 0x80000000, "", full, PR_RDONLY, map_page},
    {"PR_Available64", "at", 0x10, "", full, PR_RDONLY, available64},
    {"PR_Available64", "at", high + 0x10, "", full, PR_RDONLY, available64},
    {"PR_Seek64", "forward across 4 GiB to", above_4_gib, "", full, PR_RDONLY, seek_forward},
    {"PR_Seek64", "back across 4 GiB to", low + 0x800, "", full, PR_RDONLY, seek_back},
    {"PR_Seek64", "from the end to", low + 0x1000, "", full, PR_RDONLY, seek_from_end},
    {"PR_Seek64", "from the end to", above_4_gib + 0x1000, "", full, PR_RDONLY, seek_from_end},
    {"PR_Write", "at", written_at, "", full, PR_RDWR, write_past_4_gib},
    {"PR_GetOpenFileInfo64", "of", full, " bytes", full, PR_RDONLY, open_file_info64},
    {"PR_GetFileInfo64", "of", full, " bytes", full, no_descriptor, file_info64},
    {"PR_Seek", "to the end of", full, " bytes", full, PR_RDONLY, seek32_to_end},
    {"PR_Available", "of", full, " bytes", full, PR_RDONLY, available32},
    {"PR_GetOpenFileInfo", "of", full, " bytes", full, PR_RDONLY, open_file_info32},
    {"PR_GetFileInfo", "of", full, " bytes", full, no_descriptor, file_info32},
    {"PR_GetOpenFileInfo64", "of", small_size, " bytes", small_size, PR_RDONLY, open_file_info64},
    {"PR_GetFileInfo64", "of", small_size, " bytes", small_size, no_descriptor, file_info64},
    {"PR_CreateFileMap", "read-write of", full, " bytes on a short file, written at 0x100000000",
     small_size, PR_RDWR, write_through_map},
};

// A call that answers as if it succeeded, though the system refused it a
// call on its way (its seek back, say), fails for the system's cause, not
// NSPR's: the system's code is there to tell, where it was cleared before.
call_outcome with_refusal_met(const call_row& c, call_outcome outcome) {
  const int met = last_os_error();
  if (outcome.result == check_failed && met && os_error_is_the_systems(met))
    return unjudged({std::string(c.call) + " met a refusal of the system's on its way",
                     os_error_text(met)});
  return outcome;
}

call_outcome run_call_check(const scratch_file& s, const call_row& c) {
  if (!set_native_length(s.handle, static_cast<std::uint64_t>(c.length)))
    return unjudged({"the scratch file could not be made " + hex_text(c.length) + " bytes long",
                     os_error_text(last_os_error())});
  clear_os_error();
  if (c.open_flags == no_descriptor)
    return with_refusal_met(c, c.run(s, nullptr, c.at));
  PRFileDesc* fd = PR_Open(s.path.c_str(), c.open_flags, 0);
  if (!fd)
    return refused("PR_Open ");
  // Anyone who could write the scratch's directory (the user, root) could
  // have put another file at its name: every open is proven to be the file.
  file_id made, opened;
  const bool told = id_of_handle(s.handle, &made) &&
                    id_of_handle(PR_FileDesc2NativeHandle(fd), &opened);
  call_outcome outcome;
  if (!told) {
    outcome = unjudged({std::string("could not tell whether PR_Open opened the scratch file: "
                                    "the program's own ") + own_identity_call + " failed",
                        os_error_text(last_os_error())});
  } else if (!(opened == made)) {
    outcome = unjudged({"PR_Open opened another file", ""});
  } else {
    clear_os_error();
    outcome = with_refusal_met(c, c.run(s, fd, c.at));
  }
  PR_Close(fd);
  return outcome;
}

// The check's name: the call, and the offset or size it concerns.
check_record call_record(const call_row& c) {
  check_record check;
  check.kind = call_check;
  check.name = std::string(c.call) + " " + c.concerns + " " + hex_text(c.at) + c.after;
  check.offset = c.at;
  return check;
}

}  // namespace

void check_large_file_calls(const scratch_file& scratch, const std::string& heading,
                            run_record* run) {
  for (const call_row& c : call_table) {
    check_record check = call_record(c);
    if (&c == call_table)
      check.heading = heading;
    const call_outcome outcome = run_call_check(scratch, c);
    check.result = outcome.result;
    check.failure = outcome.what;
    check.why = outcome.why;
    check.nspr_error = outcome.nspr_error;
    report_check(run, check);
  }
}

void skip_large_file_calls(const std::string& why, run_record* run) {
  for (const call_row& c : call_table) {
    check_record check = call_record(c);
    check.why = {why, ""};
    check.why_said = true;
    report_check(run, check);
  }
}
