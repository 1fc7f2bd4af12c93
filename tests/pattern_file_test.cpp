/*
 * Runs prepare_test_file with a target of 3000 bytes and checks both its answer and what is on
 * disk. The fixture gives each test a scratch directory; a typical test puts a file, a directory
 * or nothing at path, calls prepare, then uses expect_ready or checks the refusal. The
 * parameterised fixtures add starting lengths below the target, which must be completed, and at or
 * above it, which must be left alone. One test holds the lock itself to see that a second run
 * waits.
 */
#include "pattern_file.h"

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

  // Reads path at the time of the call, so a test can point it elsewhere first.
  preparation prepare() { return prepare_test_file(path, false, target); }

  // Which file is at path now.
  file_id id_at_path() const {
    file_id id = {0, 0};
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      id_of(f, &id);
      std::fclose(f);
    }
    return id;
  }

  void expect_ready(const preparation& p) const {
    EXPECT_EQ(p.outcome, file_ready);
    EXPECT_EQ(p.why, "");
    // Opening the path again shows that the prepared file is the one the name leads to now.
    EXPECT_TRUE(p.id == id_at_path()) << "not the file at " << path;
  }

  std::string dir, path;
};

TEST_F(PrepareTestFile, NameIsTheOneUsersAreToldToDelete) {
  EXPECT_STREQ(test_file_name, "testlargefile.txt");
  EXPECT_EQ(test_file_length, 5ull << 30);
}

TEST_F(PrepareTestFile, CreatesAMissingFile) {
  expect_ready(prepare());
  EXPECT_EQ(file_length(path), target);
  // A break reported at the length itself means that no byte before it was wrong.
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

  expect_ready(prepare());
  ASSERT_EQ(file_length(path), target);
  EXPECT_EQ(read_bytes(path, 0, f.length), before);
  // The pattern goes by the offset in the file, not in the tail: after 300 bytes of x the first
  // new byte is 300 mod 256, or 44.
  const std::string tail = read_bytes(path, f.length, target - f.length);
  for (std::uint64_t i = 0; i < tail.size(); ++i)
    ASSERT_EQ(static_cast<unsigned char>(tail[i]), pattern_at(f.length + i))
        << "at offset " << f.length + i;
}

// 300 falls inside a block of 256, 512 on the edge of one, and target - 1 leaves a single byte to
// add.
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
  const auto written = std::filesystem::last_write_time(path);

  expect_ready(prepare());
  // One byte more is asked for than was written, so that a file that grew would not compare equal.
  // The time below catches a rewrite with the same bytes.
  EXPECT_EQ(read_bytes(path, 0, GetParam() + 1), content);
  EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

// Another run is writing the file: this one waits for it, then finds the file
// complete and leaves what that run wrote as it is.
TEST_F(PrepareTestFile, WaitsForTheRunThatHoldsTheLock) {
  const char* why = nullptr;
  std::string failure;
  std::FILE* other = open_for_append(path, &why, &failure);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(lock_for_writing(other, false));
  // Atomic because the test reads it while the thread may be setting it; prepared is plain and is
  // read only after the join.
  std::atomic<bool> returned{false};
  preparation prepared;
  std::thread waiting([&] {
    prepared = prepare();
    returned = true;
  });
  // A run that did not wait would normally return well within this time. On a slow machine the
  // sleep may miss that, but it cannot fail a run that waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(returned);
  const std::string written(target, 'z');
  std::fwrite(written.data(), 1, written.size(), other);
  // Closing writes out what fwrite buffered and releases the lock, so the waiting run finds the
  // full length; without it the join would hang.
  std::fclose(other);
  waiting.join();
  EXPECT_TRUE(returned);
  expect_ready(prepared);
  EXPECT_EQ(read_bytes(path, 0, target + 1), written);
}

// The run stops at a file it cannot create: nothing is left for NSPR to open
// by name.
TEST_F(PrepareTestFile, SaysWhyAFileCannotBeCreated) {
  path = dir + "/missing/" + test_file_name;
  const preparation p = prepare();
  EXPECT_EQ(p.outcome, file_not_opened);
  EXPECT_FALSE(p.completing);
  EXPECT_NE(p.why, "");
}

TEST_F(PrepareTestFile, RefusesADirectoryAtTheName) {
  std::filesystem::create_directory(path);
  const preparation p = prepare();
  EXPECT_EQ(p.outcome, file_refused);
  EXPECT_EQ(p.why, "it is not a regular file");
}

INSTANTIATE_TEST_SUITE_P(Lengths, LeavesALongEnoughFile,
                         ::testing::Values(target, target + 1, 2 * target));

}  // namespace
