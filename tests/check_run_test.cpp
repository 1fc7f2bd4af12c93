// The program end to end, on small fixtures in a temporary directory of each
// test's own, or under Wine in the Wine prefix's temporary directory.

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "check_run.h"

namespace {

// The file is already whole, so a run has nothing to write. Size alone would not show a rewrite
// with the same bytes: that would fill holes of the sparse file, which raises st_blocks, and move
// the modification time, so both are compared as well.
TEST_F(CheckRun, PassesOnACompleteFileAndLeavesItAsItWas) {
  make_sparse_test_file(path);
  struct stat before, after;
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  const program_result r = run_program(dir);
  EXPECT_EQ(r.out, output());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_blocks, before.st_blocks);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// One damaged file: the bytes that differ from the pattern, by offset, and the exact text the
// probes must print for them.
struct wrong_bytes_case {
  const char* name;
  std::vector<byte_override> wrong;
  const char* reports;
};

class WrongBytes : public CheckRun,
                   public ::testing::WithParamInterface<wrong_bytes_case> {};

// The file keeps its full length and only single bytes are wrong, so the run has to find them by
// reading. Findings go to standard output, standard error stays empty, and the status is 1 whether
// one byte is wrong or two.
TEST_P(WrongBytes, AreReportedAndFailTheRun) {
  make_sparse_test_file(path, GetParam().wrong);
  const program_result r = run_program(dir);
  EXPECT_EQ(r.out, output(GetParam().reports));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
}

// At the probed offsets the pattern's value is the low byte of the offset: 0x1000F and 0x10000000F
// both hold 0x0F. The texts are compared whole, including the case of hex digits: the offset in a
// run's first report is in lower case, as 0x1000f, and in a later report in upper case, as
// 0x10000000F in the case of two bytes.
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
                         "Should be 0x0F\n"}),
    [](const ::testing::TestParamInfo<wrong_bytes_case>& info) {
      // GoogleTest makes this part of the test's name, so it must be unique among the cases and
      // hold only letters, digits and underscores.
      return std::string(info.param.name);
    });

// A fault named to run_program() and the reports it must lead to. Without a file the program has
// to write its own first, which is what a failing write needs to show.
struct fault_case {
  const char* fault;
  bool with_file;  // a complete sparse file, else none
  const char* reports;
};

class Fault : public CheckRun, public ::testing::WithParamInterface<fault_case> {
};

// Each of these faults lets the probes run, so it ends in reports and status 1, unlike a file that
// cannot be opened, which ends in status_not_run and no output.
TEST_P(Fault, IsReportedAndFailsTheRun) {
  SKIP_UNLESS_POSIX_PROGRAM();
  if (GetParam().with_file)
    make_sparse_test_file(path);
  const program_result r = run_program(dir, GetParam().fault);
  EXPECT_EQ(r.out, output(GetParam().reports));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
}

// The expected values follow from where each read really happens. With seek_low32, 0x10000000F
// becomes 0xF, where the byte is 0x0F as wanted, and the next read at 0x10 finds 0x10, so the seek
// is the one report. With seek_error, the reads at 0x1000F and 0x10010 have left the position at
// 0x10011, so the two reads meant for past 4 GiB get 0x11 and 0x12.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fault,
    ::testing::Values(
        fault_case{"eof_past_4g", true,
                   "Error, could not read the byte at offset 0x10000000f\n"
                   "Got end of file\n"
                   "Should be 0x0F\n"
                   "Error, could not read the byte at offset 0x100000010\n"
                   "Got end of file\n"
                   "Should be 0x10\n"},
        // The bytes read at the wrong place have the right values: only the
        // position gives the fault away.
        fault_case{"seek_low32", true,
                   "Error, could not seek to offset 0x10000000f\n"
                   "Got position 0xF\n"
                   "Should be 0x10000000F\n"},
        // The position stays where the reads past 64 KiB left it.
        fault_case{"seek_error", true,
                   "Error, could not seek to offset 0x10000000f\n"
                   "Got error PR_INVALID_ARGUMENT_ERROR\n"
                   "Should be 0x10000000F\n"
                   "Error, not the expected value at offset 0x10000000F\n"
                   "Got 0x11\n"
                   "Should be 0x0F\n"
                   "Error, not the expected value at offset 0x100000010\n"
                   "Got 0x12\n"
                   "Should be 0x10\n"},
        fault_case{"read_error", true,
                   "Error, could not read the byte at offset 0x1000f\n"
                   "Got error PR_IO_ERROR\n"
                   "Should be 0x0F\n"
                   "Error, could not read the byte at offset 0x10010\n"
                   "Got error PR_IO_ERROR\n"
                   "Should be 0x10\n"
                   "Error, could not read the byte at offset 0x10000000F\n"
                   "Got error PR_IO_ERROR\n"
                   "Should be 0x0F\n"
                   "Error, could not read the byte at offset 0x100000010\n"
                   "Got error PR_IO_ERROR\n"
                   "Should be 0x10\n"},
        // Nothing could be written, so every read finds the end of the file.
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
                   "Should be 0x10\n"}),
    [](const ::testing::TestParamInfo<fault_case>& info) {
      return std::string(info.param.fault);
    });

// Both streams must stay empty, so the status is the one sign that nothing was judged. The last
// check makes sure that no file was left behind.
TEST_F(CheckRun, EndsSilentlyWhenTheFileCannotBeCreated) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const program_result r = run_program(dir, "open_eacces");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, status_not_run);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(CheckRun, EndsSilentlyWhenTmpdirIsNoDirectory) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const std::string file = dir + "/file";
  write_bytes(file, 0, "x");
  // Two ways for TMPDIR to be unusable: the name does not exist, or it exists but is a regular
  // file.
  for (const std::string& tmpdir : {dir + "/missing", file}) {
    const program_result r = run_program(tmpdir);
    EXPECT_EQ(r.out, "") << tmpdir;
    EXPECT_EQ(r.err, "") << tmpdir;
    EXPECT_EQ(r.status, status_not_run) << tmpdir;
  }
  EXPECT_NE(access((dir + "/missing").c_str(), F_OK), 0);
  // Two bytes are asked for where one was written, so that an appended byte would show as well as
  // a changed one.
  EXPECT_EQ(read_bytes(file, 0, 2), "x");
}

// Windows names a temporary directory whether or not it exists.
TEST_F(CheckRun, EndsSilentlyWhenTheTempDirIsGone) {
  if (posix_program())
    GTEST_SKIP() << "a POSIX program checks TMPDIR itself";
  // The directory is moved aside rather than removed, so that it can be put back for the rest of
  // the test.
  const std::string away = dir + ".away";
  ASSERT_EQ(rename(dir.c_str(), away.c_str()), 0);
  const program_result r = run_program(dir);
  // It is put back before the run's results are looked at, so that a failed expectation cannot
  // leave it under the other name. This rename would itself fail if the run had made a directory
  // of the old name with something in it.
  ASSERT_EQ(rename(away.c_str(), dir.c_str()), 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, status_not_run);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// What someone else may have put at the test file's name in a shared
// directory. The victim, where there is one, must come through unchanged.
struct planted_case {
  const char* name;
  const char* reason;
  // Returns nothing because the ASSERT macros need a void function. A failed one leaves only this
  // function, and the test that called it goes on. The lambdas below capture nothing, which is
  // what lets them convert to this pointer.
  void (*plant)(const std::string& path, const std::string& victim);
  bool on_windows_too;
};

class Planted : public CheckRun,
                public ::testing::WithParamInterface<planted_case> {};

// The refusal is the whole output: no probe is reported, and the status is status_not_run, not the
// 1 of a failed check.
TEST_P(Planted, IsRefusedWithoutWritingAnything) {
  if (!GetParam().on_windows_too)
    SKIP_UNLESS_POSIX_PROGRAM();
  // The name is compared with that of the case below, so the two have to be changed together.
  if (std::string(GetParam().name) == "other_users_file" && geteuid() != 0)
    GTEST_SKIP() << "giving a file to another user needs root";
  // The victim has to exist before anything is planted, as a hard link can only be made to an
  // existing file.
  write_bytes(victim, 0, "precious");
  GetParam().plant(path, victim);

  const program_result r = run_program(dir);
  EXPECT_EQ(r.out, console_text("Error, will not use " + shown_path + ": " +
                                GetParam().reason + "\n"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, status_not_run);
  // Up to 100 bytes are read though 8 were written, so that a victim that has grown fails too.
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
                       // Nothing creates the name the link points to; DanglingLinkCreatesNothing
                       // checks that a run does not either.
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
                       // Both names now stand for one file, so a write through the test file's
                       // name would change the victim. It is a regular file and no symbolic link:
                       // the link count of two is what tells it apart.
                       ASSERT_EQ(link(v.c_str(), p.c_str()), 0);
                     },
                     true},
        planted_case{"other_users_file", "it belongs to another user",
                     [](const std::string& p, const std::string&) {
                       // Written first and given away afterwards. Its few bytes make it a file cut
                       // short, which a run that accepted it would go on to complete.
                       write_bytes(p, 0, "short");
                       ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
                     },
                     false}),
    [](const ::testing::TestParamInfo<planted_case>& info) {
      return std::string(info.param.name);
    });

// Looks at the link's target itself, which Planted does not: opening a dangling link for creation
// would by default make the file it points to. What the run prints is left to the other test.
TEST_F(CheckRun, DanglingLinkCreatesNothing) {
  SKIP_UNLESS_POSIX_PROGRAM();
  ASSERT_EQ(symlink((dir + "/target").c_str(), path.c_str()), 0);
  run_program(dir);
  EXPECT_NE(access((dir + "/target").c_str(), F_OK), 0);
}

// The length of a file past 4 GiB must be seen exactly, also by a 32-bit
// program, for it to be completed rather than left short.
TEST_F(CheckRun, CompletesAFileCutShortPast4GiB) {
  // The file ends right after offset 0x10000000F, so the byte probed at 0x100000010 is the first
  // one missing. Cut to 32 bits, this length would read as 16.
  const std::uint64_t cut = 0x100000010;
  // Just under 1 GiB is to be written, and another is kept spare.
  if (free_bytes(dir) < five_gib - cut + (1ull << 30))
    GTEST_SKIP() << "completing the file needs 2 GiB free in " << dir;
  make_short_test_file(path, cut);

  const program_result r = run_program(dir);
  EXPECT_EQ(r.out, output());
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(file_length(path), five_gib);
  // The first stretch starts at 0x100000000, with 16 bytes from before the cut and 240 that the
  // run added, so a join that is off by even one byte shows. The second is the last 256 bytes of
  // the file.
  for (const std::uint64_t at : {cut - 16, five_gib - 256}) {
    const std::string bytes = read_bytes(path, at, 256);
    // A short read must end the test here, or the loop would pass on fewer bytes.
    ASSERT_EQ(bytes.size(), 256u);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      ASSERT_EQ(static_cast<unsigned char>(bytes[i]), pattern_at(at + i))
          << "at offset " << at + i;
  }
}

// The one test in this file that starts with no test file and has the program write all 5 GiB, so
// every byte is compared with the pattern, not only those the probes read.
TEST_F(CheckRun, FirstRunWritesTheWholePatternAndALaterRunReusesIt) {
  if (free_bytes(dir) < five_gib + (1ull << 30))
    GTEST_SKIP() << "the real first run needs 6 GiB free in " << dir;
  const program_result first = run_program(dir);
  EXPECT_EQ(first.out, output());
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.status, 0);
  ASSERT_EQ(file_length(path), five_gib);
  // The expected result is the file's length, so a break at any earlier offset fails.
  EXPECT_EQ(first_pattern_break(path), five_gib);

  // Taken after the first run has ended, so that a change can only come from the later one.
  struct stat before, after;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  const program_result later = run_program(dir);
  EXPECT_EQ(later.out, output());
  EXPECT_EQ(later.status, 0);
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_size, before.st_size);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest() comes first because it takes its own flags out of argv and lowers argc; what
  // remains is for the tests.
  take_program_arguments(argc, argv);
  return RUN_ALL_TESTS();
}
