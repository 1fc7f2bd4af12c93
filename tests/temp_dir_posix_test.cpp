/*
 * Checks what user_temp_dir() makes of TMPDIR by changing that variable in the test's own process,
 * with a fixture that saves its value before each test and puts it back afterwards.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "scratch.h"

namespace {

class UserTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    had_tmpdir = old != nullptr;
    // Copied, since a later setenv() may overwrite or free what getenv() returned.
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

TEST_F(UserTempDir, UsesTmpWithoutTmpdir) {
  // Null stands for an unset variable; one set to nothing must give the same result.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value)
      setenv("TMPDIR", value, 1);
    else
      unsetenv("TMPDIR");
    std::string dir;
    EXPECT_TRUE(user_temp_dir(&dir));
    EXPECT_EQ(dir, "/tmp/");
  }
}

TEST_F(UserTempDir, EndsTmpdirInOneSeparator) {
  for (const std::string& value : {scratch, scratch + "/"}) {
    setenv("TMPDIR", value.c_str(), 1);
    std::string dir;
    EXPECT_TRUE(user_temp_dir(&dir));
    EXPECT_EQ(dir, scratch + "/");
  }
}

TEST_F(UserTempDir, RefusesATmpdirThatIsNoDirectory) {
  // A regular file, so that this path exists and is still refused.
  write_bytes(scratch + "/file", 0, "x");
  for (const std::string& value : {scratch + "/missing", scratch + "/file"}) {
    setenv("TMPDIR", value.c_str(), 1);
    std::string dir = "unchanged";
    EXPECT_FALSE(user_temp_dir(&dir)) << value;
    EXPECT_EQ(dir, "unchanged");
  }
}

}  // namespace
