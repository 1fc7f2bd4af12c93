// The program in a directory that others may write, end to end: the test
// file is the user's alone, a file swapped in is never judged, a FIFO made in
// the moment before the program's own open cannot stall it, and a directory
// where anyone could swap the file is refused.

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "check_run.h"

namespace {

// Two users other than the tests' own, as Debian has them.
const int daemon_uid = 1, daemon_gid = 1;
const int nobody_uid = 65534, nobody_gid = 65534;
const std::uint64_t gib_bytes = 1ull << 30;

#define SKIP_UNLESS_ROOT()                                                  \
  if (geteuid() != 0)                                                       \
  GTEST_SKIP() << "running the program as other users needs root"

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

// Runs the program as user uid, from a copy in the folder `programs` made
// inside dir, which that user can reach.
run_options as_user(const std::string& dir, int uid, int gid, run_options options = {}) {
  const std::string programs = dir + "/programs";
  EXPECT_EQ(mkdir(programs.c_str(), 0755), 0);
  copy_program_for_all(programs, &options);
  options.uid = uid;
  options.gid = gid;
  return options;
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

// A short file that only its owner could open is completed and made 0600.
// One that others could open, from an older version or a copy, is replaced by
// a new file, so that nothing they opened on it reaches the new one; the limit
// of 1 MiB on file size keeps the new file's writing brief.
TEST_F(CheckRun, ShortFileIsCompletedOnlyWhenNoOtherCouldOpenIt) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const std::pair<mode_t, bool> cases[] = {
      {0600, false}, {0700, false}, {0640, true}, {0604, true}, {0666, true}};
  for (const auto& c : cases) {
    make_short_test_file(path, five_gib - 1000);
    ASSERT_EQ(chmod(path.c_str(), c.first), 0);
    // Open, as another user's descriptor would be: a replaced file has no
    // name left.
    const int old = open(path.c_str(), O_RDONLY);
    ASSERT_GE(old, 0);
    const program_result r =
        run_program(dir, c.second ? limited_to_a_mebibyte() : run_options());
    struct stat st;
    ASSERT_EQ(fstat(old, &st), 0);
    close(old);
    EXPECT_EQ(st.st_nlink == 0, c.second) << std::oct << c.first;
    EXPECT_EQ(mode_of(path), 0600u) << std::oct << c.first;
    EXPECT_EQ(file_length(path), c.second ? 1u << 20 : five_gib) << std::oct << c.first;
    const std::uint64_t tail = c.second ? 0 : five_gib - (1 << 20);
    EXPECT_EQ(first_pattern_break(path, tail), file_length(path)) << std::oct << c.first;
    EXPECT_EQ(r.out, output(c.second ? eof_past_4g_reports : "")) << std::oct << c.first;
    EXPECT_EQ(r.status, c.second ? 1 : 0) << std::oct << c.first;
  }
}

// Another user opens a short file they could read, from an older version,
// and holds its lock from before the owner's run.
pid_t hold_lock_as(int uid, int gid, const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0)
    return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0
                       ? open(path.c_str(), O_RDONLY)
                       : -1;
    const char done = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    if (write(ready[1], &done, 1) != 1 || done != 'y')
      _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char done = 'n';
  const bool held = read(ready[0], &done, 1) == 1 && done == 'y';
  close(ready[0]);
  if (!held && pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

TEST_F(CheckRun, LockThatAnotherUserTookBeforeDoesNotStallTheRun) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_ROOT();
  make_short_test_file(path, five_gib - 1000);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  const pid_t holder = hold_lock_as(nobody_uid, nobody_gid, path);
  ASSERT_GT(holder, 0) << "the other user could not lock the file";
  run_options options = limited_to_a_mebibyte();
  options.seconds = 60;
  const program_result r = run_program(dir, options);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, output(eof_past_4g_reports));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(open_error_as(nobody_uid, nobody_gid, path), EACCES);
}

// The user's own file at the name, shorter than a test file: it is no test
// file of this program's, and is left exactly as it was.
TEST_F(CheckRun, UsersOwnShortFileIsRefusedAndLeftAsItWas) {
  const std::string text(100 << 10, 'x');
  write_bytes(path, 0, text);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  const file_state before = state_of(path);
  const program_result r = run_program(dir);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, console_text("Error, will not use " + shown_path +
                                ": it is shorter than a test file and does not "
                                "hold its pattern\n"));
  EXPECT_EQ(r.status, status_not_judged);
  EXPECT_EQ(read_bytes(path, 0, 200 << 10), text);
  EXPECT_EQ(state_of(path), before);
}

// A file of the user's as long as a test file or longer, whose bytes around
// the probes are not the pattern, is no test file: refused, never called
// damaged nor offered for deletion (JSON's delete is null), and left as it
// was. A damaged test file, whose bytes around them are the pattern, is
// still the program's (WrongBytes).
TEST_F(CheckRun, UsersLargeFileIsRefusedAndLeftAsItWas) {
  const struct {
    const char* name;
    std::uint64_t wrong_at;  // a byte that breaks the pattern; 0: all zeros
  } cases[] = {{"zeros, as truncate makes them", 0},
               {"the pattern but for a byte beside the probes past 64 KiB", 0x10100},
               {"the pattern but for a byte past 4 GiB", 0x100000100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_own_files();
    if (c.wrong_at) {
      make_sparse_test_file(path);
      write_bytes(path, c.wrong_at, "x");
    } else {
      write_bytes(path, 0, "");
      set_length(path, 6 * gib_bytes);
    }
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    const file_state before = state_of(path);
    const std::string refusal = console_text(
        "Error, will not use " + shown_path +
        ": it is as long as a test file but does not hold a test file's pattern, so it "
        "is not one; give another directory, or move it away\n");
    const program_result r = run_program(dir);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, refusal);
    EXPECT_EQ(r.status, status_not_judged);
    run_options json;
    json.args = {"--format=json"};
    const program_result j = run_program(dir, json);
    EXPECT_NE(j.out.find("\"delete\": null"), std::string::npos) << j.out;
    EXPECT_EQ(j.err, refusal);
    EXPECT_EQ(state_of(path), before);
  }
}

// A file of the user's as long as a test file whose bytes cannot be read
// without NSPR (a failing disk) is not proven the program's: refused in
// every form, with the system's words and what to do, never offered for
// deletion, and left as it was.
TEST_F(CheckRun, UsersUnreadableFileIsRefusedAndLeftAsItWas) {
  SKIP_UNLESS_POSIX_PROGRAM();
  write_bytes(path, 0, "");
  set_length(path, 6 * gib_bytes);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  const file_state before = state_of(path);
  const std::string refusal =
      "Error, will not use " + shown_path +
      ": it could not be read to tell whether it is a test file (the program's own pread "
      "failed: " + program_strerror(EIO) + "); check the disk, or give another directory\n";
  for (const char* form : {"--format=text", "--format=tap", "--format=json"}) {
    SCOPED_TRACE(form);
    run_options options;
    options.args = {form};
    options.fault = "own_pread_eio";
    const program_result r = run_program(dir, options);
    EXPECT_EQ(r.err, refusal);
    EXPECT_EQ(r.status, status_not_judged);
    EXPECT_EQ(r.out.find("Please delete"), std::string::npos) << r.out;
    if (std::string(form) == "--format=json") {
      EXPECT_NE(r.out.find("\"delete\": null"), std::string::npos) << r.out;
    }
    if (std::string(form) == "--format=tap") {
      EXPECT_NE(r.out.find("\nBail out! "), std::string::npos) << r.out;
    }
    EXPECT_EQ(state_of(path), before);
  }
}

// Another user could once open the file and take its lock, so that the next
// run waited for ever; now they cannot open it at all.
TEST_F(CheckRun, AnotherUserCannotOpenTheFileSoTheRunCompletes) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  // The program's copy lies inside the test's own directory, which goes with
  // the test however it ends.
  run_options as_daemon = as_user(dir, daemon_uid, daemon_gid, limited_to_a_mebibyte());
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
}

// Something put at the name at the wrong moment is refused before NSPR is
// handed the name, or right after it opened it, and nothing is probed: a
// FIFO made before the program's own open (NSPR's open of it would wait for
// a writer for ever), or a file of wrong bytes renamed into place between
// the preparation and the NSPR open.
struct planted_late_case {
  const char* fault;
  const char* reason;
};

class PlantedLate : public CheckRun,
                    public ::testing::WithParamInterface<planted_late_case> {};

TEST_P(PlantedLate, IsRefusedUnprobed) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const bool swap = std::string(GetParam().fault) == "swap_at_nspr_open";
  if (swap) {
    make_sparse_test_file(path);
    make_sparse_test_file(path + ".swap", {{0x1000F, 0xAB}});
  }
  run_options options;
  options.fault = GetParam().fault;
  options.seconds = 30;
  const program_result r = run_program(dir, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error, will not use " + path + ": " + GetParam().reason + "\n");
  EXPECT_EQ(r.status, status_not_judged);
  if (swap) {
    EXPECT_NE(access((path + ".swap").c_str(), F_OK), 0) << "no swap happened";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedLate,
    ::testing::Values(
        planted_late_case{"fifo_at_create", "it is not a regular file"},
        planted_late_case{"swap_at_nspr_open", "it was replaced after it was prepared"}),
    [](const ::testing::TestParamInfo<planted_late_case>& info) {
      return std::string(info.param.fault);
    });

// @DIR@ stands for the directory at fault, @ABOVE@ for " (above it)" where
// it is one above the directory given, @WHO@ for another user's name.
const char others_refusal[] =
    "others can write @IT@ and it is not sticky; chmod o-w or chmod +t @DIR@, or give a "
    "directory of your own, or one like /tmp";
const char group_refusal[] =
    "@ITS_GROUP@ can write it and it is not sticky; chmod g-w or chmod +t @DIR@, or give a "
    "directory of your own, or one like /tmp";
const char owner_refusal[] =
    "@IT@ belongs to another user, who can rename or remove what is in it; give a "
    "directory of your own, or one like /tmp";
const char acl_refusal[] =
    "an entry of the ACL of @IT@ lets u:@WHO@ write it and it is not sticky; setfacl -x "
    "u:@WHO@ @DIR@, or give a directory of your own, or one like /tmp";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A refusal of the directory at fault, as the program words it.
std::string refusal_for(const char* refusal, const std::string& dir, bool above) {
  const struct passwd* daemon = getpwuid(daemon_uid);
  std::string text = replaced(refusal, "@ITS_GROUP@", above ? "the group of @IT@" : "its group");
  text = replaced(text, "@IT@", above ? dir + " (above it)" : "it");
  text = replaced(text, "@WHO@", daemon ? daemon->pw_name : std::to_string(daemon_uid));
  return replaced(text, "@DIR@", dir);
}

// Gives uid write on path through an ACL entry, as setfacl -m u:UID:rwx
// does; false where the file system keeps no ACLs.
bool give_acl_write(const std::string& path, uid_t uid) {
  const std::uint32_t none = 0xFFFFFFFF;
  const struct {
    std::uint16_t tag, perm;
    std::uint32_t id;
  } acl[] = {{0x01, 7, none}, {0x02, 7, uid}, {0x04, 5, none}, {0x10, 7, none}, {0x20, 5, none}};
  std::string bytes("\x02\0\0\0", 4);
  for (const auto& e : acl) {
    const unsigned char entry[8] = {
        static_cast<unsigned char>(e.tag), static_cast<unsigned char>(e.tag >> 8),
        static_cast<unsigned char>(e.perm), static_cast<unsigned char>(e.perm >> 8),
        static_cast<unsigned char>(e.id), static_cast<unsigned char>(e.id >> 8),
        static_cast<unsigned char>(e.id >> 16), static_cast<unsigned char>(e.id >> 24)};
    bytes.append(reinterpret_cast<const char*>(entry), sizeof entry);
  }
  return setxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}

struct dir_mode_case {
  const char* name;
  mode_t mode;
  const char* refusal;  // nullptr where it is used
  int owner = -1;       // another user's uid, or the tests' own
  mode_t parent_mode = 0755;  // of the directory above it, the tests' own
  int parent_owner = -1;
  bool acl = false;         // an ACL entry gives another user write on it
  bool parent_acl = false;  // or on the one above it
  bool own_acl = false;     // an ACL entry gives the user write on it, and
                            // its mask, which the mode's group bits show
};

class DirectoryMode : public CheckRun,
                      public ::testing::WithParamInterface<dir_mode_case> {};

TEST_P(DirectoryMode, DecidesWhetherItIsUsed) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const dir_mode_case& c = GetParam();
  if (c.owner >= 0 || c.parent_owner >= 0)
    SKIP_UNLESS_ROOT();
  const std::string parent = dir + "/parent", shared = parent + "/shared";
  ASSERT_EQ(mkdir(parent.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
  ASSERT_EQ(chmod(parent.c_str(), c.parent_mode), 0);
  const std::string file = shared + "/testlargefile.txt";
  if (!c.refusal)
    make_sparse_test_file(file);
  if (c.owner >= 0) {
    ASSERT_EQ(chown(shared.c_str(), static_cast<uid_t>(c.owner), 0), 0);
  }
  if (c.parent_owner >= 0) {
    ASSERT_EQ(chown(parent.c_str(), static_cast<uid_t>(c.parent_owner), 0), 0);
  }
  if ((c.acl && !give_acl_write(shared, daemon_uid)) ||
      (c.parent_acl && !give_acl_write(parent, daemon_uid)) ||
      (c.own_acl && !give_acl_write(shared, geteuid())))
    GTEST_SKIP() << "the file system here keeps no ACLs";
  const bool above = c.parent_mode != 0755 || c.parent_owner >= 0 || c.parent_acl;
  const std::string at_fault = above ? parent : shared;

  for (const char* quick : {"", "--quick"}) {
    run_options options;
    options.args = {"--all", shared};
    if (*quick)
      options.args.insert(options.args.begin(), quick);
    const program_result r = run_program(dir, options);
    if (!c.refusal) {
      EXPECT_EQ(r.err, "") << quick;
      EXPECT_EQ(r.status, status_with_the_calls(nspr_verdict_here())) << quick;
    } else {
      EXPECT_EQ(r.out, "") << quick;
      EXPECT_EQ(r.err, "Error, will not use " + shared + ": " +
                           refusal_for(c.refusal, at_fault, above) + "\n")
          << quick;
      EXPECT_EQ(r.status, status_not_judged) << quick;
    }
  }
  if (c.refusal) {
    EXPECT_EQ(entries_of(shared), std::vector<std::string>{}) << "made something in it";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryMode,
    ::testing::Values(
        dir_mode_case{"world_writable", 0777, others_refusal},
        dir_mode_case{"writable_by_others_only", 0703, others_refusal},
        dir_mode_case{"sticky_like_tmp", 01777, nullptr},
        dir_mode_case{"group_writable", 0770, group_refusal},
        dir_mode_case{"group_writable_and_sticky", 01770, nullptr},
        dir_mode_case{"private", 0700, nullptr},
        dir_mode_case{"another_users", 0755, owner_refusal, daemon_uid},
        dir_mode_case{"another_users_sticky", 01777, owner_refusal, daemon_uid},
        dir_mode_case{"roots", 0755, nullptr, 0},
        dir_mode_case{"an_acl_lets_another_user_write", 0755, acl_refusal, -1, 0755, -1, true},
        dir_mode_case{"an_acl_lets_the_user_write", 0755, nullptr, -1, 0755, -1, false, false,
                      true},
        dir_mode_case{"under_a_world_writable_one", 0755, others_refusal, -1, 0777},
        dir_mode_case{"under_a_group_writable_one", 0755, group_refusal, -1, 0775},
        dir_mode_case{"under_another_users", 0755, owner_refusal, -1, 0755, daemon_uid},
        dir_mode_case{"under_one_an_acl_opens", 0755, acl_refusal, -1, 0755, -1, false, true},
        dir_mode_case{"under_a_sticky_one_like_tmp", 0700, nullptr, -1, 01777},
        dir_mode_case{"under_roots", 0755, nullptr, -1, 0755, 0}),
    [](const ::testing::TestParamInfo<dir_mode_case>& info) {
      return std::string(info.param.name);
    });

// In a user namespace that maps only the user, as a rootless container has,
// the machine's root shows as the overflow user: the directories it owns
// above the one given are used, and the rule on modes still holds.
TEST_F(CheckRun, RootlessUserNamespaceTakesTheMachinesRootForRoot) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_ROOT();
  if (emulated() || access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "a user namespace of its own needs unshare and no emulator";
  const std::string shared = dir + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chown(shared.c_str(), nobody_uid, nobody_gid), 0);
  run_options options = as_user(dir, nobody_uid, nobody_gid);
  const std::string program = options.program;
  options.program = "/usr/bin/unshare";

  options.args = {"--user", "--map-root-user", "--", "/bin/cat", "/proc/self/uid_map"};
  const program_result map = run_program(dir, options);
  if (map.status != 0)
    GTEST_SKIP() << "this machine gives users no namespaces of their own: " << map.err;
  std::istringstream words(map.out);
  long inside = -1, outside = -1, count = -1;
  words >> inside >> outside >> count;
  ASSERT_EQ(std::vector<long>({inside, outside, count}), std::vector<long>({0, nobody_uid, 1}))
      << "the namespace maps more than the user: " << map.out;

  for (const mode_t above : {0755, 0777}) {
    ASSERT_EQ(chmod(dir.c_str(), above), 0);
    options.args = {"--user", "--map-root-user", "--", program, "--quick", shared};
    const program_result r = run_program(dir, options);
    if (above == 0755) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
    } else {
      EXPECT_EQ(r.err, "Error, will not use " + shared + ": " +
                           refusal_for(others_refusal, dir, true) + "\n");
      EXPECT_EQ(r.status, status_not_judged);
    }
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entries_of(shared), std::vector<std::string>{});
  }
}

// A link to the directory, re-pointed by its owner while the run goes on,
// as the owner of a link in sticky /tmp could re-point it: the run goes on
// in the directory it checked, which it names by its resolved path, and puts
// nothing where the link points now.
TEST_F(CheckRun, DirectoryCheckedIsTheDirectoryUsed) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const std::string checked = dir + "/checked", swapped = dir + "/swapped",
                    link = dir + "/link";
  ASSERT_EQ(mkdir(checked.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(swapped.c_str(), 0700), 0);
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "--quick" : "a default run");
    remove_tree(link);
    ASSERT_EQ(symlink("checked", link.c_str()), 0);
    run_options options = quick ? run_options{} : limited_to_a_mebibyte();
    options.fault = "repoint_link";
    options.env = {"FAULT_LINK=" + link, "FAULT_LINK_TO=swapped"};
    options.args = {link};
    if (quick)
      options.args.insert(options.args.begin(), "--quick");
    const program_result r = run_program(dir, options);
    char target[64] = "";
    EXPECT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "swapped") << "the link was never re-pointed";
    EXPECT_EQ(entries_of(swapped), std::vector<std::string>{});
    if (quick) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, nspr_verdict_here().status);
      EXPECT_EQ(entries_of(checked), std::vector<std::string>{});
    } else {
      EXPECT_EQ(r.out, eof_past_4g_reports + deletion_notice(checked + "/testlargefile.txt"));
      EXPECT_EQ(file_length(checked + "/testlargefile.txt"), 1u << 20);
    }
  }
}

// A umask that takes the user's own rights away refuses nothing to a user
// other than root: the scratch's directory gets its mode before it is
// opened, and every file of the run its own mode.
TEST_F(CheckRun, UmaskWithoutTheUsersRightsRefusesNothing) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_ROOT();
  const std::string own = dir + "/own";
  ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
  ASSERT_EQ(chown(own.c_str(), daemon_uid, daemon_gid), 0);
  run_options options = as_user(dir, daemon_uid, daemon_gid);
  for (const int mask : {0400, 0477, 0777}) {
    SCOPED_TRACE(std::to_string(mask));
    options.umask = mask;
    options.args = {"--quick", "--all", own};
    const program_result quick = run_program(dir, options);
    EXPECT_EQ(quick.err.find("Error, could not create a scratch file"), std::string::npos)
        << quick.err;
    EXPECT_NE(quick.status, status_not_judged) << quick.err;
    EXPECT_EQ(entries_of(own), std::vector<std::string>{});
  }
}

// With every standard stream closed and neither /dev/null nor / to open in
// their place, the run does not go on: a file it made would take their
// numbers, and what it says would be written into that file.
TEST_F(CheckRun, ClosedStreamsWithNothingToFillThemEndTheRun) {
  SKIP_UNLESS_POSIX_PROGRAM();
  if (emulated())
    GTEST_SKIP() << "the shell would start the program without its emulator";
  run_options options;
  options.program = "/bin/sh";
  options.env = {"PROGRAM_PRELOAD=" + fault_preload()};
  options.args = {"-c",
                  "exec /usr/bin/env LD_PRELOAD=\"$PROGRAM_PRELOAD\" FAULT=root_unopenable "
                  "\"$0\" \"$@\" <&- >&- 2>&-",
                  program_under_test(), "--quick", dir};
  const program_result r = run_program(dir, options);
  EXPECT_EQ(r.status, status_not_judged);
  EXPECT_EQ(entries_of(dir), std::vector<std::string>{});
}

}  // namespace
