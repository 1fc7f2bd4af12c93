#include "verdict_table.h"

#include <gtest/gtest.h>
#include <vector>

#include "run_program.h"

namespace {

// The kinds of NSPR that do the same with their other large-file calls, as
// measured here, in the order of the columns of call_rows. A build's row of
// targets.txt names its column (verdicts), which reaches the runner as
// --calls; the release archives' runs in Debian roots (tests/roots_test.sh)
// take theirs from the same rows. Runs under the real kernels of
// kernels.txt (tests/kernel_test.sh) take theirs from its rows; under a
// 32-bit ARM kernel they are held to debian_32bit and
// no_large_files_armhf: there, unlike under qemu-user, an NSPR without large
// files cannot open a 5 GiB file. A 32-bit NSPR without large files makes a
// 64-bit size out of a 32-bit one and whatever lies beside it, which differs
// from i386 to armhf.
const char* const columns[] = {
    "debian_64bit",          // Debian's NSPR on a 64-bit architecture
    "no_large_files_64bit",  // 64-bit, built without large files
    "debian_32bit",          // Debian's NSPR on a 32-bit architecture
    "no_large_files_i386",   // i386, built without large files
    "windows",               // built from NSPR's sources for Windows
    "musl_large_files",      // musl, with the large-file change
    "no_large_files_armhf",  // armhf without large files, under a 32-bit ARM kernel
    "debian_32bit_time64",   // Debian 13's 32-bit ARM NSPR, with 64-bit time_t
};

const char not_opened[] = "PR_Open refused (PR_FILE_TOO_BIG_ERROR)";
const char cut[] = "got 0x40000000";
const char overflow[] = "refused (PR_BUFFER_OVERFLOW_ERROR)";
const char at_0[] = "got the bytes at 0x0";
const char map_at_0[] = "the page at 0x100000000 mapped through it got the bytes at 0x0";
const char i386_size[] = "got 0x100000003039";
const char armhf_size[] = "got 0x2000001000";
const char invalid[] = "refused (PR_INVALID_ARGUMENT_ERROR)";

// Each call's line after "ok " or "FAIL ", and per column what the FAIL
// line says happened, or "" where the call is right.
struct call_row {
  const char* line;
  std::vector<const char*> failures;
};

const call_row call_rows[] = {
    {"PR_CreateFileMap of 0x140000000 bytes",
     {map_at_0, map_at_0, overflow, not_opened, "", "refused (PR_FILE_TOO_BIG_ERROR)",
      not_opened, map_at_0}},
    {"PR_MemMap at 0x100000000", {at_0, at_0, at_0, not_opened, "", at_0, not_opened, at_0}},
    {"PR_MemMap at 0x80000000",
     {overflow, overflow, "", not_opened, "", overflow, not_opened, invalid}},
    {"PR_Available64 at 0x10", {"", "", "", not_opened, "", "", not_opened, ""}},
    {"PR_Available64 at 0x100000010",
     {"", "left the position at 0x140000000", "", not_opened, "", "", not_opened, ""}},
    {"PR_Seek64 forward across 4 GiB to 0x100030000",
     {"", "refused (PR_FILE_TOO_BIG_ERROR)", "", not_opened, "", "", not_opened, ""}},
    {"PR_Seek64 back across 4 GiB to 0x10800",
     {"", "landed at 0x100010800", "", not_opened, "", "", not_opened, ""}},
    {"PR_Seek64 from the end to 0x11000",
     {"", "landed at 0x100011000", "", not_opened, "", "", not_opened, ""}},
    {"PR_Seek64 from the end to 0x100031000",
     {"", "", "", not_opened, "", "", not_opened, ""}},
    {"PR_Write at 0x100060000", {"", "", "", not_opened, "", "", not_opened, ""}},
    {"PR_GetOpenFileInfo64 of 0x140000000 bytes",
     {"", "", "", not_opened, "", "", not_opened, ""}},
    {"PR_GetFileInfo64 of 0x140000000 bytes", {"", "", "", overflow, "", "", overflow, ""}},
    {"PR_Seek to the end of 0x140000000 bytes",
     {cut, cut, "", not_opened, cut, cut, not_opened, cut}},
    {"PR_Available of 0x140000000 bytes", {cut, cut, "", not_opened, cut, cut, not_opened, cut}},
    {"PR_GetOpenFileInfo of 0x140000000 bytes",
     {cut, cut, "", not_opened, cut, "", not_opened, cut}},
    {"PR_GetFileInfo of 0x140000000 bytes", {cut, cut, "", "", cut, "", "", cut}},
    {"PR_GetOpenFileInfo64 of 0x3039 bytes", {"", "", "", i386_size, "", "", armhf_size, ""}},
    {"PR_GetFileInfo64 of 0x3039 bytes", {"", "", "", i386_size, "", "", armhf_size, ""}},
};

}  // namespace

int nspr_group() {
  for (std::size_t c = 0; c < sizeof columns / sizeof columns[0]; ++c)
    if (call_verdicts() == columns[c])
      return static_cast<int>(c);
  return -1;
}

std::string calls_output(int group) {
  std::string text = "Checking NSPR ...\n";
  for (const call_row& row : call_rows) {
    const std::string failure = row.failures[static_cast<std::size_t>(group)];
    text += (failure.empty() ? "ok " : "FAIL ") + std::string(row.line) +
            (failure.empty() ? "" : ": " + failure) + "\n";
  }
  return text;
}

int call_count() { return static_cast<int>(sizeof call_rows / sizeof call_rows[0]); }

int failed_calls(int group) {
  int failed = 0;
  for (const call_row& row : call_rows)
    failed += *row.failures[static_cast<std::size_t>(group)] != '\0';
  return failed;
}

bool judged_line_matches(const std::string& line, const std::string& start,
                         const std::string& library) {
  const std::string judged =
      start + "NSPR " + nspr_version() + " (" + library + ") on ";
  if (line.rfind(judged, 0) != 0)
    return false;
  const std::string type = line.substr(judged.size());
  return posix_program() ? !type.empty() && type != "unknown" : type == "NTFS";
}

std::string with_judged_line_checked(const std::string& out,
                                     const std::string& library) {
  const std::string start = "Checking ";
  const std::size_t at = out.find(start + "NSPR ");
  if (at == std::string::npos)
    return out;
  const std::size_t end = out.find(console_text("\n"), at);
  EXPECT_TRUE(judged_line_matches(
      out.substr(at, end - at), start, library))
      << out.substr(at, end - at);
  return out.substr(0, at) + start + "NSPR ..." + out.substr(end);
}

