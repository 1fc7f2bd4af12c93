#include "probes.h"

#include <algorithm>
#include <cstring>

#include <prerror.h>
#include <prio.h>
#include <private/pprio.h>

#include "probe_judgments.h"
#include "hex_text.h"
#include "line_text.h"
#include "native_file.h"
#include "nspr_error.h"
#include "os_error.h"
#include "report.h"
#include "scratch_file.h"

namespace {

enum probe_operation { seek_to, read_byte };

struct probe {
  probe_operation operation;
  PRInt64 offset;
};

// Single bytes just past 64 KiB, then just past 4 GiB where the offset needs
// more than 32 bits. Each second read relies on the first one advancing the
// position by exactly one byte.
constexpr probe probe_table[] = {
    {seek_to, 0x1000F},     {read_byte, 0x1000F},     {read_byte, 0x10010},
    {seek_to, 0x10000000F}, {read_byte, 0x10000000F}, {read_byte, 0x100000010},
};

// --quick probes a scratch file: every byte a probe reads must be laid out.
constexpr bool scratch_serves_the_probes() {
  for (const probe& p : probe_table)
    if (!scratch_holds_pattern(static_cast<std::uint64_t>(p.offset)))
      return false;
  return true;
}
static_assert(scratch_serves_the_probes(), "a probe reads outside the scratch's regions");

// What a run wrote around the probes, which a file found complete must hold
// to be the program's: 8 KiB about the probes past 64 KiB, and past 4 GiB
// (where a file is a test file's from 4 GiB on). The probed bytes themselves
// may be wrong in a damaged test file. Each range starts at the pattern's
// start, and is read at once.
struct byte_range {
  std::uint64_t from, to;
};
const std::size_t proof_chunk = 0x2000;
constexpr byte_range proving_ranges[] = {
    {probed_low - proof_chunk / 2, probed_low + proof_chunk / 2},
    {probed_high, probed_high + proof_chunk}};

bool is_probed(std::uint64_t offset) {
  for (const probe& p : probe_table)
    if (p.operation == read_byte && static_cast<std::uint64_t>(p.offset) == offset)
      return true;
  return false;
}

enum pattern_proof { holds_the_pattern, breaks_the_pattern, unreadable };

// Whether bytes read without NSPR show that the file is a test file. A read
// that fails, or falls short of what the file holds, proves nothing: the
// file is then not taken for the program's, and *why has the system's
// words. (A file cut short since it was prepared is the probes' to tell.)
pattern_proof proof_of_pattern(std::int64_t handle, std::uint64_t length, std::string* why) {
  unsigned char period[pattern_period];
  for (std::size_t i = 0; i < sizeof period; ++i)
    period[i] = pattern_byte(i);
  unsigned char chunk[proof_chunk];
  for (const byte_range& range : proving_ranges)
    for (std::uint64_t at = range.from; at < std::min(range.to, length); at += proof_chunk) {
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, length - at));
      const std::int64_t n = read_at(handle, at, chunk, wanted);
      if (n < 0) {
        *why = os_error_text(last_os_error());
        return unreadable;
      }
      std::uint64_t now = 0;
      if (static_cast<std::size_t>(n) < wanted && native_length(handle, &now) &&
          now >= at + wanted) {
        *why = "it read " + std::to_string(n) + " of " + std::to_string(wanted) + " bytes";
        return unreadable;
      }
      const std::size_t got = static_cast<std::size_t>(n);
      for (std::size_t block = 0; block < got; block += pattern_period) {
        const std::size_t size = std::min<std::size_t>(pattern_period, got - block);
        if (std::memcmp(chunk + block, period, size) == 0)
          continue;
        for (std::size_t i = block; i < block + size; ++i)
          if (chunk[i] != period[i - block] && !is_probed(at + i))
            return breaks_the_pattern;
      }
    }
  return holds_the_pattern;
}

// Positions and bytes are proven on the file's native handle, so that no
// probe takes NSPR's word for where it read.
struct probed_file {
  PRFileDesc* fd;
  std::int64_t handle;
  const std::string& path;
  const preparation& prepared;
  run_record* run;
  bool misplaced;  // a probe before left the position where the next read
                   // is not at its place
  cause_record misplaced_by;  // which probe, and where: the cause of the
                              // reads after it, which judge nothing
};

std::string offset_text(PRInt64 offset) {
  return hex_text(static_cast<std::uint64_t>(offset));
}

// Where a probe leaves the position: at `at` when that is where the next
// read must begin, else elsewhere, which the reads after it share as their
// cause until a seek puts it right.
void left_position(probed_file* f, const std::string& probe, PRInt64 left, PRInt64 at) {
  if (left == at || f->misplaced)
    return;
  f->misplaced = true;
  const std::string where = left < 0 ? "elsewhere" : "at " + offset_text(left);
  f->misplaced_by = {probe + " left the position " + where + ", so the reads after it read there",
                     ""};
}


void not_judged(check_record* check, const cause_record& why, bool said = false) {
  check->result = check_not_judged;
  check->why = why;
  check->why_said = said;
}

// When the file holds the very byte that NSPR delivered, the file is at
// fault, and is to be made again; when it holds the pattern's byte, NSPR is.
bool file_holds(const probed_file& f, PRInt64 offset, unsigned char delivered,
                check_record* check) {
  unsigned char held = 0;
  if (!read_byte_at(f.handle, static_cast<std::uint64_t>(offset), &held) ||
      held != delivered)
    return false;
  not_judged(check, {"the test file " + f.path + " itself holds " + hex_text(held, 2) +
                         " at offset " + offset_text(offset) +
                         " (read without NSPR): it is damaged; delete it and run again "
                         "to make it anew",
                     ""});
  return true;
}

// After the end of the file below the length it was prepared with: when the
// file is now shorter than that, it was cut short.
bool file_cut_short(const probed_file& f, check_record* check) {
  std::uint64_t length = 0;
  if (!native_length(f.handle, &length) || length >= f.prepared.length)
    return false;
  not_judged(check, {"the test file " + f.path + " is " + std::to_string(length) +
                         " bytes long, no longer the " + std::to_string(f.prepared.length) +
                         " it was prepared with: it was cut short; run again to complete it",
                     ""});
  return true;
}

// A read that NSPR could not make and the system cannot make either, at the
// same place, is the disk's fault or its file system's.
bool disk_fails_too(const probed_file& f, PRInt64 offset, check_record* check) {
  unsigned char held = 0;
  if (read_byte_at(f.handle, static_cast<std::uint64_t>(offset), &held))
    return false;
  not_judged(check, {"could not read " + f.path + " without NSPR either: " +
                         os_error_text(last_os_error()) +
                         "; the disk or its file system is at fault, not NSPR",
                     ""});
  return true;
}

// NSPR's words for a call that failed.
void take_nspr_error(check_record* check) {
  check->nspr_error = nspr_error_name();
  check->system_error = nspr_system_error();
}

void note_position(const probed_file& f, check_record* check) {
  check->position = native_position_or(f.handle, -1);
  check->position_known = check->position != -1;
}

// A refusal of NSPR's call that is the system's judges nothing; the probes
// it refuses so share it.
void refused_by_the_system(const probed_file& f, const char* call, check_record* check) {
  not_judged(check, {std::string(call) + " of " + f.path + " " + nspr_system_refusal(),
                     nspr_system_error()});
}

// The file's own position, told without NSPR; false where the program's own
// call fails.
bool own_position(const probed_file& f, PRInt64* at) {
  std::uint64_t position = 0;
  if (!native_position(f.handle, &position))
    return false;
  *at = static_cast<PRInt64>(position);
  return true;
}

// One of the program's own calls on the file failed: the probe judges
// nothing, and its line names the call. Where the next read begins is then
// not known.
void own_call_not_judged(probed_file* f, const char* call, PRInt64 next, check_record* check) {
  not_judged(check, own_call_failed(call, f->path));
  left_position(f, check->name, -1, next);
}

void seek_probe(probed_file* f, PRInt64 offset, check_record* check) {
  const PRInt64 answer = PR_Seek64(f->fd, offset, PR_SEEK_SET);
  if (answer == -1)
    take_nspr_error(check);
  f->misplaced = false;
  if (answer == -1 && nspr_refusal_is_the_systems()) {
    note_position(*f, check);
    left_position(f, check->name, native_position_or(f->handle, -1), offset);
    return refused_by_the_system(*f, "PR_Seek64", check);
  }
  PRInt64 at = 0;
  const bool told = own_position(*f, &at);
  if (!told && answer != -1)
    return own_call_not_judged(f, own_seek_call, offset, check);
  const PRInt64 position = answer == -1 ? answer : at;
  if (position != answer)
    report_error("PR_Seek64 answered position " + offset_text(answer) +
                            ", but the file's own position is " + offset_text(position) +
                            " (read without NSPR)");
  note_position(*f, check);
  left_position(f, check->name, told ? at : -1, offset);
  finding found;
  check->result = check_seek(answer, position, offset, &found) ? check_passed : check_failed;
  if (check->result == check_failed)
    check->findings.push_back(found);
}

// Why the file may end below a probe, said already; "" when such an end is
// NSPR's platform failing.
std::string short_because(const preparation& prepared) {
  return prepared.outcome == writing_stopped ? prepared.why : "";
}

void end_of_file(probed_file* f, PRInt64 offset, check_record* check) {
  const std::string because = short_because(f->prepared);
  if (static_cast<std::uint64_t>(offset) >= f->prepared.length && !because.empty())
    not_judged(check, {because, ""}, true);
  else if (static_cast<std::uint64_t>(offset) >= f->prepared.length || !file_cut_short(*f, check))
    check->result = check_failed;
}

void read_probe(probed_file* f, PRInt64 offset, check_record* check) {
  PRInt64 before = 0;
  if (!own_position(*f, &before))
    return own_call_not_judged(f, own_seek_call, offset + 1, check);
  const bool was_misplaced = f->misplaced;
  const cause_record misplaced_by = f->misplaced_by;
  unsigned char byte = 0;
  const PRInt32 result = PR_Read(f->fd, &byte, 1);
  // A read that delivered nothing leaves the next one where it began, not
  // at its own place.
  if (result != 1)
    left_position(f, check->name, native_position_or(f->handle, before), offset + 1);
  if (result == -1)
    take_nspr_error(check);
  if (result == -1 && nspr_refusal_is_the_systems()) {
    note_position(*f, check);
    return refused_by_the_system(*f, "PR_Read", check);
  }
  if (result == -1 && disk_fails_too(*f, offset, check))
    return;
  note_position(*f, check);
  finding found;
  check->result = check_passed;
  if (!check_read(result, offset, &found)) {
    check->findings.push_back(found);
    if (result == 0)
      end_of_file(f, offset, check);
    else
      check->result = check_failed;
  } else {
    PRInt64 after = 0;
    if (!own_position(*f, &after))
      return own_call_not_judged(f, own_seek_call, offset + 1, check);
    const bool advanced = check_advance(after, before + 1, offset, &found);
    if (!advanced) {
      check->findings.push_back(found);
      left_position(f, check->name, native_position_or(f->handle, -1), offset + 1);
    }
    if (!check_byte(byte, offset, &found)) {
      check->findings.push_back(found);
      if (!advanced || !file_holds(*f, offset, byte, check))
        check->result = check_failed;
    } else if (!advanced) {
      check->result = check_failed;
    }
  }
  // What a read at another place found says nothing of reading at this one,
  // and shows no value of this one's; a cause of the file's own (it ends
  // below the probe) stands wherever it read.
  if (was_misplaced && check->result != check_not_judged) {
    check->findings.clear();
    not_judged(check, misplaced_by);
  }
}

// Runs the probe, and reports it as a check of its own.
void run_probe(probed_file* f, const probe& p) {
  check_record check;
  check.offset = p.offset;
  check.name = (p.operation == seek_to ? "PR_Seek64 to " : "PR_Read of the byte at ") +
               offset_text(p.offset);
  if (p.operation == seek_to)
    seek_probe(f, p.offset, &check);
  else
    read_probe(f, p.offset, &check);
  report_check(f->run, check);
}

// A refusal of the file by NSPR: one that says it is too large is the
// verdict itself, and any other judges nothing.
probes_outcome refused(run_record* run) {
  const std::string line = nspr_open_failure(run->file);
  if (PR_GetError() != PR_FILE_TOO_BIG_ERROR) {
    report_not_judged(run, line);
    return not_probed;
  }
  report_error(line);
  check_record check;
  check.kind = open_check;
  check.name = "PR_Open of " + run->file;
  check.offset = static_cast<std::int64_t>(run->prepared.length);
  check.result = check_failed;
  check.failure = "refused";
  take_nspr_error(&check);
  report_check(run, check);
  return refused_as_too_large;
}

}  // namespace

probes_outcome run_probes(run_record* run) {
  const preparation& prepared = run->prepared;
  // Read-only: the mode matters only to a file that PR_Open would create, and
  // it creates none here. NSPR initialises itself on this first call.
  PRFileDesc* fd = PR_Open(run->file.c_str(), PR_RDONLY, 0777);
  if (!fd)
    return refused(run);
  probed_file file{fd, PR_FileDesc2NativeHandle(fd), run->file, prepared, run, false, {}};
  // Anyone who may write the directory could have put another file at the
  // name since it was prepared.
  file_id opened;
  std::string refusal;
  if (!id_of_handle(file.handle, &opened))
    refusal = std::string("could not tell whether it is the file prepared: the program's own ") +
              own_identity_call + " failed: " + os_error_text(last_os_error());
  else if (!(opened == prepared.id))
    refusal = "it was replaced after it was prepared";
  else if (prepared.how == found_complete) {
    std::string why;
    const pattern_proof proof = proof_of_pattern(file.handle, prepared.length, &why);
    if (proof == unreadable)
      refusal = "it could not be read to tell whether it is a test file (the program's own " +
                std::string(own_read_call) + " failed: " + why +
                "); check the disk, or give another directory";
    else if (proof == breaks_the_pattern)
      refusal = "it is as long as a test file but does not hold a test file's pattern, "
                "so it is not one; give another directory, or move it away";
  }
  if (!refusal.empty()) {
    PR_Close(fd);
    report_not_judged(run, will_not_use(run->file, refusal));
    return not_probed;
  }
  for (const probe& p : probe_table)
    run_probe(&file, p);
  PR_Close(fd);
  return probed;
}
