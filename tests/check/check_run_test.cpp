// The program end to end, on small fixtures in a temporary directory of each
// test's own, or under Wine in the Wine prefix's temporary directory.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "check_run.h"
#include "verdict_table.h"

namespace {

TEST_F(CheckRun, VerdictOnACompleteFileIsItsNsprsAndLeavesTheFile) {
  const nspr_verdict& v = nspr_verdict_here();
  make_sparse_test_file(path);
  const file_state before = state_of(path);

  const program_result r = run_program(dir);
  EXPECT_EQ(r.out, output(v.reports));
  EXPECT_EQ(r.err, verdict_err(v, shown_path));
  EXPECT_EQ(r.status, v.status);
  EXPECT_EQ(state_of(path), before);
}

// The wrong bytes are in the file itself, so each report is followed by a
// line that says so: NSPR read them right, and the file is at fault.
struct wrong_bytes_case {
  const char* name;
  std::vector<byte_override> wrong;
  const char* reports;
};

class WrongBytes : public CheckRun,
                   public ::testing::WithParamInterface<wrong_bytes_case> {};

std::string damage_line(const std::string& path, const char* byte,
                        const char* offset) {
  return "Error, the test file " + path + " itself holds " + byte +
         " at offset " + offset +
         " (read without NSPR): it is damaged; delete it and run again to "
         "make it anew\n";
}

TEST_P(WrongBytes, AreReportedAndFailTheRun) {
  make_sparse_test_file(path, GetParam().wrong);
  const program_result r = run_program(dir);
  EXPECT_EQ(r.out, output(GetParam().reports));
  std::string damage;
  for (const byte_override& w : GetParam().wrong) {
    char byte[8], offset[32];
    std::snprintf(byte, sizeof byte, "0x%02X", w.second);
    std::snprintf(offset, sizeof offset, "0x%llX",
                  static_cast<unsigned long long>(w.first));
    damage += damage_line(shown_path, byte, offset);
  }
  EXPECT_EQ(r.err, console_text(damage));
  EXPECT_EQ(r.status, status_not_judged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongBytes,
    ::testing::Values(
        wrong_bytes_case{"high_byte_past_64k",
                         {{0x1000F, 0xAB}},
                         "Error, not the expected value at offset 0x1000f\n"
                         "Got 0xAB\n"
                         "Should be 0x0F\n"},
        wrong_bytes_case{"low_byte_past_4g",
                         {{0x10000000F, 0x05}},
                         "Error, not the expected value at offset 0x10000000f\n"
                         "Got 0x05\n"
                         "Should be 0x0F\n"},
        wrong_bytes_case{"last_byte",
                         {{0x100000010, 0x11}},
                         "Error, not the expected value at offset 0x100000010\n"
                         "Got 0x11\n"
                         "Should be 0x10\n"},
        wrong_bytes_case{"two_bytes",
                         {{0x10010, 0x00}, {0x10000000F, 0xFF}},
                         "Error, not the expected value at offset 0x10010\n"
                         "Got 0x00\n"
                         "Should be 0x10\n"
                         "Error, not the expected value at offset 0x10000000F\n"
                         "Got 0xFF\n"
                         "Should be 0x0F\n"},
        // The right length, but the bytes past 4 GiB never written, as in a
        // file grown by truncate, or cut short by a crash and grown again.
        wrong_bytes_case{"zeros_past_4g",
                         {{0x10000000F, 0x00}, {0x100000010, 0x00}},
                         "Error, not the expected value at offset 0x10000000f\n"
                         "Got 0x00\n"
                         "Should be 0x0F\n"
                         "Error, not the expected value at offset 0x100000010\n"
                         "Got 0x00\n"
                         "Should be 0x10\n"}),
    [](const ::testing::TestParamInfo<wrong_bytes_case>& info) {
      return std::string(info.param.name);
    });

// The faults of NSPR's reading fail the run with status 1 and say nothing on
// standard error: the bytes in the file are right, so no damage is claimed.
// A disk that filled up says why, and leaves large-file reading unjudged.
struct fault_case {
  const char* fault;
  bool with_file;  // a complete sparse file, else none
  std::string reports;
  std::string err = "";
  int status = 1;
  bool quick = false;  // with --quick, on the scratch file: no notice
};

class Fault : public CheckRun, public ::testing::WithParamInterface<fault_case> {
};

TEST_P(Fault, IsReportedWithItsVerdict) {
  SKIP_UNLESS_POSIX_PROGRAM();
  if (GetParam().with_file)
    make_sparse_test_file(path);
  run_options options;
  options.fault = GetParam().fault;
  if (GetParam().quick)
    options.args = {"--quick"};
  const program_result r = run_program(dir, options);
  EXPECT_EQ(r.out, GetParam().quick ? console_text(GetParam().reports)
                                    : output(GetParam().reports));
  // The file's path and the C library's words are the run's.
  std::string err = GetParam().err;
  for (const auto& word : {std::make_pair(std::string("TEST_FILE"), shown_path),
                           std::make_pair(std::string("EIO_WORDS"), program_strerror(EIO))})
    if (err.find(word.first) != std::string::npos)
      err.replace(err.find(word.first), word.first.size(), word.second);
  EXPECT_EQ(r.err, console_text(err));
  EXPECT_EQ(r.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fault,
    ::testing::Values(
        fault_case{"eof_past_4g", true, eof_past_4g_reports, eof_past_4g_err},
        fault_case{"eof_past_4g", false, eof_past_4g_reports, eof_past_4g_err, 1, true},
        // The reads after a seek that landed elsewhere read there: they judge
        // nothing, and one line says so.
        fault_case{"seek_lying", false,
                   "Error, could not seek to offset 0x10000000f\n"
                   "Got position 0xF\n"
                   "Should be 0x10000000F\n",
                   "Error, PR_Seek64 answered position 0x10000000F, but the "
                   "file's own position is 0xF (read without NSPR)\n" +
                       misplaced_line("PR_Seek64 to 0x10000000F", "0xF"),
                   1, true},
        fault_case{"seek_low32", true,
                   "Error, could not seek to offset 0x10000000f\n"
                   "Got position 0xF\n"
                   "Should be 0x10000000F\n",
                   misplaced_line("PR_Seek64 to 0x10000000F", "0xF")},
        // NSPR's word is the offset asked for: only the file's own position
        // gives the fault away, and a line says that the two disagree.
        fault_case{"seek_lying", true,
                   "Error, could not seek to offset 0x10000000f\n"
                   "Got position 0xF\n"
                   "Should be 0x10000000F\n",
                   "Error, PR_Seek64 answered position 0x10000000F, but the "
                   "file's own position is 0xF (read without NSPR)\n" +
                       misplaced_line("PR_Seek64 to 0x10000000F", "0xF")},
        // Every byte read has the right value, 257 bytes on from the last:
        // the first read of each pair is wrong, the second reads elsewhere.
        fault_case{"read_moves_257", true,
                   "Error, the read did not advance the position by one at "
                   "offset 0x1000f\n"
                   "Got position 0x10110\n"
                   "Should be 0x10010\n"
                   "Error, the read did not advance the position by one at "
                   "offset 0x10000000F\n"
                   "Got position 0x100000110\n"
                   "Should be 0x100000010\n",
                   misplaced_line("PR_Read of the byte at 0x1000F", "0x10110") +
                       misplaced_line("PR_Read of the byte at 0x10000000F", "0x100000110")},
        // The position stays where the reads past 64 KiB left it.
        fault_case{"seek_error", true, failed_seek_reports("PR_INVALID_ARGUMENT_ERROR"),
                   failed_seek_err},
        // Reads that the system refuses (EIO) are the system's: they judge
        // nothing, and share one line.
        fault_case{"read_error", true, "",
                   "Error, PR_Read of TEST_FILE refused by the system (PR_IO_ERROR): "
                   "EIO_WORDS\n",
                   status_not_judged},
        // Nothing could be written, so every read finds the end of the file.
        // Each read finds no byte at its place, wherever the one before left
        // it: the file ends below them all.
        fault_case{"write_enospc", false,
                   "Error, could not read the byte at offset 0x1000f\n"
                   "Got end of file\n"
                   "Should be 0x0F\n"
                   "Error, could not read the byte at offset 0x10010\n"
                   "Got end of file\n"
                   "Should be 0x10\n"
                   "Error, could not read the byte at offset 0x10000000F\n"
                   "Got end of file\n"
                   "Should be 0x0F\n"
                   "Error, could not read the byte at offset 0x100000010\n"
                   "Got end of file\n"
                   "Should be 0x10\n",
                   "Writing stopped at 0 MiB of 5.0 GiB: No space left on "
                   "device\n",
                   status_not_judged}),
    [](const ::testing::TestParamInfo<fault_case>& info) {
      return std::string(info.param.fault) + (info.param.quick ? "_on_the_scratch" : "");
    });

// A file cut short by its owner after it was prepared is the file's fault,
// not NSPR's: one line says so with both lengths.
TEST_F(CheckRun, FileCutShortAfterItWasPreparedIsNotNsprsFault) {
  SKIP_UNLESS_POSIX_PROGRAM();
  make_sparse_test_file(path);
  const program_result r = run_program(dir, "cut_at_nspr_open");
  // Both reads find the end of the file, which is below them wherever they
  // read: one line says why.
  EXPECT_EQ(r.out, output(std::string(eof_past_4g_reports) +
                          "Error, could not read the byte at offset 0x100000010\n"
                          "Got end of file\n"
                          "Should be 0x10\n"));
  EXPECT_EQ(r.err, "Error, the test file " + path +
                       " is 2147483648 bytes long, no longer the 5368709120 it "
                       "was prepared with: it was cut short; run again to "
                       "complete it\n");
  EXPECT_EQ(r.status, status_not_judged);
  EXPECT_EQ(file_length(path), 1ull << 31);
}

// A file system that states no room at all (no blocks, as smbnetfs answers)
// is written to: its room is not refused, and the run is judged.
TEST_F(CheckRun, RoomNotStatedIsNotRefused) {
  SKIP_UNLESS_POSIX_PROGRAM();
  make_short_test_file(path, five_gib - 1000);
  const nspr_verdict& v = nspr_verdict_here();
  const program_result r = run_program(dir, "statvfs_no_blocks");
  EXPECT_EQ(r.err, verdict_err(v, shown_path));
  EXPECT_EQ(r.out, output(v.reports));
  EXPECT_EQ(r.status, v.status);
  EXPECT_EQ(file_length(path), five_gib);
}

// Nothing is written where the file system has too little room for the file:
// a disk filled to the brim would read like NSPR's failure. A read-only one
// is said in the system's words, not as one without room.
TEST_F(CheckRun, TooLittleRoomWritesNothing) {
  SKIP_UNLESS_POSIX_PROGRAM();
  for (const char* fault : {"statvfs_1gib", "statvfs_read_only"})
  for (const std::uint64_t length : {std::uint64_t{0}, std::uint64_t{1} << 30}) {
    remove_tree(path);
    if (length)
      make_short_test_file(path, length);
    const program_result r = run_program(dir, fault);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string(fault) == "statvfs_1gib"
                         ? "Error, there is no room for " + path + ": " +
                               (length ? "4.0" : "5.0") + " GiB to write, 1.0 GiB free\n"
                         : "Error, could not write " + path + ": " +
                               program_strerror(EROFS) + "\n");
    EXPECT_EQ(r.status, status_not_judged);
    if (length) {
      EXPECT_EQ(file_length(path), length);
    } else {
      EXPECT_NE(access(path.c_str(), F_OK), 0) << "created in spite of it";
    }
  }
}

// A check that could not be made says why in one line, prints nothing on
// standard output and ends with -1; the name it could not open itself is
// never handed to NSPR.
struct unopened_case {
  const char* name;
  std::uint64_t length;  // of the file there; 0 for none
  const char* before_path, *after_path;  // the line after "Error, "
};

class NotOpened : public CheckRun,
                  public ::testing::WithParamInterface<unopened_case> {};

TEST_P(NotOpened, EndsTheRunWithItsReason) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const unopened_case& c = GetParam();
  if (c.length)
    make_short_test_file(path, c.length);
  const program_result r = run_program(dir, "open_eacces");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error, " + std::string(c.before_path) + path + c.after_path +
                       "\n");
  EXPECT_EQ(r.status, status_not_judged);
  if (!c.length) {
    EXPECT_NE(access(path.c_str(), F_OK), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotOpened,
    ::testing::Values(
        unopened_case{"new_file", 0, "could not create ", ": Permission denied"},
        unopened_case{"short_file", five_gib - 1000, "could not open ",
                      " to complete it: Permission denied"},
        unopened_case{"complete_file_by_nspr", five_gib, "could not open ",
                      " through NSPR: PR_NO_ACCESS_RIGHTS_ERROR (Permission "
                      "denied)"}),
    [](const ::testing::TestParamInfo<unopened_case>& info) {
      return std::string(info.param.name);
    });

// The DIRECTORY argument takes the place of the temporary directory, which
// here names nothing, with or without a separator at its end (on Windows
// either one).
TEST_F(CheckRun, DirectoryArgumentTakesThePlaceOfTheTempDir) {
  make_sparse_test_file(path);
  const std::string name = "testlargefile.txt";
  const std::string given = shown_path.substr(0, shown_path.size() - name.size() - 1);
  std::vector<std::string> forms = {given, given + "/"};
  if (!posix_program())
    forms.push_back(given + "\\");
  for (const std::string& form : forms) {
    run_options options;
    options.args = {form};
    const program_result r = run_program(dir + "/missing", options);
    const std::string shown =
        (form == given ? given + shown_path[given.size()] : form) + name;
    EXPECT_EQ(r.out, console_text(deletion_notice(shown))) << form;
    EXPECT_EQ(r.err, "") << form;
    EXPECT_EQ(r.status, 0) << form;
  }
}

// Named by TMPDIR or as the DIRECTORY argument, a path that is no directory
// is refused, and nothing is written anywhere else instead.
TEST_F(CheckRun, UnusableDirectoryIsRefused) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const std::string file = dir + "/file";
  write_bytes(file, 0, "x");
  const std::pair<std::string, int> cases[] = {{dir + "/missing", ENOENT},
                                               {file, ENOTDIR}};
  for (const bool as_argument : {false, true})
    for (const auto& c : cases) {
      run_options options;
      if (as_argument)
        options.args = {c.first};
      const program_result r = run_program(as_argument ? dir : c.first, options);
      EXPECT_EQ(r.out, "") << c.first;
      EXPECT_EQ(r.err, "Error, cannot use the directory " + c.first + ": " +
                           program_strerror(c.second) + "\n");
      EXPECT_EQ(r.status, status_not_judged) << c.first;
    }
  EXPECT_NE(access((dir + "/missing").c_str(), F_OK), 0);
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "TMPDIR was used instead";
  EXPECT_EQ(read_bytes(file, 0, 2), "x");
}

// A name from outside reaches standard error as text: no control character,
// C1 or bidirectional control that a terminal would obey, and one line.
TEST_F(CheckRun, NameWithControlsIsShownAsText) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const std::string missing = dir + "/esc\x1b]0;t\x07 c1\xc2\x9b bidi\xe2\x80\xae\xe2\x81\xa6 \xc3\xa9";
  run_options options;
  options.args = {missing};
  const program_result r = run_program(dir, options);
  EXPECT_EQ(r.err, "Error, cannot use the directory " + dir +
                       "/esc\\x1B]0;t\\x07 c1\\u009B bidi\\u202E\\u2066 \xc3\xa9: " +
                       program_strerror(ENOENT) + "\n");
  EXPECT_EQ(r.status, status_not_judged);
}

// Windows names a temporary directory whether or not it exists.
TEST_F(CheckRun, SaysWhenTheTempDirIsGone) {
  if (posix_program())
    GTEST_SKIP() << "a POSIX program checks TMPDIR itself";
  const std::string away = dir + ".away";
  ASSERT_EQ(rename(dir.c_str(), away.c_str()), 0);
  const program_result r = run_program(dir);
  ASSERT_EQ(rename(away.c_str(), dir.c_str()), 0);
  EXPECT_EQ(r.out, "");
  const std::string shown_dir = shown_path.substr(0, shown_path.rfind('\\') + 1);
  EXPECT_EQ(r.err.rfind("Error, cannot use the directory " + shown_dir + ": ", 0), 0u)
      << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
  EXPECT_EQ(r.status, status_not_judged);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// Output that is lost is no success; a failed check keeps its status 1.

struct lost_output_case {
  const char* name;
  output_to out;
  std::vector<std::string> args;
  const char* fault;
  int error;
  int status;
};

class LostOutput : public CheckRun,
                   public ::testing::WithParamInterface<lost_output_case> {};

TEST_P(LostOutput, IsReported) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const lost_output_case& c = GetParam();
  make_sparse_test_file(path);
  const bool answers = !c.args.empty() && (c.args[0] == "--help" || c.args[0] == "--version");
  const std::vector<std::string> formats =
      answers ? std::vector<std::string>{""}
              : std::vector<std::string>{"", "--format=tap", "--format=json"};
  // The same status and the same cause in every form.
  for (const std::string& format : formats) {
    SCOPED_TRACE(format);
    run_options options;
    options.out = c.out;
    options.args = c.args;
    if (!format.empty())
      options.args.push_back(format);
    options.fault = c.fault;
    const program_result r = run_program(dir, options);
    // A reader that closed the pipe on purpose is worth no line.
    const std::string probes_err = c.fault ? eof_past_4g_err : "";
    EXPECT_EQ(r.err, c.error == EPIPE ? probes_err
                                      : probes_err + "Error, could not write to standard output: " +
                                            program_strerror(c.error) + "\n");
    EXPECT_EQ(r.status, status_for(c.status));
  }
}

// A passing --quick has nothing to show: its output lost, in whichever form,
// leaves its status as it was.
TEST_F(CheckRun, LostOutputOfARunWithNothingToShowKeepsItsStatus) {
  SKIP_UNLESS_POSIX_PROGRAM();
  if (nspr_verdict_here().status != 0)
    GTEST_SKIP() << "the probes of an NSPR without large files fail on their own";
  for (const output_to out : {to_closed, to_full_device, to_broken_pipe})
    for (const char* format : {"--format=text", "--format=tap", "--format=json"}) {
      SCOPED_TRACE(std::to_string(out) + format);
      run_options options;
      options.out = out;
      options.args = {"--quick", format};
      EXPECT_EQ(run_program(dir, options).status, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostOutput,
    ::testing::Values(
        lost_output_case{"closed", to_closed, {}, nullptr, EBADF, status_not_judged},
        // The scratch file must not take standard output's number, and
        // every call runs however its line fares.
        lost_output_case{"closed_with_the_calls_on_a_scratch_file", to_closed,
                         {"--quick", "--all"}, nullptr, EBADF, status_of_the_calls},
        lost_output_case{"full_with_the_calls_on_a_scratch_file", to_full_device,
                         {"--quick", "--all"}, nullptr, ENOSPC, status_of_the_calls},
        lost_output_case{"full", to_full_device, {}, nullptr, ENOSPC, status_not_judged},
        lost_output_case{"broken_pipe", to_broken_pipe, {}, nullptr, EPIPE,
                         status_not_judged},
        lost_output_case{"closed_after_a_failed_probe", to_closed, {},
                         "eof_past_4g", EBADF, 1},
        lost_output_case{"full_after_a_failed_probe", to_full_device, {},
                         "eof_past_4g", ENOSPC, 1},
        lost_output_case{"version_full", to_full_device, {"--version"}, nullptr,
                         ENOSPC, status_not_judged},
        lost_output_case{"help_broken_pipe", to_broken_pipe, {"--help"}, nullptr,
                         EPIPE, status_not_judged}),
    [](const ::testing::TestParamInfo<lost_output_case>& info) {
      return std::string(info.param.name);
    });

// What someone else may have put at the test file's name in a shared
// directory. The victim, where there is one, must come through unchanged.
struct planted_case {
  const char* name;
  const char* reason;
  void (*plant)(const std::string& path, const std::string& victim);
  bool on_windows_too;
};

class Planted : public CheckRun,
                public ::testing::WithParamInterface<planted_case> {};

TEST_P(Planted, IsRefusedWithoutWritingAnything) {
  if (!GetParam().on_windows_too)
    SKIP_UNLESS_POSIX_PROGRAM();
  if (std::string(GetParam().name) == "other_users_file" && geteuid() != 0)
    GTEST_SKIP() << "giving a file to another user needs root";
  write_bytes(victim, 0, "precious");
  GetParam().plant(path, victim);

  const program_result r = run_program(dir);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, console_text("Error, will not use " + shown_path + ": " +
                                GetParam().reason + "\n"));
  EXPECT_EQ(r.status, status_not_judged);
  EXPECT_EQ(read_bytes(victim, 0, 100), "precious");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Planted,
    ::testing::Values(
        planted_case{"link_to_a_file", "it is a symbolic link",
                     [](const std::string& p, const std::string& v) {
                       ASSERT_EQ(symlink(v.c_str(), p.c_str()), 0);
                     },
                     false},
        planted_case{"dangling_link", "it is a symbolic link",
                     [](const std::string& p, const std::string& v) {
                       ASSERT_EQ(symlink((v + "-new").c_str(), p.c_str()), 0);
                     },
                     false},
        planted_case{"directory", "it is not a regular file",
                     [](const std::string& p, const std::string&) {
                       ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
                     },
                     true},
        planted_case{"fifo", "it is not a regular file",
                     [](const std::string& p, const std::string&) {
                       ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
                     },
                     false},
        planted_case{"hard_link", "it has other hard links",
                     [](const std::string& p, const std::string& v) {
                       ASSERT_EQ(link(v.c_str(), p.c_str()), 0);
                     },
                     true},
        planted_case{"other_users_file", "it belongs to another user; give another directory",
                     [](const std::string& p, const std::string&) {
                       write_bytes(p, 0, "short");
                       ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
                     },
                     false}),
    [](const ::testing::TestParamInfo<planted_case>& info) {
      return std::string(info.param.name);
    });

// Standard output may be thrown away, as in `>/dev/null 2>>log`: the log
// still says why.
TEST_F(CheckRun, RefusalWithStandardOutputThrownAwayStillSaysWhy) {
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  run_options options;
  options.out = to_null_device;
  const program_result r = run_program(dir, options);
  EXPECT_EQ(r.err, console_text("Error, will not use " + shown_path +
                                ": it is not a regular file\n"));
  EXPECT_EQ(r.status, status_not_judged);
}

TEST_F(CheckRun, DanglingLinkCreatesNothing) {
  SKIP_UNLESS_POSIX_PROGRAM();
  ASSERT_EQ(symlink((dir + "/target").c_str(), path.c_str()), 0);
  run_program(dir);
  EXPECT_NE(access((dir + "/target").c_str(), F_OK), 0);
}

// The length of a file past 4 GiB must be seen exactly, also by a 32-bit
// program, for it to be completed rather than left short.
// Cut 16 MiB short and 16 bytes into a period, so that the seam lies in one.
TEST_F(CheckRun, CompletesAFileCutShortPast4GiB) {
  const std::uint64_t cut = five_gib - (16 << 20) + 16;
  if (free_bytes(dir) < five_gib - cut + (1ull << 30))
    GTEST_SKIP() << "completing the file needs 1 GiB free in " << dir;
  make_short_test_file(path, cut);

  const program_result r = run_program(dir);
  EXPECT_EQ(r.out, output());
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(file_length(path), five_gib);
  for (const std::uint64_t at : {cut - 16, five_gib - 256}) {
    const std::string bytes = read_bytes(path, at, 256);
    ASSERT_EQ(bytes.size(), 256u);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      ASSERT_EQ(static_cast<unsigned char>(bytes[i]), pattern_at(at + i))
          << "at offset " << at + i;
  }
}

TEST_F(CheckRun, FirstRunWritesTheWholePatternAndALaterRunReusesIt) {
  // The builds on the patched NSPR prove their probes on a complete test
  // file (the sparse one of the verdict's case), and leave the writing of
  // 5 GiB to the builds that write it anyway.
  if (call_verdicts() == "fixed")
    GTEST_SKIP() << "the patched NSPR's builds reuse the other builds' proof of the writing";
  if (free_bytes(dir) < five_gib + (1ull << 30))
    GTEST_SKIP() << "the real first run needs 6 GiB free in " << dir;
  const program_result first = run_program(dir);
  EXPECT_EQ(first.out, output());
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.status, 0);
  ASSERT_EQ(file_length(path), five_gib);
  EXPECT_EQ(first_pattern_break(path), five_gib);

  const file_state before = state_of(path);
  const program_result later = run_program(dir);
  EXPECT_EQ(later.out, output());
  EXPECT_EQ(later.status, 0);
  EXPECT_EQ(state_of(path), before);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  take_program_arguments(argc, argv);
  return RUN_ALL_TESTS();
}
