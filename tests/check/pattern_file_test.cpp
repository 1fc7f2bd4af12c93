#include "pattern_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "safe_file.h"
#include "scratch.h"

namespace {

// Small enough to write in a moment; not a multiple of 256, so that the last
// block is partial too.
const std::uint64_t target = 3000;

// What came of waiting for the lock while another run, which holds it,
// writes the file in steps.
struct growing_run {
  preparation prepared;
  bool returned_early;  // before the writer was done
  std::chrono::steady_clock::duration longest_pause;  // of the writer's
};

class PrepareTestFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_scratch_dir();
    path = dir + "/" + test_file_name;
  }
  void TearDown() override { remove_tree(dir); }

  preparation prepare() { return prepare_test_file(path, false, target); }

  // The file at path, opened and locked as another run writing it holds it.
  std::FILE* locked_by_another_run() const {
    const char* why = nullptr;
    std::string failure;
    std::FILE* other = open_for_append(path, &why, &failure);
    EXPECT_NE(other, nullptr) << failure;
    if (other) {
      EXPECT_EQ(try_lock_for_writing(other), lock_taken);
    }
    return other;
  }

  // Which file is at path now.
  file_id id_at_path() const {
    file_id id = {0, 0};
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      id_of(f, &id);
      std::fclose(f);
    }
    return id;
  }

  // Another run holds the lock and writes the pattern in steps, as a run
  // does, so that a wait that starts late still finds a file it may
  // complete.
  growing_run prepare_while_another_run_writes(lock_wait wait) {
    const std::string written = pattern_bytes(0, target);
    growing_run run = {};
    std::FILE* other = locked_by_another_run();
    if (!other)
      return run;
    std::atomic<bool> returned{false};
    std::thread waiting([&] {
      run.prepared = prepare_test_file(path, false, target, wait);
      returned = true;
    });
    using clock = std::chrono::steady_clock;
    clock::time_point last = clock::now();
    const auto note_pause = [&] {
      const clock::time_point now = clock::now();
      run.longest_pause = std::max(run.longest_pause, now - last);
      last = now;
    };
    const std::size_t step = 250;
    for (std::size_t done = 0; done < written.size(); done += step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      std::fwrite(written.data() + done, 1, step, other);
      std::fflush(other);
      note_pause();
    }
    run.returned_early = returned;
    std::fclose(other);
    note_pause();
    waiting.join();
    return run;
  }

  void expect_ready(const preparation& p) const {
    EXPECT_EQ(p.outcome, file_ready);
    EXPECT_EQ(p.why, "");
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
  EXPECT_EQ(first_pattern_break(path), target);
}

// A short file is completed from its length on when it holds the pattern, as
// one left by an interrupted run does; any other is left exactly as it was.
struct short_file {
  const char* name;
  std::uint64_t length;
  std::vector<byte_override> wrong;  // else all of it is pattern
  bool text;                         // of 'x' bytes, as a user's own file
};

class ShortFile : public PrepareTestFile,
                  public ::testing::WithParamInterface<short_file> {};

TEST_P(ShortFile, IsCompletedOnlyWhenItHoldsThePattern) {
  const short_file& f = GetParam();
  if (f.text)
    write_bytes(path, 0, std::string(f.length, 'x'));
  else
    write_pattern(path, 0, f.length);
  set_length(path, f.length);
  for (const byte_override& w : f.wrong)
    write_bytes(path, w.first, std::string(1, static_cast<char>(w.second)));
  const std::string before = read_bytes(path, 0, f.length);
  const bool completes = !f.text && f.wrong.empty();

  const preparation p = prepare();
  EXPECT_EQ(read_bytes(path, 0, f.length), before);
  if (!completes) {
    EXPECT_EQ(p.outcome, file_not_prepared);
    EXPECT_EQ(p.why, "will not use " + path +
                         ": it is shorter than a test file and does not hold "
                         "its pattern");
    EXPECT_EQ(file_length(path), f.length);
    return;
  }
  expect_ready(p);
  EXPECT_EQ(p.length, target);
  ASSERT_EQ(file_length(path), target);
  EXPECT_EQ(first_pattern_break(path), target);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ShortFile,
    ::testing::Values(short_file{"empty", 0, {}, false},
                      short_file{"one_byte", 1, {}, false},
                      short_file{"off_block_boundary", 300, {}, false},
                      short_file{"on_block_boundary", 512, {}, false},
                      short_file{"cut_short_pattern", 2049, {}, false},
                      short_file{"one_byte_short", target - 1, {}, false},
                      short_file{"text_file", 300, {}, true},
                      short_file{"one_byte_of_text", 1, {}, true},
                      short_file{"first_byte_wrong", 2049, {{0, 0xFF}}, false},
                      short_file{"last_byte_wrong", 2049, {{2048, 0xFF}}, false}),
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

  const preparation p = prepare();
  expect_ready(p);
  EXPECT_EQ(p.length, GetParam());
  EXPECT_EQ(read_bytes(path, 0, GetParam() + 1), content);
  EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

// A run waits while the run that holds the lock makes the file grow, then
// finds it complete and leaves what that run wrote as it is. The writer
// takes longer in all than a window, and grows the file by far more than the
// wait asks in each.
TEST_F(PrepareTestFile, WaitsForTheRunThatHoldsTheLockWhileTheFileGrows) {
  const lock_wait wait = {std::chrono::seconds(2), 100};
  growing_run run = {};
  // A writer that a loaded machine stalls for a whole window did not keep
  // the wait going: such an attempt proves nothing, and is made again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    run = prepare_while_another_run_writes(wait);
    if (!run.returned_early || run.longest_pause < wait.window)
      break;
    std::filesystem::remove(path);
  }
  EXPECT_FALSE(run.returned_early)
      << run.prepared.why << "; the writer paused for at most "
      << std::chrono::duration<double>(run.longest_pause).count() << " s";
  expect_ready(run.prepared);
  EXPECT_EQ(run.prepared.written, 0u);
  EXPECT_EQ(file_length(path), target);
  EXPECT_EQ(first_pattern_break(path), target);
}

// A lock held on a file that does not grow, grows by a byte now and then,
// or is only lengthened by holes, may be held for ever, by anyone who could
// once open the file: the wait ends, and nothing is written.
struct holder_step {
  std::size_t written;   // bytes of the pattern the holder writes at a time
  std::uint64_t hole;    // or the hole it lengthens the file by
};

class HeldLock : public PrepareTestFile,
                 public ::testing::WithParamInterface<holder_step> {};

TEST_P(HeldLock, EndsTheWaitUnlessTheFileGrowsEnough) {
#ifdef _WIN32
  if (GetParam().hole)
    GTEST_SKIP() << "the program tells a file's room from its length on Windows";
#endif
  write_pattern(path, 0, 100);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  std::FILE* other = locked_by_another_run();
  ASSERT_NE(other, nullptr);
  std::atomic<bool> returned{false};
  // The holder writes the pattern, so that a run slow to look at the file
  // still finds one it may complete.
  const holder_step step = GetParam();
  std::thread holder([&] {
    for (std::uint64_t length = 100; !returned; length += step.written + step.hole) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const std::string more = pattern_bytes(length, step.written);
      std::fwrite(more.data(), 1, more.size(), other);
      std::fflush(other);
      if (step.hole)
        set_length(path, length + step.hole);
    }
  });
  const lock_wait wait = {std::chrono::seconds(2), 1000};
  const auto started = std::chrono::steady_clock::now();
  const preparation p = prepare_test_file(path, false, target, wait);
  returned = true;
  holder.join();
  // A wait that any growth renews would never end; the bound above one
  // window is loose, as a loaded machine (or Wine's server) may stall a poll
  // for seconds.
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, wait.window);
  EXPECT_LT(waited, 5 * wait.window);
  std::fclose(other);
  EXPECT_EQ(p.outcome, file_not_prepared);
  EXPECT_EQ(p.why, "gave up waiting for the lock on " + path +
                       ": the data written into it has not grown by 1000 bytes in 2 seconds");
  if (!step.hole) {
    EXPECT_LT(file_length(path), 200u);
  }
}

// What the holder does every 200 ms: nothing, write a byte, or lengthen the
// file by a mebibyte of hole.
INSTANTIATE_TEST_SUITE_P(Growth, HeldLock,
                         ::testing::Values(holder_step{0, 0}, holder_step{1, 0},
                                           holder_step{0, 1 << 20}));

// The run stops at a file it cannot create: nothing is left for NSPR to open
// by name.
TEST_F(PrepareTestFile, SaysWhyAFileCannotBeCreated) {
  path = dir + "/missing/" + test_file_name;
  const preparation p = prepare();
  EXPECT_EQ(p.outcome, file_not_prepared);
  EXPECT_EQ(p.why.rfind("could not create " + path + ": ", 0), 0u) << p.why;
}

TEST_F(PrepareTestFile, RefusesADirectoryAtTheName) {
  std::filesystem::create_directory(path);
  const preparation p = prepare();
  EXPECT_EQ(p.outcome, file_not_prepared);
  EXPECT_EQ(p.why, "will not use " + path + ": it is not a regular file");
}

INSTANTIATE_TEST_SUITE_P(Lengths, LeavesALongEnoughFile,
                         ::testing::Values(target, target + 1, 2 * target));

}  // namespace
