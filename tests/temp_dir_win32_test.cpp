/*
 * Compares user_temp_dir() with GetTempPathA, then points TMP, the variable Windows looks at
 * first, to overlong paths that must be refused.
 */
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

class UserTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char value[32768];
    const DWORD n = GetEnvironmentVariableA("TMP", value, sizeof value);
    // On success n leaves out the null. It is 0 when TMP is unset or empty, and TearDown then
    // removes the variable.
    had_tmp = n > 0 && n < sizeof value;
    if (had_tmp)
      old_tmp.assign(value, n);
  }
  void TearDown() override {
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
  // A path of 259 characters takes 260 with its separator, which leaves MAX_PATH, 260, no room for
  // the null.
  for (const std::size_t length : {std::size_t{259}, std::size_t{300}}) {
    const std::string long_dir = "C:\\" + std::string(length - 3, 'd');
    SetEnvironmentVariableA("TMP", long_dir.c_str());
    std::string dir = "unchanged";
    EXPECT_FALSE(user_temp_dir(&dir)) << length;
    EXPECT_EQ(dir, "unchanged");
  }
}

}  // namespace
