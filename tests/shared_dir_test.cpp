// The program in a directory that others may write, end to end: the test
// file is the user's alone, a file swapped in is never judged, a FIFO made in
// the moment before the program's own open cannot stall it, and a directory
// where anyone could swap the file is refused.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "check_run.h"

namespace {

// Two users other than the tests' own, as Debian has them.
const int daemon_uid = 1, daemon_gid = 1;
const int nobody_uid = 65534, nobody_gid = 65534;

#define SKIP_UNLESS_ROOT()                                                  \
  if (geteuid() != 0)                                                       \
  GTEST_SKIP() << "running the program as other users needs root"

mode_t mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The errno with which another user fails to open path for reading; 0 when
// the open succeeds.
int open_error_as(int uid, int gid, const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
      _exit(255);
    _exit(open(path.c_str(), O_RDONLY) >= 0 ? 0 : errno);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// A limit of 1 MiB on file size makes a first run brief: it creates the file
// and stops writing at the limit.
run_options limited_to_a_mebibyte() {
  run_options options;
  options.file_size_limit = 1 << 20;
  return options;
}

TEST_F(CheckRun, NewFileIsTheUsersAlone) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const program_result r = run_program(dir, limited_to_a_mebibyte());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(file_length(path), 1u << 20);
  EXPECT_EQ(mode_of(path), 0600u);
}

TEST_F(CheckRun, FileOpenedToBeCompletedIsMadeTheUsersAlone) {
  SKIP_UNLESS_POSIX_PROGRAM();
  for (const mode_t mode : {0644, 0666, 0700}) {
    make_short_test_file(path, five_gib - 1000);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    const program_result r = run_program(dir);
    EXPECT_EQ(r.out, output()) << std::oct << mode;
    EXPECT_EQ(r.status, 0) << std::oct << mode;
    EXPECT_EQ(mode_of(path), 0600u) << std::oct << mode;
  }
}

// Another user could once open the file and take its lock, so that the next
// run waited for ever; now they cannot open it at all.
TEST_F(CheckRun, AnotherUserCannotOpenTheFileSoTheRunCompletes) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  const std::string programs = make_scratch_dir();
  run_options as_daemon = limited_to_a_mebibyte();
  as_daemon.program = copy_program_for_all(programs);
  as_daemon.uid = daemon_uid;
  as_daemon.gid = daemon_gid;
  const program_result first = run_program(dir, as_daemon);
  ASSERT_EQ(access(path.c_str(), F_OK), 0) << first.status << ": " << first.err;
  ASSERT_EQ(file_length(path), 1u << 20);
  EXPECT_EQ(open_error_as(nobody_uid, nobody_gid, path), EACCES);

  // The same file, owner and mode, now a kilobyte short, so that completing
  // it is brief.
  make_short_test_file(path, five_gib - 1000);
  as_daemon.file_size_limit = 0;
  as_daemon.seconds = 120;
  const program_result r = run_program(dir, as_daemon);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, output());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(file_length(path), five_gib);
  EXPECT_EQ(mode_of(path), 0600u);
  remove_tree(programs);
}

// The program's own open fails on the FIFO, and the run stops there rather
// than hand the name to NSPR, whose open would wait for a writer for ever.
TEST_F(CheckRun, FifoMadeBeforeTheProgramsOwnOpenEndsTheRun) {
  SKIP_UNLESS_POSIX_PROGRAM();
  run_options options;
  options.fault = "fifo_at_create";
  options.seconds = 30;
  const program_result r = run_program(dir, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error, could not create " + path + ": " +
                       std::strerror(ENXIO) + "\n");
  EXPECT_EQ(r.status, status_not_run);
}

// A file renamed into place between the preparation and the NSPR open holds
// wrong bytes that would be reported if it were probed.
TEST_F(CheckRun, FileSwappedAtTheNsprOpenIsRefusedUnprobed) {
  SKIP_UNLESS_POSIX_PROGRAM();
  make_sparse_test_file(path);
  make_sparse_test_file(path + ".swap", {{0x1000F, 0xAB}});
  run_options options;
  options.fault = "swap_at_nspr_open";
  options.seconds = 30;
  const program_result r = run_program(dir, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error, will not use " + path +
                       ": it was replaced after it was prepared\n");
  EXPECT_EQ(r.status, status_not_run);
  EXPECT_NE(access((path + ".swap").c_str(), F_OK), 0) << "no swap happened";
}

struct dir_mode_case {
  const char* name;
  mode_t mode;
  bool used;
};

class DirectoryMode : public CheckRun,
                      public ::testing::WithParamInterface<dir_mode_case> {};

TEST_P(DirectoryMode, DecidesWhetherItIsUsed) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const std::string shared = dir + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), GetParam().mode), 0);
  const std::string file = shared + "/testlargefile.txt";
  if (GetParam().used)
    make_sparse_test_file(file);

  const program_result r = run_program(shared);
  if (GetParam().used) {
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  } else {
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error, will not use " + shared +
                         ": others can write it and it is not sticky\n");
    EXPECT_EQ(r.status, status_not_run);
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "created in spite of it";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryMode,
    ::testing::Values(dir_mode_case{"world_writable", 0777, false},
                      dir_mode_case{"writable_by_others_only", 0703, false},
                      dir_mode_case{"sticky_like_tmp", 01777, true},
                      dir_mode_case{"group_writable", 0770, true},
                      dir_mode_case{"private", 0700, true}),
    [](const ::testing::TestParamInfo<dir_mode_case>& info) {
      return std::string(info.param.name);
    });

}  // namespace
