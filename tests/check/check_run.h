#ifndef NSPR_LARGEFILE_CHECK_TESTS_CHECK_RUN_H
#define NSPR_LARGEFILE_CHECK_TESTS_CHECK_RUN_H

// The fixture of the end-to-end cases: the program's temporary directory, of
// each test's own, or under Wine the Wine prefix's, and what the program
// prints about the test file in it.

#include <cerrno>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

#include "run_program.h"
#include "scratch.h"
#include "verdict_table.h"

// The line for the reads after a probe that left the position elsewhere,
// which judge nothing and show no value: they read there.
inline std::string misplaced_line(const std::string& probe, const std::string& left) {
  return "Error, " + probe + " left the position at " + left +
         ", so the reads after it read there\n";
}

// The report when the reads past 4 GiB find the end of the file: the first
// one's, whose read left the next one where it began.
const char eof_past_4g_reports[] =
    "Error, could not read the byte at offset 0x10000000f\n"
    "Got end of file\n"
    "Should be 0x0F\n";
const std::string eof_past_4g_err =
    misplaced_line("PR_Read of the byte at 0x10000000F", "0x10000000F");

// The report when the seek past 4 GiB fails with NSPR's error; the reads
// after it go on from where the reads past 64 KiB left off.
inline std::string failed_seek_reports(const std::string& error) {
  return "Error, could not seek to offset 0x10000000f\n"
         "Got error " + error + "\n"
         "Should be 0x10000000F\n";
}
const std::string failed_seek_err = misplaced_line("PR_Seek64 to 0x10000000F", "0x10011");

// The library's file, from --version's first line, "nspr-largefile-check V
// (NSPR N, FILE)", which its second, "built for TRIPLET", must follow; ""
// where the output is not so.
inline std::string library_named(const std::string& out) {
  const std::string start = std::string("nspr-largefile-check ") +
                            PROGRAM_VERSION + " (NSPR " + nspr_version() + ", ";
  const std::string end = console_text(")\n"), built = "built for ";
  const std::size_t first_end = out.find(end);
  if (out.rfind(start, 0) != 0 || first_end == std::string::npos || first_end < start.size())
    return "";
  const std::string second = out.substr(first_end + end.size());
  if (second.rfind(built, 0) != 0 || second.size() <= built.size() + console_text("\n").size() ||
      second.find(console_text("\n")) != second.size() - console_text("\n").size())
    return "";
  return out.substr(start.size(), first_end - start.size());
}

// What a run on a terminal wrote to standard error before its last line,
// which gives the verdict: that line, without its end, goes to *verdict, or
// "" when there is none.
inline std::string before_verdict(const std::string& err, std::string* verdict) {
  *verdict = "";
  if (err.empty() || err.back() != '\n')
    return err;
  const std::size_t start = err.rfind('\n', err.size() - 2) + 1;  // npos + 1 is 0
  const std::string last = err.substr(start, err.size() - 1 - start);
  if (last.rfind("passed: ", 0) != 0 && last.rfind("failed ", 0) != 0)
    return err;
  *verdict = last;
  return err.substr(0, start);
}

// What the program must say of its NSPR on a complete file, by how that NSPR
// was built. One built without large files (_PR_NO_LARGE_FILES) refuses a
// seek past 2 GiB where off_t has 64 bits, so that the reads stay where the
// reads past 64 KiB left off; where off_t has 32 bits it cannot open a file of
// 5 GiB at all, which is the verdict too. The reads after a failed seek
// read elsewhere, which judges nothing.
struct nspr_verdict {
  const char* nspr;
  std::string reports;  // the probes', before anything else on standard output
  bool opened;          // else NSPR refused to open the file, as too large
  int status;
  int failed, not_judged;  // of the probes' checks, or of the open's
  std::string err;         // the probes' lines on standard error, where opened
};

inline const nspr_verdict nspr_verdicts[] = {
    {"large_files", "", true, 0, 0, 0, ""},
    {"seek_refused", failed_seek_reports("PR_FILE_TOO_BIG_ERROR"), true, 1, 1, 2, failed_seek_err},
    {"open_refused", "", false, 1, 1, 0, ""},
};

// Whether this build's NSPR fails any of the calls of --all.
inline bool calls_fail() { return nspr_group() >= 0 && failed_calls(nspr_group()) > 0; }

// The status of a run with --all on the complete file or the scratch: 1
// where the probes or any of this build's calls fail, else the probes'.
inline int status_with_the_calls(const nspr_verdict& v) {
  return v.status == 1 || calls_fail() ? 1 : v.status;
}

// A case's status where it is its calls' to decide: 1 where this build's
// NSPR fails one of them, else -1, as what else the case left unjudged
// makes it.
const int status_of_the_calls = 1000;
inline int status_for(int wanted) {
  if (wanted != status_of_the_calls)
    return wanted;
  return calls_fail() ? 1 : status_not_judged;
}

// The verdict for the NSPR named by --nspr.
inline const nspr_verdict& nspr_verdict_here() {
  for (const nspr_verdict& v : nspr_verdicts)
    if (nspr_kind() == v.nspr)
      return v;
  throw std::runtime_error("no verdict for --nspr=" + nspr_kind());
}

// The program's last lines, naming the test file at path as it shows it.
inline std::string deletion_notice(const std::string& path) {
  std::string notice = read_bytes(DELETION_NOTICE, 0, file_length(DELETION_NOTICE));
  return notice.replace(notice.find("@PATH@"), 6, path);
}

// The line when NSPR refuses to open the file at path as too large.
inline std::string open_refused_line(const std::string& path) {
  return console_text("Error, could not open " + path +
                      " through NSPR: PR_FILE_TOO_BIG_ERROR (" +
                      program_strerror(EOVERFLOW) + ")\n");
}

// What the probes of a verdict say on standard error of the file at path.
inline std::string verdict_err(const nspr_verdict& v, const std::string& path) {
  return v.opened ? console_text(v.err) : open_refused_line(path);
}

#define SKIP_UNLESS_POSIX_PROGRAM() \
  if (!posix_program())              \
  GTEST_SKIP() << "needs TMPDIR or LD_PRELOAD, which only a POSIX program has"

#define SKIP_UNLESS_TERMINALS() \
  if (!pseudo_terminals())       \
  GTEST_SKIP() << "needs a pseudo-terminal, which cannot be opened here (no devpts at /dev/pts)"

class CheckRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string shown_dir;
    shared_dir = fixed_temp_dir(&dir, &shown_dir);
    if (!shared_dir) {
      dir = make_scratch_dir();
      shown_dir = dir + "/";
    }
    path = dir + "/testlargefile.txt";
    shown_path = shown_dir + "testlargefile.txt";
    victim = dir + "/victim";
    remove_own_files();
  }
  void TearDown() override {
    if (shared_dir)
      remove_own_files();
    else
      remove_tree(dir);
  }
  void remove_own_files() {
    remove_tree(path);
    remove_tree(victim);
  }

  // Reports followed by the deletion notice, as the program writes them.
  std::string output(const std::string& reports = "") const {
    return console_text(reports + deletion_notice(shown_path));
  }

  bool shared_dir = false;
  std::string dir, path, shown_path, victim;
};

#endif
