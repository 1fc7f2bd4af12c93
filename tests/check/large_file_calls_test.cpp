// --all and --quick end to end: each build's verdict on NSPR's other
// large-file calls, the scratch file they run on, which nothing outlives, and
// the verdict on a terminal.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

#include "check_run.h"
#include "known_failures.h"
#include "verdict_table.h"

namespace {

// How often text holds part.
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// The library the program names in --version.
std::string program_library(const std::string& dir) {
  run_options version;
  version.args = {"--version"};
  return library_named(run_program(dir, version).out);
}

// The program's scratch files left in dir.
std::vector<std::string> scratch_left(const std::string& dir) {
  std::vector<std::string> left;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("nspr-largefile-check-", 0) == 0)
        left.push_back(e->d_name);
    closedir(d);
  }
  return left;
}

// --quick, then --quick --all, under fault where one is given: the probes on
// a scratch file and every call's verdict as this build's NSPR gives them,
// with nothing left and no test file made.
void expect_quick_runs_are_the_builds(const std::string& dir, const std::string& path,
                                      const char* fault = nullptr) {
  const int group = nspr_group();
  ASSERT_GE(group, 0) << "no column of verdicts named " << call_verdicts();
  const nspr_verdict& probes = nspr_verdict_here();
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "--quick --all" : "--quick");
    run_options options;
    options.args = {"--quick"};
    if (all)
      options.args.push_back("--all");
    options.fault = fault;
    const program_result r = run_program(dir, options);
    EXPECT_EQ(with_judged_line_checked(r.out, program_library(dir)),
              console_text(probes.reports + (all ? calls_output(group) : "")));
    EXPECT_EQ(r.status, all ? status_with_the_calls(probes) : probes.status);
    if (probes.opened) {
      EXPECT_EQ(r.err, console_text(probes.err));
    } else {
      EXPECT_EQ(r.err.rfind(console_text("Error, could not open "), 0), 0u) << r.err;
    }
    EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "a test file was made";
  }
}

// A change in NSPR shows here as a failure.
TEST_F(CheckRun, VerdictOfAQuickRunWithAllCallsIsItsBuilds) {
  expect_quick_runs_are_the_builds(dir, path);
}

// On the test file, --all adds the calls before the notice, and leaves the
// test file exactly as it was.
TEST_F(CheckRun, VerdictOfAllCallsAfterTheProbesLeavesTheTestFile) {
  const int group = nspr_group();
  ASSERT_GE(group, 0) << "no column of verdicts named " << call_verdicts();
  const nspr_verdict& probes = nspr_verdict_here();
  make_sparse_test_file(path);
  const file_state before = state_of(path);
  run_options options;
  options.args = {"--all"};
  const program_result r = run_program(dir, options);
  const std::string calls = probes.reports + calls_output(group);
  EXPECT_EQ(with_judged_line_checked(r.out, program_library(dir)),
            output(calls));
  EXPECT_EQ(r.err, verdict_err(probes, shown_path));
  EXPECT_EQ(r.status, status_with_the_calls(probes));
  EXPECT_EQ(state_of(path), before);
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

// An NSPR that lies in one of its large-file calls: each lie must turn the
// rows of the calls it touches FAIL, held against the file's own bytes and
// position, and its first row's FAIL is one of NSPR's known failures where
// the lie is one, else new.
struct lie_case {
  const char* fault;
  std::vector<std::string> rows;
  const char* known = nullptr;  // the first row's cause, if known
};

class Lie : public CheckRun, public ::testing::WithParamInterface<lie_case> {};

TEST_P(Lie, TurnsItsCallsFail) {
  SKIP_UNLESS_POSIX_PROGRAM();
  run_options options;
  options.args = {"--quick", "--all"};
  options.fault = GetParam().fault;
  const program_result r = run_program(dir, options);
  for (const std::string& row : GetParam().rows)
    EXPECT_NE(r.out.find("\nFAIL " + row), std::string::npos) << row << "\n" << r.out;
  const std::size_t first = r.out.find("\nFAIL " + GetParam().rows.front());
  const std::string line =
      first == std::string::npos ? "" : r.out.substr(first + 1, r.out.find('\n', first + 1) - first - 1);
  const std::string mark = GetParam().known ? std::string("[known: ") + GetParam().known + "]"
                                            : std::string("[new: ") + new_failure_words + "]";
  EXPECT_EQ(line.substr(line.size() > mark.size() ? line.size() - mark.size() : 0), mark) << line;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lie,
    ::testing::Values(
        // (A read-only map shows no size cut: the read-write map, which
        // grows the file to its size, does.)
        lie_case{"lie_createfilemap_size", {"PR_CreateFileMap read-write of 0x140000000 bytes"},
                 "file-map-size-cut"},
        lie_case{"lie_memmap_next_page",
                 {"PR_MemMap at 0x100000000", "PR_MemMap at 0x80000000"}},
        lie_case{"lie_available64_32bit", {"PR_Available64 at 0x10:"}},
        lie_case{"lie_available64_moves",
                 {"PR_Available64 at 0x10:", "PR_Available64 at 0x100000010"}},
        lie_case{"lie_seek64_relative_32bit",
                 {"PR_Seek64 forward across 4 GiB to 0x100030000",
                  "PR_Seek64 back across 4 GiB to 0x10800",
                  "PR_Seek64 from the end to 0x11000"}},
        lie_case{"lie_write_also_4gib_lower", {"PR_Write at 0x100060000"}},
        lie_case{"lie_openfileinfo64_32bit", {"PR_GetOpenFileInfo64 of 0x140000000 bytes"}},
        lie_case{"lie_fileinfo64_32bit", {"PR_GetFileInfo64 of 0x140000000 bytes"}},
        lie_case{"lie_size64_high_word",
                 {"PR_GetOpenFileInfo64 of 0x3039 bytes", "PR_GetFileInfo64 of 0x3039 bytes"},
                 "no-large-files-size"},
        lie_case{"lie_seek32_zero", {"PR_Seek to the end of 0x140000000 bytes"}},
        lie_case{"lie_available32_zero", {"PR_Available of 0x140000000 bytes"}},
        lie_case{"lie_openfileinfo32_zero", {"PR_GetOpenFileInfo of 0x140000000 bytes"}},
        lie_case{"lie_fileinfo32_zero", {"PR_GetFileInfo of 0x140000000 bytes"}}),
    [](const ::testing::TestParamInfo<lie_case>& info) {
      return std::string(info.param.fault);
    });

// A seek that landed where it should, whose byte there the system then
// refuses to read (EIO), judges nothing, in the system's words: it never
// claims to have read a byte it did not, nor blames NSPR for the disk. The
// seeks share the one cause, said once.
TEST_F(CheckRun, SeekWhoseLandingCannotBeReadSaysSo) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const int group = nspr_group();
  ASSERT_GE(group, 0) << "no column of verdicts named " << call_verdicts();
  run_options options;
  options.args = {"--quick", "--all"};
  options.fault = "read_error";
  const program_result r = run_program(dir, options);
  std::istringstream expected(calls_output(group));
  int seeks = 0;
  const std::string cause =
      "PR_Read there refused by the system (PR_IO_ERROR): " + program_strerror(EIO);
  for (std::string line; std::getline(expected, line);) {
    if (line.rfind("ok PR_Seek64 ", 0) != 0)
      continue;
    const std::string row = line.substr(3);
    EXPECT_EQ(r.out.find(row), std::string::npos) << row << "\n" << r.out;
    if (seeks++ == 0) {
      EXPECT_NE(r.err.find("Error, " + row + " could not be judged: " + cause + "\n"),
                std::string::npos)
          << row << "\n" << r.err;
    }
  }
  EXPECT_EQ(count_of(r.err, cause), 1) << r.err;
  EXPECT_NE(r.status, 0);
  if (seeks == 0)
    GTEST_SKIP() << "this build's NSPR lands none of the seeks";
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

// One rule for the status: a failure proven on NSPR gives 1 whatever else
// happened; otherwise a check that could not be judged gives 255. Calls that
// cannot run for want of a scratch file leave the probes' reports and the
// notice in place, and their line says why.
struct status_rule_case {
  const char* name;
  const char* fault;
  std::vector<byte_override> wrong;  // in the test file
  const char* said;                  // on standard error
  int status;                        // with an NSPR that has large files
  const char* not_said = nullptr;    // on standard output
};

class StatusRule : public CheckRun,
                   public ::testing::WithParamInterface<status_rule_case> {};

TEST_P(StatusRule, PutsNsprsFailureFirst) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const status_rule_case& c = GetParam();
  const nspr_verdict& probes = nspr_verdict_here();
  if (!probes.opened)
    GTEST_SKIP() << "NSPR refuses the test file: no probes to keep";
  make_sparse_test_file(path, c.wrong);
  run_options options;
  options.args = {"--all"};
  options.fault = c.fault;
  const program_result r = run_program(dir, options);
  EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  const std::string notice = deletion_notice(shown_path);
  EXPECT_EQ(r.out.size() >= notice.size() &&
                r.out.compare(r.out.size() - notice.size(), notice.size(), notice) == 0,
            true)
      << r.out;
  EXPECT_EQ(r.status, probes.status == 1 ? 1 : status_for(c.status));
  if (c.not_said) {
    EXPECT_EQ(r.out.find(c.not_said), std::string::npos) << r.out;
  }
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusRule,
    ::testing::Values(
        status_rule_case{"no_scratch_file", "scratch_erofs", {},
                         "could not create a scratch file in ", status_not_judged},
        status_rule_case{"no_scratch_file_and_a_seek_that_lies",
                         "scratch_erofs+seek_lying", {},
                         "could not create a scratch file in ", 1},
        status_rule_case{"no_holes", "no_holes", {}, "keeps no holes", status_not_judged},
        // Room the disk does not have is no verdict on NSPR; the other
        // calls' FAILs still are.
        status_rule_case{"no_room_for_the_write", "pr_write_no_room", {},
                         "PR_Write at 0x100060000 could not be judged: no room to write "
                         "(PR_NO_DEVICE_SPACE_ERROR)",
                         status_of_the_calls, "PR_Write"},
        status_rule_case{"damaged_file_and_failed_calls", nullptr, {{0x1000F, 0xAB}},
                         "it is damaged", status_of_the_calls}),
    [](const ::testing::TestParamInfo<status_rule_case>& info) {
      return std::string(info.param.name);
    });

// Where the stall_at_scratch_open fault marks its hold on the scratch file.
// A line whose middle (a random name, a file system's type) is not told:
// text must start with start and end with end.
void expect_framed(const std::string& text, const std::string& start, const std::string& end) {
  EXPECT_EQ(text.rfind(start, 0), 0u) << text;
  ASSERT_GE(text.size(), end.size()) << text;
  EXPECT_EQ(text.compare(text.size() - end.size(), end.size(), end), 0) << text;
}

std::string stall_mark(const std::string& scratch) {
  return scratch.substr(0, scratch.rfind('/')) + ".stalled";
}

// Waits until the stall_at_scratch_open fault holds the program, which it
// marks beside the scratch file's directory; returns the scratch file's
// path. A run that never stalls is ended and waited for, and "" returned,
// so that a failed case leaves no program running.
std::string wait_for_stall(const std::string& dir, running_program* run) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    for (const std::string& name : scratch_left(dir)) {
      const std::string suffix = ".stalled";
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return dir + "/" + name.substr(0, name.size() - suffix.size()) + "/scratch";
    }
    if (std::chrono::steady_clock::now() >= give_up) {
      kill(run->pid, SIGKILL);
      finish_program(run);
      return "";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The scratch is sparse: a quick run writes next to nothing. However a run
// is stopped short of SIGKILL, its scratch goes with it, and the test file
// stays as it was.
struct stopped_case {
  const char* name;
  std::vector<std::string> args;
  int sig;
  bool natively = false;  // qemu-user takes a SIGSEGV for itself
};

class StoppedInTheScratch : public CheckRun,
                            public ::testing::WithParamInterface<stopped_case> {};

TEST_P(StoppedInTheScratch, LeavesNoScratchBehind) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const stopped_case& c = GetParam();
  if (c.natively && emulated())
    GTEST_SKIP() << "under an emulator";
  make_sparse_test_file(path);
  const file_state before = state_of(path);
  struct stat scratch;
  run_options options;
  options.args = c.args;
  options.fault = "stall_at_scratch_open";
  running_program run;
  start_program(&run, dir, options);
  const std::string stalled = wait_for_stall(dir, &run);
  ASSERT_NE(stalled, "") << "the program never opened its scratch file";
  EXPECT_EQ(stat(stalled.c_str(), &scratch), 0);
  kill(run.pid, c.sig);
  const program_result r = finish_program(&run);
  remove_tree(stall_mark(stalled));
  EXPECT_EQ(r.status, 128 + c.sig);
  EXPECT_LT(scratch.st_blocks * 512, 64 << 20) << "written to the scratch";
  EXPECT_GE(scratch.st_size, five_gib);
  EXPECT_EQ(scratch.st_mode & 07777, 0600u);
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
  EXPECT_EQ(state_of(path), before);
}

// Every signal whose default action ends a process, short of SIGKILL.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedInTheScratch,
    ::testing::Values(stopped_case{"quick_by_sigterm", {"--quick"}, SIGTERM},
                      stopped_case{"quick_all_by_sighup", {"--quick", "--all"}, SIGHUP},
                      stopped_case{"all_by_sigint", {"--all"}, SIGINT},
                      stopped_case{"all_by_sigterm", {"--all"}, SIGTERM},
                      stopped_case{"all_by_a_crash", {"--all"}, SIGSEGV, true},
                      stopped_case{"quick_by_sigquit", {"--quick"}, SIGQUIT},
                      stopped_case{"quick_by_sigusr1", {"--quick"}, SIGUSR1},
                      stopped_case{"quick_by_sigusr2", {"--quick"}, SIGUSR2},
                      stopped_case{"quick_by_sigalrm", {"--quick"}, SIGALRM},
                      stopped_case{"quick_by_sigxcpu", {"--quick"}, SIGXCPU},
                      stopped_case{"quick_by_sigvtalrm", {"--quick"}, SIGVTALRM},
                      stopped_case{"quick_by_sigprof", {"--quick"}, SIGPROF},
                      stopped_case{"quick_by_sigio", {"--quick"}, SIGIO},
                      stopped_case{"quick_by_sigpwr", {"--quick"}, SIGPWR},
                      stopped_case{"quick_by_sigsys", {"--quick"}, SIGSYS, true},
                      stopped_case{"quick_by_sigill", {"--quick"}, SIGILL, true},
                      stopped_case{"quick_by_sigtrap", {"--quick"}, SIGTRAP, true},
                      stopped_case{"quick_by_a_real_time_signal", {"--quick"}, 40, true}),
    [](const ::testing::TestParamInfo<stopped_case>& info) {
      return std::string(info.param.name);
    });

// What SIGKILL leaves of a run, the next run removes, and says so; a live
// run's scratch file is left to it.
TEST_F(CheckRun, ScratchLeftByAKilledRunIsRemovedByTheNext) {
  SKIP_UNLESS_POSIX_PROGRAM();
  run_options stalled_run;
  stalled_run.args = {"--quick"};
  stalled_run.fault = "stall_at_scratch_open";
  running_program run;
  start_program(&run, dir, stalled_run);
  const std::string stalled = wait_for_stall(dir, &run);
  ASSERT_NE(stalled, "") << "the program never opened its scratch file";
  remove_tree(stall_mark(stalled));
  const std::string left = stalled.substr(0, stalled.rfind('/'));

  run_options quick;
  quick.args = {"--quick"};
  const program_result beside = run_program(dir, quick);
  EXPECT_EQ(beside.err, "");
  EXPECT_EQ(beside.status, 0);
  EXPECT_EQ(access(stalled.c_str(), F_OK), 0) << "a live run's scratch file was removed";

  kill(run.pid, SIGKILL);
  EXPECT_EQ(finish_program(&run).status, 128 + SIGKILL);
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{left.substr(dir.size() + 1)});
  const program_result next = run_program(dir, quick);
  EXPECT_EQ(next.err, "Removed " + left + ", a scratch directory left by a run that was killed\n");
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});

  // Killed as it removed its emptied directory: the next run removes that
  // too.
  stalled_run.fault = "stall_at_scratch_rmdir";
  start_program(&run, dir, stalled_run);
  const std::string emptied = wait_for_stall(dir, &run);
  ASSERT_NE(emptied, "") << "the program never removed its scratch";
  const std::string emptied_dir = emptied.substr(0, emptied.rfind('/'));
  remove_tree(emptied_dir + ".stalled");
  kill(run.pid, SIGKILL);
  EXPECT_EQ(finish_program(&run).status, 128 + SIGKILL);
  EXPECT_EQ(entries_of(emptied_dir), std::vector<std::string>{});
  const program_result after = run_program(dir, quick);
  EXPECT_EQ(after.err,
            "Removed " + emptied_dir + ", a scratch directory left by a run that was killed\n");
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

// Whatever the umask, the test file is made 0600, and the scratch file 0600
// in a directory of its own, 0700: nothing is refused, and nothing a run
// leaves is kept from the next.
TEST_F(CheckRun, ModesAreTheProgramsWhateverTheUmask) {
  SKIP_UNLESS_POSIX_PROGRAM();
  for (const int mask : {0022, 0177, 0277, 0777}) {
    SCOPED_TRACE(std::to_string(mask));
    remove_own_files();
    run_options options;
    options.file_size_limit = 1 << 20;
    options.umask = mask;
    const program_result full = run_program(dir, options);
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_EQ(file_length(path), 1u << 20);
    EXPECT_EQ(mode_of(path), 0600u);

    run_options quick;
    quick.args = {"--quick", "--all"};
    quick.umask = mask;
    quick.fault = "stall_at_scratch_open";
    running_program run;
    start_program(&run, dir, quick);
    const std::string stalled = wait_for_stall(dir, &run);
    ASSERT_NE(stalled, "") << "the program never opened its scratch file";
    EXPECT_EQ(mode_of(stalled), 0600u);
    EXPECT_EQ(mode_of(stalled.substr(0, stalled.rfind('/'))), 0700u);
    // Killed, it leaves them; the next run, with the same umask, tidies them.
    kill(run.pid, SIGKILL);
    finish_program(&run);
    remove_tree(stall_mark(stalled));
    quick.fault = nullptr;
    const program_result next = run_program(dir, quick);
    EXPECT_NE(next.err.find("Removed "), std::string::npos) << next.err;
    EXPECT_NE(next.status, status_not_judged) << next.err;
    EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
  }
}

// A FUSE driver's hidden name marks a directory as a scratch's only on a
// FUSE file system: elsewhere such a directory is the user's, and stays.
TEST_F(CheckRun, HiddenFuseNameOffFuseIsNoScratch) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const std::string mine = dir + "/nspr-largefile-check-Fu5eHd";
  ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
  write_bytes(mine + "/.fuse_hidden0000000100000001", 0, "the user's");
  run_options quick;
  quick.args = {"--quick"};
  const program_result r = run_program(dir, quick);
  EXPECT_EQ(r.err.find("Removed "), std::string::npos) << r.err;
  EXPECT_EQ(read_bytes(mine + "/.fuse_hidden0000000100000001", 0, 64), "the user's");
}

// Whether a mount namespace of its own can make its mounts private: not in a
// plain chroot, whose / is no mount point.
bool private_mounts() {
  return std::system("/usr/bin/unshare -m --propagation private true >/dev/null 2>&1") == 0;
}

// Where /dev has no null device, a closed standard output is filled all
// the same: no file of the run takes its number, and the loss is said.
TEST_F(CheckRun, ClosedOutputWithoutADevNullIsLostOutput) {
  SKIP_UNLESS_POSIX_PROGRAM();
  if (geteuid() != 0 || emulated() || access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "an empty /dev of its own needs root, unshare and no emulator";
  if (!private_mounts())
    GTEST_SKIP() << "mounts cannot be made private here (a chroot whose / is no mount point)";
  if (nspr_verdict_here().status != 0)
    GTEST_SKIP() << "a passing --quick run shows that it writes nothing";
  // A passing --quick run writes nothing on standard output; --all writes
  // its lines, and they are lost.
  struct lost_case {
    std::vector<std::string> args;
    bool lost;
    int status;
  };
  const lost_case cases[] = {{{"--quick"}, false, 0},
                             {{"--quick", "--all"}, true, status_for(status_of_the_calls)}};
  for (const auto& c : cases) {
    run_options options;
    options.program = "/usr/bin/unshare";
    // A mount of its own, undone with the namespace; what is mounted is
    // confirmed first.
    options.args = {"-m", "--propagation", "private", "--", "/bin/sh", "-c",
                    "mount -t tmpfs empty /dev && [ ! -e /dev/null ] || exit 99; "
                    "exec \"$0\" \"$@\" >&-",
                    program_under_test()};
    options.args.insert(options.args.end(), c.args.begin(), c.args.end());
    const program_result r = run_program(dir, options);
    ASSERT_NE(r.status, 99) << "no empty /dev: " << r.err;
    EXPECT_EQ(r.err, c.lost ? "Error, could not write to standard output: " +
                                  program_strerror(EBADF) + "\n"
                            : "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
  }
}

// With no null device at all and every standard stream closed, no file of
// the run takes their numbers: not the scratch file, nor its directory.
TEST_F(CheckRun, NoFileOfTheRunIsAStandardStream) {
  SKIP_UNLESS_POSIX_PROGRAM();
  if (geteuid() != 0 || emulated() || access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "an empty /dev of its own needs root, unshare and no emulator";
  if (!private_mounts())
    GTEST_SKIP() << "mounts cannot be made private here (a chroot whose / is no mount point)";
  run_options options;
  options.program = "/usr/bin/unshare";
  // The fault is the program's alone: a preload built for its C library
  // would stop the machine's own unshare and sh.
  options.env = {"PROGRAM_PRELOAD=" + fault_preload()};
  options.args = {"-m", "--propagation", "private", "--", "/bin/sh", "-c",
                  "mount -t tmpfs empty /dev && [ ! -e /dev/null ] || exit 99; "
                  "exec /usr/bin/env LD_PRELOAD=\"$PROGRAM_PRELOAD\" "
                  "FAULT=stall_at_scratch_open \"$0\" \"$@\" <&- >&- 2>&-",
                  program_under_test(), "--quick"};
  running_program run;
  start_program(&run, dir, options);
  const std::string stalled = wait_for_stall(dir, &run);
  ASSERT_NE(stalled, "") << "the program never opened its scratch file";
  const std::string private_dir = stalled.substr(0, stalled.rfind('/'));
  for (int fd = 0; fd <= 2; ++fd) {
    char link[64], target[4096] = "";
    std::snprintf(link, sizeof link, "/proc/%d/fd/%d", static_cast<int>(run.pid), fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    const std::string opened(target, n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_EQ(opened.rfind(private_dir, 0), std::string::npos) << fd << " is " << opened;
    EXPECT_NE(opened, dir) << fd << " is the directory used";
  }
  kill(run.pid, SIGTERM);
  EXPECT_EQ(finish_program(&run).status, 128 + SIGTERM);
  remove_tree(stall_mark(stalled));
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

// A live run's scratch never looks left behind, however late its lock
// comes: another run beside it removes nothing and is not disturbed.
TEST_F(CheckRun, RunsSideBySideLeaveEachOthersScratchAlone) {
  SKIP_UNLESS_POSIX_PROGRAM();
  for (const char* fault : {"slow_scratch_file_lock", "slow_scratch_dir_lock"}) {
    SCOPED_TRACE(fault);
    run_options slow;
    slow.args = {"--quick"};
    slow.fault = fault;
    running_program first;
    start_program(&first, dir, slow);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (scratch_left(dir).empty() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (scratch_left(dir).empty()) {
      finish_program(&first);
      FAIL() << "the first run made no scratch directory";
    }
    run_options quick;
    quick.args = {"--quick"};
    const program_result beside = run_program(dir, quick);
    const program_result slowed = finish_program(&first);
    EXPECT_EQ(beside.err, "");
    EXPECT_EQ(beside.status, nspr_verdict_here().status);
    EXPECT_EQ(slowed.err, "");
    EXPECT_EQ(slowed.status, nspr_verdict_here().status);
    EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
  }
}

// Many short runs, four at a time in one directory: none takes another's
// scratch for a leftover.
TEST_F(CheckRun, ManyRunsAtOnceNeverRemoveAnothersScratch) {
  SKIP_UNLESS_POSIX_PROGRAM();
  if (emulated() || sanitized_program())
    GTEST_SKIP() << "thousands of runs take too long under an emulator or a sanitizer";
  const int runs = 2000, at_once = 4;
  run_options quick;
  quick.args = {"--quick"};
  int disturbed = 0;
  for (int started = 0; started < runs; started += at_once) {
    running_program batch[at_once];
    for (running_program& run : batch)
      start_program(&run, dir, quick);
    for (running_program& run : batch) {
      const program_result r = finish_program(&run);
      if (!r.err.empty() || r.status != nspr_verdict_here().status) {
        ++disturbed;
        ADD_FAILURE() << r.status << ": " << r.err;
      }
    }
    if (disturbed > 0)
      break;
  }
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

// What a run that ended without removing its scratch left is removed by the
// next run in that directory: its directory with a scratch file of the
// scratch's mode, length and layout in it (a sparse one, not yet laid out),
// or empty where it was marked for removal (sticky). A directory of that
// name that holds anything else is the user's: it is left as it was, and
// named.
struct leftover_case {
  const char* name;
  const char* dir_name;  // on POSIX
  unsigned dir_mode;
  const char* file_text;  // the scratch file's first bytes, "" for a sparse
                          // file of the scratch's length; null for none
  unsigned file_mode;
  const char* other_file;  // another name in it, or null
  const char* said;        // "removed", "left" (and named) or "" (silent)
  bool on_windows;         // a case of the contents alone, which Windows
                           // judges as POSIX does; its name there is a
                           // dead process's, and it has no modes
};

const leftover_case leftover_cases[] = {
    {"killed_with_its_scratch", "nspr-largefile-check-Xb3kQz", 0700, "", 0600, nullptr,
     "removed", true},
    {"killed_while_it_removed_its_scratch", "nspr-largefile-check-Xb3kQz", 01700, nullptr, 0,
     nullptr, "removed", false},
    {"users_notes", "nspr-largefile-check-backup", 0700, "notes\n", 0644, nullptr, "left",
     false},
    {"users_notes_0600", "nspr-largefile-check-backup", 0700, "notes\n", 0600, nullptr, "left",
     true},
    {"something_else_beside", "nspr-largefile-check-Kept01", 0700, "", 0600, "something else",
     "left", true},
    {"being_made", "nspr-largefile-check-Xb3kQz", 0700, nullptr, 0, nullptr, "", false},
    {"another_name", "nspr-largefile-check-back-up", 0700, "notes\n", 0600, nullptr, "", false},
};

class Leftover : public CheckRun, public ::testing::WithParamInterface<leftover_case> {};

TEST_P(Leftover, IsRemovedOnlyWhereItIsARunsOwn) {
  const leftover_case& c = GetParam();
  if (!posix_program() && !c.on_windows)
    GTEST_SKIP() << "a case of POSIX names and modes";
  const std::string name = posix_program() ? c.dir_name : "nspr-largefile-check-999999-1";
  const std::string left = dir + "/" + name, scratch = left + "/scratch";
  ASSERT_EQ(mkdir(left.c_str(), 0700), 0);
  if (c.file_text) {
    write_bytes(scratch, 0, c.file_text);
    if (!*c.file_text)
      set_length(scratch, five_gib);
    ASSERT_EQ(chmod(scratch.c_str(), c.file_mode), 0);
  }
  if (c.other_file)
    write_bytes(left + "/" + c.other_file, 0, "y");
  ASSERT_EQ(chmod(left.c_str(), c.dir_mode), 0);
  const std::string before = c.file_text ? read_bytes(scratch, 0, 64) : "";

  run_options quick;
  quick.args = {"--quick"};
  const program_result r = run_program(dir, quick);
  const std::string shown = shown_path.substr(0, shown_path.size() - 17) + name;
  const std::string said = c.said;
  EXPECT_EQ(r.err, said == "removed"
                       ? console_text("Removed " + shown +
                                      ", a scratch directory left by a run that was killed\n")
                   : said == "left"
                       ? console_text("Left " + shown + " as it is: it has a scratch " +
                                      "directory's name, but holds what no run leaves there\n")
                       : "");
  EXPECT_EQ(r.status, nspr_verdict_here().status);
  if (said == "removed") {
    EXPECT_NE(access(left.c_str(), F_OK), 0);
  } else {
    chmod(left.c_str(), 0700);
    EXPECT_EQ(c.file_text ? read_bytes(scratch, 0, 64) : "", before);
    EXPECT_EQ(c.file_text ? mode_of(scratch) : 0u, c.file_text ? c.file_mode : 0u);
  }
  remove_tree(left);
}

INSTANTIATE_TEST_SUITE_P(Cases, Leftover, ::testing::ValuesIn(leftover_cases),
                         [](const ::testing::TestParamInfo<leftover_case>& info) {
                           return std::string(info.param.name);
                         });

// A scratch file that cannot be removed is said; the verdict stands.
TEST_F(CheckRun, ScratchThatCannotBeRemovedIsSaid) {
  SKIP_UNLESS_POSIX_PROGRAM();
  run_options quick;
  quick.args = {"--quick"};
  quick.fault = "scratch_unlink_eperm";
  const program_result r = run_program(dir, quick);
  const std::vector<std::string> left = scratch_left(dir);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(r.err, "Error, could not remove the scratch directory " + dir + "/" + left[0] +
                       ": " + program_strerror(EPERM) + "\n");
  EXPECT_EQ(r.status, 0);
  remove_tree(dir + "/" + left[0]);
}

// A scratch file whose regions find no room is said with the system's
// words, and goes again.
TEST_F(CheckRun, ScratchWithoutRoomIsSaidWithItsCause) {
  SKIP_UNLESS_POSIX_PROGRAM();
  run_options quick;
  quick.args = {"--quick"};
  quick.fault = "scratch_enospc";
  const program_result r = run_program(dir, quick);
  expect_framed(r.err, "Error, could not write the scratch file " + dir + "/nspr-largefile-check-",
                "/scratch: " + program_strerror(ENOSPC) + "\n");
  EXPECT_EQ(r.status, status_not_judged);
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

// A file system whose largest file is shorter than the scratch file is a
// limit on file size, said in its own words, whether or not it keeps holes;
// nothing is made.
TEST_F(CheckRun, FileSystemsLargestFileIsALimitOnFileSize) {
  SKIP_UNLESS_POSIX_PROGRAM();
  run_options quick;
  quick.args = {"--quick"};
  quick.fault = "mounted_as_vfat";
  const program_result r = run_program(dir, quick);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error, a limit on file size keeps a scratch file in " + dir +
                       "/ below 5368709120 bytes: vfat holds no file larger than "
                       "4294967295 bytes\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

// A limit on file size below the scratch file's length is the finding a
// short test file gives: status 1, one line, and nothing left.
TEST_F(CheckRun, FileSizeLimitBelowTheScratchFileIsAFinding) {
  if (!limits_reach_the_program())
    GTEST_SKIP() << "a limit would not reach the program itself";
  for (const bool all : {false, true}) {
    run_options options;
    options.args = {"--quick"};
    if (all)
      options.args.push_back("--all");
    options.file_size_limit = four_gib;
    const program_result r = run_program(dir, options);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error, a limit on file size keeps a scratch file in " + dir +
                         "/ below 5368709120 bytes: " + program_strerror(EFBIG) + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
  }
}

// Where the file system keeps no holes, --quick writes nothing but its try
// and says why it will not go on: it exists to spare those gigabytes.
TEST_F(CheckRun, QuickRefusesAFileSystemWithoutHoles) {
  SKIP_UNLESS_POSIX_PROGRAM();
  run_options options;
  options.args = {"--quick", "--all"};
  options.fault = "no_holes";
  const program_result r = run_program(dir, options);
  expect_framed(r.err, "Error, will not make a scratch file in " + dir + "/: its file system (",
                ") keeps no holes, so it would take all of its 5368709120 bytes; "
                "a run without --quick writes the test file once\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, status_not_judged);
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

// File systems whose quirks --quick passes through, saying nothing and
// leaving nothing: one that keeps holes but tells a file's blocks from its
// length (the kernel's cifs client, minix), whose free space shows that the
// byte far into the scratch took no room; and a share whose client says a
// file is removed before its server has removed it, and then refuses the
// full directory with EIO (rclone's SMB client); and SMB 2 through the
// kernel's client, where a lock on the scratch file would shut NSPR's own
// descriptors of it out; and davfs2 on newer kernels, where no directory
// can be listed.
TEST_F(CheckRun, QuickPassesThroughFileSystemQuirks) {
  SKIP_UNLESS_POSIX_PROGRAM();
  for (const char* fault :
       {"blocks_from_length", "scratch_removed_late", "smb_locks", "unlistable_dirs"}) {
    SCOPED_TRACE(fault);
    expect_quick_runs_are_the_builds(dir, path, fault);
  }
}

// A signal the program was started with ignored, as nohup leaves SIGHUP,
// stays ignored while its scratch file is there.
TEST_F(CheckRun, AnInheritedIgnoredSignalStaysIgnored) {
  SKIP_UNLESS_POSIX_PROGRAM();
  if (emulated())
    GTEST_SKIP() << "under an emulator";
  run_options options;
  options.args = {"--quick"};
  options.fault = "stall_at_scratch_open";
  options.ignored_signal = SIGHUP;
  running_program run;
  start_program(&run, dir, options);
  const std::string stalled = wait_for_stall(dir, &run);
  ASSERT_NE(stalled, "") << "the program never opened its scratch file";
  kill(run.pid, SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(waitpid(run.pid, nullptr, WNOHANG), 0) << "SIGHUP ended the run";
  kill(run.pid, SIGTERM);
  const program_result r = finish_program(&run);
  remove_tree(stall_mark(stalled));
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(scratch_left(dir), std::vector<std::string>{});
}

// On a terminal, where a user sees both streams as one, each cause of the
// calls' is said once, after the heading it belongs under, and the closing
// lines repeat none but as a count of the checks it left unjudged.
TEST_F(CheckRun, TerminalHearsEachCauseOnceInItsPlace) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_TERMINALS();
  if (nspr_kind() != "large_files")
    GTEST_SKIP() << "needs an NSPR that opens the scratch file";
  const std::pair<const char*, const char*> cases[] = {
      {"scratch_mmap_enodev", "refused by the system (PR_OPERATION_NOT_SUPPORTED_ERROR)"},
      {"scratch_pread_eio", "the program's own pread of "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    run_options options;
    options.args = {"--quick", "--all"};
    options.fault = c.first;
    options.stderr_on_terminal = true;
    options.out = to_terminal;
    const program_result r = run_program(dir, options);
    std::string seen = r.err;
    seen.erase(std::remove(seen.begin(), seen.end(), '\r'), seen.end());
    const std::size_t heading = seen.find("Checking NSPR ");
    const std::size_t cause = seen.find(c.second);
    ASSERT_NE(heading, std::string::npos) << seen;
    ASSERT_NE(cause, std::string::npos) << seen;
    EXPECT_LT(heading, cause) << seen;
    std::istringstream lines(seen);
    std::vector<std::string> said;
    int causes = 0, counts = 0;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(std::count(said.begin(), said.end(), line), 0) << "said twice: " << line;
      EXPECT_NE(line.rfind("Not judged: ", 0), 0u) << line;
      const bool of_it = line.find(c.second) != std::string::npos;
      causes += of_it && line.rfind("Error, ", 0) == 0;
      counts += of_it && line.find(" checks not judged: ") != std::string::npos;
      said.push_back(line);
    }
    EXPECT_EQ(causes, 1) << seen;
    // (A run that judged nothing has no closing lines: its cause said why.)
    EXPECT_EQ(counts, r.status == 255 ? 0 : 1) << seen;
  }
}

// On a terminal a run ends with its verdict and what it judged, counting the
// checks that judged nothing as the reports show them, and saying why where
// no line has; off one, standard error stays as it was.
TEST_F(CheckRun, TerminalHearsTheVerdict) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_TERMINALS();
  if (nspr_kind() != "large_files")
    GTEST_SKIP() << "needs an NSPR that passes";
  make_sparse_test_file(path);
  const std::string library = program_library(dir);
  const std::pair<const char*, const char*> cases[] = {
      {nullptr, "passed: "}, {"seek_lying", "failed 1 check, 2 not judged: "}};
  for (const auto& c : cases) {
    run_options options;
    options.fault = c.first;
    options.stderr_on_terminal = true;
    const program_result r = run_program(dir, options);
    std::string verdict;
    const std::string before = before_verdict(r.err, &verdict);
    EXPECT_TRUE(judged_line_matches(verdict, c.second, library)) << r.err;
    if (c.first) {
      // The reads' cause is said where it shows, and counted at the end.
      const std::string cause = "PR_Seek64 to 0x10000000F left the position at 0xF, so the "
                                "reads after it read there";
      EXPECT_NE(before.find("Error, " + cause + "\n"), std::string::npos) << r.err;
      EXPECT_NE(before.find("\n2 checks not judged: " + cause + "\n"), std::string::npos)
          << r.err;
    }
    EXPECT_EQ(r.status, c.first ? 1 : 0);
    options.stderr_on_terminal = false;
    const program_result off = run_program(dir, options);
    EXPECT_EQ(off.err.find(c.second), std::string::npos) << off.err;
  }
}

}  // namespace
