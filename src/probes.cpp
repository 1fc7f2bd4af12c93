#include "probes.h"

#include <prerror.h>
#include <prio.h>
#include <private/pprio.h>

#include "byte_check.h"
#include "errors.h"
#include "hex_text.h"
#include "native_file.h"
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

// What a probe found: a pass, a failure that is the file's (damaged, or cut
// short since it was prepared), or one that is NSPR's.
enum probe_result { probe_passed, file_at_fault, probe_failed };

// Positions and bytes are proven on the file's native handle, so that no
// probe takes NSPR's word for where it read.
struct probed_file {
  PRFileDesc* fd;
  std::int64_t handle;
  const probe_target& target;
  run_report* report;
  bool cut_short;  // and said so
};

std::string offset_text(PRInt64 offset) {
  return hex_text(static_cast<std::uint64_t>(offset));
}

// When the file holds the very byte that NSPR delivered, the file is at
// fault, and is to be made again; when it holds the pattern's byte, NSPR is.
bool report_if_damaged(const probed_file& f, PRInt64 offset, unsigned char delivered) {
  unsigned char held = 0;
  if (!read_byte_at(f.handle, static_cast<std::uint64_t>(offset), &held) ||
      held != delivered)
    return false;
  print_error("the test file " + f.target.path + " itself holds " +
              hex_text(held, 2) + " at offset " + offset_text(offset) +
              " (read without NSPR): it is damaged; delete it and run again "
              "to make it anew");
  return true;
}

// After the end of the file below the length it was prepared with: when the
// file is now shorter than that, says so.
bool report_if_cut_short(const probed_file& f) {
  std::uint64_t length = 0;
  if (!native_length(f.handle, &length) || length >= f.target.length)
    return false;
  print_error("the test file " + f.target.path + " is " + std::to_string(length) +
              " bytes long, no longer the " + std::to_string(f.target.length) +
              " it was prepared with: it was cut short; run again to complete "
              "it");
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

probe_result seek_probe(probed_file* f, PRInt64 offset, check_record* check) {
  const PRInt64 answer = PR_Seek64(f->fd, offset, PR_SEEK_SET);
  if (answer == -1)
    take_nspr_error(check);
  const PRInt64 position = answer == -1 ? answer : native_position_or(f->handle, answer);
  if (position != answer)
    print_error("PR_Seek64 answered position " + offset_text(answer) +
                ", but the file's own position is " + offset_text(position) +
                " (read without NSPR)");
  note_position(*f, check);
  finding found;
  if (check_seek(answer, position, offset, &found))
    return probe_passed;
  report_finding(f->report, check, found);
  return probe_failed;
}

probe_result end_of_file(probed_file* f, PRInt64 offset) {
  if (static_cast<std::uint64_t>(offset) >= f->target.length)
    return f->target.short_is_a_finding ? probe_failed : file_at_fault;
  if (!f->cut_short)
    f->cut_short = report_if_cut_short(*f);
  return f->cut_short ? file_at_fault : probe_failed;
}

probe_result read_probe(probed_file* f, PRInt64 offset, check_record* check) {
  const PRInt64 before = native_position_or(f->handle, offset);
  unsigned char byte = 0;
  const PRInt32 result = PR_Read(f->fd, &byte, 1);
  if (result == -1)
    take_nspr_error(check);
  note_position(*f, check);
  finding found;
  if (!check_read(result, offset, &found)) {
    report_finding(f->report, check, found);
    return result == 0 ? end_of_file(f, offset) : probe_failed;
  }
  const bool advanced = check_advance(native_position_or(f->handle, before + 1),
                                      before + 1, offset, &found);
  if (!advanced)
    report_finding(f->report, check, found);
  if (check_byte(byte, offset, &found))
    return advanced ? probe_passed : probe_failed;
  report_finding(f->report, check, found);
  return advanced && report_if_damaged(*f, offset, byte) ? file_at_fault : probe_failed;
}

// Runs the probe, and reports it as a check of its own.
probe_result run_probe(probed_file* f, const probe& p) {
  check_record check;
  check.offset = p.offset;
  check.name = (p.operation == seek_to ? "PR_Seek64 to " : "PR_Read of the byte at ") +
               offset_text(p.offset);
  const probe_result r = p.operation == seek_to ? seek_probe(f, p.offset, &check)
                                                : read_probe(f, p.offset, &check);
  check.result = r == probe_passed ? check_passed : check_failed;
  report_check(f->report, check);
  return r;
}

void add(probe_result r, tally* t) {
  t->on_nspr = t->on_nspr || r == probe_failed;
  t->unjudged = t->unjudged || r == file_at_fault;
}

// A refusal of the file by NSPR: one that says it is too large is the
// verdict itself, and any other judges nothing.
probes_outcome refused(const probe_target& target, run_report* report, tally* probes) {
  const std::string line = nspr_open_failure(target.path);
  if (PR_GetError() != PR_FILE_TOO_BIG_ERROR) {
    report_not_judged(report, line);
    return not_probed;
  }
  print_error(line);
  check_record check;
  check.kind = open_check;
  check.name = "PR_Open of " + target.path;
  check.offset = static_cast<std::int64_t>(target.length);
  check.result = check_failed;
  check.failure = "refused";
  take_nspr_error(&check);
  report_check(report, check);
  add(probe_failed, probes);
  return refused_as_too_large;
}

}  // namespace

probes_outcome run_probes(const probe_target& target, run_report* report, tally* probes) {
  // Read-only: the mode matters only to a file that PR_Open would create, and
  // it creates none here. NSPR initialises itself on this first call.
  PRFileDesc* fd = PR_Open(target.path.c_str(), PR_RDONLY, 0777);
  if (!fd)
    return refused(target, report, probes);
  probed_file file{fd, PR_FileDesc2NativeHandle(fd), target, report, false};
  // Anyone who may write the directory could have put another file at the
  // name since it was prepared.
  if (!handle_is_file(file.handle, target.id)) {
    PR_Close(fd);
    report_not_judged(report, "will not use " + target.path +
                                  ": it was replaced after it was prepared");
    return not_probed;
  }
  for (const probe& p : probe_table)
    add(run_probe(&file, p), probes);
  PR_Close(fd);
  return probed;
}
