/*
 * Checks on POSIX systems how user_temp_dir chooses a directory from TMPDIR and how usable_dir
 * accepts, completes or refuses one. SetUp saves TMPDIR and makes a scratch directory before each
 * test, and TearDown removes it and puts the variable back, so a test may change both. The
 * functions answer true or false and hand back the path and the reason for a refusal through
 * pointers.
 */
#include "directory.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <string>

#include "scratch.h"

namespace {

class UserTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    // Unset and empty are kept apart, so that TearDown can put back exactly what was there.
    had_tmpdir = old != nullptr;
    // Copied, because a later setenv may overwrite what getenv's pointer refers to.
    if (old)
      old_tmpdir = old;
    scratch = make_scratch_dir();
  }
  void TearDown() override {
    remove_tree(scratch);
    if (had_tmpdir)
      setenv("TMPDIR", old_tmpdir.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

  bool had_tmpdir = false;
  std::string old_tmpdir, scratch;
};

TEST_F(UserTempDir, IsTmpdirOrElseTmp) {
  // An empty value counts as unset: null and "" both give /tmp. "/some/where" comes back as it is,
  // with no separator added.
  for (const char* value : {static_cast<const char*>(nullptr), "", "/some/where"}) {
    if (value)
      setenv("TMPDIR", value, 1);
    else
      unsetenv("TMPDIR");
    std::string dir;
    EXPECT_TRUE(user_temp_dir(&dir));
    EXPECT_EQ(dir, value && *value ? value : "/tmp");
  }
}

TEST_F(UserTempDir, UsableDirEndsInOneSeparator) {
  for (const std::string& value : {scratch, scratch + "/"}) {
    std::string dir, why;
    EXPECT_TRUE(usable_dir(value, &dir, &why));
    EXPECT_EQ(dir, scratch + "/");
    EXPECT_EQ(why, "");
  }
}

TEST_F(UserTempDir, NamesWhyADirectoryCannotBeUsed) {
  write_bytes(scratch + "/file", 0, "x");
  const std::pair<std::string, std::string> cases[] = {
      {scratch + "/missing", "No such file or directory"},
      {scratch + "/file", "Not a directory"}};
  for (const auto& c : cases) {
    // Filled beforehand to show that a refusal leaves the caller's path alone.
    std::string dir = "unchanged", why;
    EXPECT_FALSE(usable_dir(c.first, &dir, &why)) << c.first;
    EXPECT_EQ(dir, "unchanged");
    EXPECT_EQ(why, "cannot use the directory " + c.first + ": " + c.second);
  }
}

// A relative directory is joined to the current one as it is, so that the
// notice names a path that works from anywhere; links are not resolved.
// Made absolute and resolved: the run uses the directory it checked, which
// a link's owner cannot re-point.
TEST_F(UserTempDir, RelativeDirectoryIsMadeAbsoluteAndResolved) {
  char* old = getcwd(nullptr, 0);
  ASSERT_NE(old, nullptr);
  // The link's target is relative, so it resolves beside the link: "link/" must come out as
  // scratch + "/real/".
  ASSERT_EQ(system(("mkdir '" + scratch + "/-' '" + scratch + "/real' && ln -s real '" +
                    scratch + "/link'").c_str()), 0);
  // The current directory belongs to the whole process, so it is put back at the end for later
  // tests.
  ASSERT_EQ(chdir(scratch.c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"-", scratch + "/-/"}, {".", scratch + "/"}, {"link/", scratch + "/real/"},
      {"real", scratch + "/real/"}};
  for (const auto& c : cases) {
    std::string dir, why;
    EXPECT_TRUE(usable_dir(c.first, &dir, &why)) << c.first << ": " << why;
    EXPECT_EQ(dir, c.second);
  }
  std::string dir, why;
  EXPECT_FALSE(usable_dir("missing", &dir, &why));
  // Even for a missing directory the reason gives the absolute path, not the bare "missing".
  EXPECT_EQ(why, "cannot use the directory " + scratch +
                     "/missing: No such file or directory");
  EXPECT_EQ(chdir(old), 0);
  std::free(old);
}

// Anyone could swap the test file in a directory that all may write unless
// its sticky bit keeps them to their own files.
TEST_F(UserTempDir, RefusesADirectoryOthersCanRewriteUnlessSticky) {
  const std::string others = "others can write it and it is not sticky; chmod o-w or chmod +t " +
                             scratch + ", or give a directory of your own, or one like /tmp";
  const std::string group = "its group can write it and it is not sticky; chmod g-w or chmod +t " +
                            scratch + ", or give a directory of your own, or one like /tmp";
  // Write permission for others is reported before the group's: 0773 lets both write, yet expects
  // the text about others. In 0720 the group's write bit alone is enough for a refusal.
  const std::pair<mode_t, std::string> cases[] = {
      {0777, others}, {0773, others}, {01777, ""}, {0770, group},
      {0720, group},  {01770, ""}, {0700, ""}};
  for (const auto& c : cases) {
    // Set with chmod because, unlike a mode given at creation, it is not narrowed by the umask.
    ASSERT_EQ(chmod(scratch.c_str(), c.first), 0);
    std::string dir, why;
    EXPECT_EQ(usable_dir(scratch, &dir, &why), c.second.empty()) << std::oct << c.first;
    EXPECT_EQ(why, c.second.empty() ? "" : "will not use " + scratch + ": " + c.second)
        << std::oct << c.first;
  }
}

}  // namespace
