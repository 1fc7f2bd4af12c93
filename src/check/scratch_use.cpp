/*
 * Clears away what earlier runs left, makes a scratch file of full length with its layout written,
 * and turns each failure into one sentence. open_scratch hands that sentence back in *why instead
 * of printing it; report_no_scratch prints it later, choosing the form by whether the record
 * already has a failed check. A false return leaves the caller nothing to close, so close_scratch
 * is the caller's to call only after true.
 */
#include "scratch_use.h"

#include "file_system.h"
#include "os_error.h"
#include "report.h"

namespace {

// Both the limit known beforehand and the one met while setting the length end here, as a failed
// open check whose offset is the length that could not be had.
void report_size_limit(const std::string& dir, const std::string& error,
                       run_record* run) {
  check_record check;
  check.kind = open_check;
  check.name = "a file of " + std::to_string(scratch_length) + " bytes in " + dir;
  check.offset = static_cast<std::int64_t>(scratch_length);
  check.result = check_failed;
  check.failure = "a limit on file size: " + error;
  check.system_error = error;
  report_check(run, check);
}

std::string limit_reason(const std::string& dir, const std::string& words) {
  return "a limit on file size keeps a scratch file in " + dir + " below " +
         std::to_string(scratch_length) + " bytes: " + words;
}

}  // namespace

bool open_scratch(const std::string& dir, scratch_file* scratch, std::string* why,
                  run_record* run) {
  std::vector<std::string> foreign;
  for (const left_scratch& left : remove_left_scratch(dir, &foreign))
    report_note("Removed " + left.path + ", a scratch directory left by " +
                         (left.killed ? "a run that was killed" : "an earlier run"));
  for (const std::string& path : foreign)
    report_note("Left " + path + " as it is: it has a scratch directory's name, " +
                         "but holds what no run leaves there");
  // A file system whose largest file is shorter is a limit on file size,
  // whether or not it keeps holes; nothing is made.
  const std::uint64_t largest = largest_file(run->file_system);
  // Zero skips this test, and a largest file of exactly scratch_length bytes passes it.
  if (largest != 0 && largest < scratch_length) {
    const std::string words = largest_file_words(run->file_system);
    report_size_limit(dir, words, run);
    *why = limit_reason(dir, words);
    return false;
  }
  const scratch_outcome made = create_scratch(dir, scratch_length, scratch, why);
  // With scratch_not_made there is nothing to remove. The other failures come with *scratch filled
  // in, so it is removed once here, before the returns below; its path stays readable for their
  // messages.
  if (made != scratch_made && made != scratch_not_made)
    close_scratch(scratch);
  if (made == scratch_too_long) {
    // Goes before *why is rewritten, so that the check carries the bare error text and not the
    // whole sentence.
    report_size_limit(dir, *why, run);
    *why = limit_reason(dir, *why);
    return false;
  }
  if (made == scratch_no_holes) {
    *why = "will not make a scratch file in " + dir + ": its file system (" +
           run->file_system + ") keeps no holes, so it would take all of its " +
           std::to_string(scratch_length) + " bytes; a run without --quick writes the " +
           "test file once";
    return false;
  }
  if (made == scratch_not_made) {
    *why = "could not create a scratch file in " + dir + ": " + *why;
    return false;
  }
  if (made == scratch_unusable) {
    *why = "could not make the scratch file " + scratch->path + " " +
           std::to_string(scratch_length) + " bytes long: " + *why;
    return false;
  }
  if (lay_out_scratch(scratch->handle))
    return true;
  *why = "could not write the scratch file " + scratch->path + ": " +
         os_error_text(last_os_error());
  // Follows the building of *why, since removing the file makes system calls that can replace the
  // last error.
  close_scratch(scratch);
  return false;
}

void report_no_scratch(run_record* run, const std::string& why) {
  if (checks_with(*run, check_failed) > 0)
    report_error(why);
  else
    report_not_judged(run, why);
}

void close_scratch(scratch_file* scratch) {
  std::string why;
  if (!remove_scratch(scratch, &why))
    report_error(why);
}
