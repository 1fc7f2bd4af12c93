/*
 * Runs prepare_test_file() with a target of 3000 bytes instead of 5 GiB and reads back what is on
 * disk. A missing file is created, a shorter one keeps its bytes and gets the pattern after them,
 * and one that has reached the target stays untouched. One test also holds the lock through its
 * own handle while a thread prepares the same path.
 */
#include "test_file.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "safe_file.h"
#include "scratch.h"

namespace {

// Small enough to write in a moment; not a multiple of 256, so that the last
// block is partial too.
const std::uint64_t target = 3000;

class PrepareTestFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_scratch_dir();
    path = dir + "/" + test_file_name;
  }
  void TearDown() override { remove_tree(dir); }

  bool prepare() {
    refusal.clear();
    return prepare_test_file(path, false, &refusal, target);
  }

  std::string dir, path, refusal;
};

TEST_F(PrepareTestFile, NameIsTheOneUsersAreToldToDelete) {
  EXPECT_STREQ(test_file_name, "testlargefile.txt");
  EXPECT_EQ(test_file_length, 5ull << 30);
}

TEST_F(PrepareTestFile, CreatesAMissingFile) {
  EXPECT_TRUE(prepare());
  EXPECT_EQ(refusal, "");
  EXPECT_EQ(file_length(path), target);
  // A first break at the file's length means that no byte differs from the pattern.
  EXPECT_EQ(first_pattern_break(path), target);
}

struct short_file {
  const char* name;
  std::uint64_t length;
  bool of_pattern;  // else of 'x' bytes, which the completion must keep
};

class CompletesAShortFile : public PrepareTestFile,
                            public ::testing::WithParamInterface<short_file> {};

TEST_P(CompletesAShortFile, FromItsLengthOn) {
  const short_file& f = GetParam();
  if (f.of_pattern)
    write_pattern(path, 0, f.length);
  else
    write_bytes(path, 0, std::string(f.length, 'x'));
  set_length(path, f.length);
  const std::string before = read_bytes(path, 0, f.length);

  EXPECT_TRUE(prepare());
  ASSERT_EQ(file_length(path), target);
  EXPECT_EQ(read_bytes(path, 0, f.length), before);
  const std::string tail = read_bytes(path, f.length, target - f.length);
  // The pattern goes by the offset in the file, not in tail: with a length of 300, tail[0] must be
  // pattern_at(300).
  for (std::uint64_t i = 0; i < tail.size(); ++i)
    ASSERT_EQ(static_cast<unsigned char>(tail[i]), pattern_at(f.length + i))
        << "at offset " << f.length + i;
}

// In blocks of 256 bytes, 300 ends 44 bytes into the second, 512 ends exactly on a boundary and
// 2049 is one byte past the eighth.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CompletesAShortFile,
    ::testing::Values(short_file{"empty", 0, false},
                      short_file{"one_byte", 1, false},
                      short_file{"off_block_boundary", 300, false},
                      short_file{"on_block_boundary", 512, false},
                      short_file{"cut_short_pattern", 2049, true},
                      short_file{"one_byte_short", target - 1, true}),
    [](const ::testing::TestParamInfo<short_file>& info) {
      return std::string(info.param.name);
    });

class LeavesALongEnoughFile
    : public PrepareTestFile,
      public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(LeavesALongEnoughFile, AsItWas) {
  const std::string content(GetParam(), 'y');
  write_bytes(path, 0, content);
  // The time shows a rewrite even if it put back the same bytes.
  const auto written = std::filesystem::last_write_time(path);

  EXPECT_TRUE(prepare());
  EXPECT_EQ(read_bytes(path, 0, GetParam() + 1), content);
  EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

// Another run is writing the file: this one waits for it, then finds the file
// complete and leaves what that run wrote as it is.
TEST_F(PrepareTestFile, WaitsForTheRunThatHoldsTheLock) {
  const char* why = nullptr;
  std::FILE* other = open_for_append(path, &why);
  ASSERT_NE(other, nullptr);
  // Taken before the thread starts, or prepare() could get the lock first and write the pattern
  // itself.
  ASSERT_TRUE(lock_for_writing(other, false));
  std::atomic<bool> returned{false};
  std::thread waiting([&] {
    prepare();
    returned = true;
  });
  // A thread slow to start also leaves returned false, so a busy machine cannot make this check
  // fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(returned);
  const std::string written(target, 'z');
  std::fwrite(written.data(), 1, written.size(), other);
  // Closing flushes the buffered bytes before the handle goes, so the waiting run finds all 3000.
  std::fclose(other);
  // The thread writes refusal through prepare(), so it is read only after the join.
  waiting.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(refusal, "");
  EXPECT_EQ(read_bytes(path, 0, target + 1), written);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LeavesALongEnoughFile,
                         ::testing::Values(target, target + 1, 2 * target));

}  // namespace
