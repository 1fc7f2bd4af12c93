/*
 * Checks on Windows that user_temp_dir agrees with GetTempPathA and refuses an overlong path, and
 * that usable_dir completes a directory or explains its refusal. The fixture saves TMP and
 * restores it, since one test overwrites it for the whole process.
 */
#include "directory.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

class UserTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char value[32768];
    const DWORD n = GetEnvironmentVariableA("TMP", value, sizeof value);
    // The call returns 0 for an unset variable and the size needed for a buffer too small, so
    // neither counts as a value.
    had_tmp = n > 0 && n < sizeof value;
    if (had_tmp)
      old_tmp.assign(value, n);
  }
  void TearDown() override {
    // A null value deletes the variable.
    SetEnvironmentVariableA("TMP", had_tmp ? old_tmp.c_str() : nullptr);
  }

  bool had_tmp = false;
  std::string old_tmp;
};

TEST_F(UserTempDir, IsTheSystemsAndEndsInASeparator) {
  char expected[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, expected);
  ASSERT_GT(n, 0u);
  std::string dir;
  ASSERT_TRUE(user_temp_dir(&dir));
  EXPECT_EQ(dir, std::string(expected, n));
  EXPECT_EQ(dir.back(), '\\');
}

TEST_F(UserTempDir, RefusesAPathThatDoesNotFitTheBuffer) {
  // GetTempPathA appends a backslash: 259 characters become 260, and the terminating null no
  // longer fits in MAX_PATH, which is 260.
  for (const std::size_t length : {std::size_t{259}, std::size_t{300}}) {
    const std::string long_dir = "C:\\" + std::string(length - 3, 'd');
    SetEnvironmentVariableA("TMP", long_dir.c_str());
    std::string dir = "unchanged";
    EXPECT_FALSE(user_temp_dir(&dir)) << length;
    EXPECT_EQ(dir, "unchanged");
  }
}

TEST_F(UserTempDir, UsableDirTakesEitherSeparatorAndSaysWhyNot) {
  char temp[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  ASSERT_GT(n, 1u);
  // Drops the trailing backslash.
  const std::string bare(temp, n - 1);
  for (const std::string& value : {bare, bare + "\\", bare + "/"}) {
    std::string dir, why;
    EXPECT_TRUE(usable_dir(value, &dir, &why)) << value;
    EXPECT_EQ(dir.substr(0, bare.size()), bare);
    EXPECT_EQ(dir.size(), bare.size() + 1) << dir;
  }
  std::string dir = "unchanged", why;
  EXPECT_FALSE(usable_dir(bare + "\\missing-dir", &dir, &why));
  EXPECT_EQ(dir, "unchanged");
  // Only the start is compared, as the system's own wording follows it.
  EXPECT_EQ(why.rfind("cannot use the directory " + bare + "\\missing-dir: ", 0), 0u)
      << why;
}

}  // namespace
