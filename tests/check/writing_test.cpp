// How the program writes the test file, end to end: what a person sees on a
// terminal, a file size limit, failed writes and runs that overlap.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "check_run.h"

namespace {

const std::uint64_t gib = 1ull << 30;
const std::uint64_t quarter_gib = gib / 4;
const std::uint64_t eighth_gib = gib / 8;

// The lines drawn on the terminal, each without the blanks that cover the
// rest of a longer line drawn before it.
std::vector<std::string> drawn_lines(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find_first_of("\r\n", start);
    if (end == std::string::npos)
      end = err.size();
    std::string line = err.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty())
      lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Whether all of line has the form of a scanf format, which takes at most
// one number, the percentage: that must not be below the last one, which
// starts as the percentage at which the writing starts.
bool matches(const std::string& line, const char* format,
             int* last_percent = nullptr) {
  int percent = last_percent ? *last_percent : 0, end = -1;
  const std::string with_end = std::string(format) + "%n";
  if (last_percent)
    std::sscanf(line.c_str(), with_end.c_str(), &percent, &end);
  else
    std::sscanf(line.c_str(), with_end.c_str(), &end);
  if (end != static_cast<int>(line.size()))
    return false;
  if (!last_percent)
    return true;
  const bool onwards = percent >= *last_percent;
  *last_percent = percent;
  return onwards;
}

bool enough_room(const std::string& dir, std::uint64_t bytes) {
  return free_bytes(dir) >= bytes + gib;
}

// A quarter of a gigabyte, written slowly, so that the line is redrawn many
// times.
TEST_F(CheckRun, ShowsHowTheWritingGoesOnATerminal) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_TERMINALS();
  const std::uint64_t cut = five_gib - quarter_gib;
  if (!enough_room(dir, five_gib - cut))
    GTEST_SKIP() << "needs 1.25 GiB free in " << dir;
  make_short_test_file(path, cut);
  run_options options;
  options.stderr_on_terminal = true;
  options.fault = "write_slowly";

  const program_result r = run_program(dir, options);
  EXPECT_EQ(r.out, output());
  EXPECT_EQ(r.status, 0);
  std::string verdict;
  const std::string err = before_verdict(r.err, &verdict);
  EXPECT_EQ(verdict.rfind("passed: NSPR ", 0), 0u) << r.err;
  const std::vector<std::string> lines = drawn_lines(err);
  ASSERT_GE(lines.size(), 3u) << r.err;
  const std::string writing = "Writing " + path + ": ";
  int last_percent = 95;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    ASSERT_EQ(lines[i].rfind(writing, 0), 0u) << lines[i];
    EXPECT_TRUE(matches(lines[i].substr(writing.size()),
                        "%*d.%*d of 5.0 GiB (%d%%), %*d MiB/s, %*d:%*2d left",
                        &last_percent))
        << lines[i];
  }
  EXPECT_TRUE(matches(lines.back(), "Wrote 256 MiB in %*d:%*2d (%*d MiB/s)"))
      << lines.back();
  EXPECT_EQ(err.back(), '\n');
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line, then redraws";
}

// Everything drawn between two returns or line ends, blanks included.
std::vector<std::string> drawn_segments(const std::string& err) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (std::size_t end; (end = err.find_first_of("\r\n", start)) != std::string::npos;
       start = end + 1)
    segments.push_back(err.substr(start, end - start));
  segments.push_back(err.substr(start));
  return segments;
}

// A long directory, as a mount point is: the line is shortened, not wrapped
// onto a new line at every redraw, and no blank line follows the last one.
TEST_F(CheckRun, ProgressLineFitsTheTerminal) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_TERMINALS();
  const std::uint64_t cut = five_gib - eighth_gib;
  if (!enough_room(dir, five_gib - cut))
    GTEST_SKIP() << "needs 1.125 GiB free in " << dir;
  const std::string deep = dir + "/a-rather-long-directory-name/as-a-mount-point-has";
  ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
  const std::string file = deep + "/testlargefile.txt";
  ASSERT_GT(file.size(), 80u) << "longer than either terminal is wide";
  for (const unsigned short columns : {40, 80}) {
    make_short_test_file(file, cut);
    run_options options;
    options.stderr_on_terminal = true;
    options.terminal_columns = columns;
    options.fault = "write_slowly";
    const program_result r = run_program(deep, options);
    EXPECT_EQ(r.status, 0) << columns;
    // The verdict's line is written once, and may wrap.
    std::string verdict;
    const std::string err = before_verdict(r.err, &verdict);
    EXPECT_NE(verdict, "") << r.err;
    const std::vector<std::string> lines = drawn_lines(err);
    ASSERT_GE(lines.size(), 2u) << columns << " columns: " << r.err;
    EXPECT_EQ(lines[0].rfind("Writing", 0), 0u) << lines[0];
    const std::vector<std::string> segments = drawn_segments(err);
    for (const std::string& s : segments)
      EXPECT_LT(s.size(), columns) << columns << " columns: '" << s << "'";
    EXPECT_EQ(err.find('\n'), err.size() - 1) << columns << " columns: " << r.err;
  }
}

TEST_F(CheckRun, WritesNothingToStandardErrorWhenItIsNoTerminal) {
  const std::uint64_t cut = five_gib - (64 << 20);
  if (!enough_room(dir, five_gib - cut))
    GTEST_SKIP() << "needs 1 GiB free in " << dir;
  make_short_test_file(path, cut);
  const program_result r = run_program(dir);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, output());
  EXPECT_EQ(r.status, 0);
}

// A limit below 5 GiB stops the writing as a full disk would; the reads past
// it find the end of the file, and a later run without it completes the file
// (the limit lies below the probes past 4 GiB: it writes the last GiB).
// Off a terminal, as in a CI log, the cause is the one line on standard
// error; on one it ends the progress line, and the verdict follows.
TEST_F(CheckRun, FileSizeLimitIsReportedAndALaterRunCompletesTheFile) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_TERMINALS();
  const std::uint64_t cut = four_gib - (1 << 20);
  if (!enough_room(dir, five_gib - cut))
    GTEST_SKIP() << "needs 2 GiB free in " << dir;
  make_short_test_file(path, cut);
  const std::string stopped =
      std::string("Writing stopped at 4.0 GiB of 5.0 GiB: ") + program_strerror(EFBIG);
  for (const bool terminal : {false, true}) {
    run_options limited;
    limited.file_size_limit = four_gib;
    limited.stderr_on_terminal = terminal;
    const program_result r = run_program(dir, limited);
    EXPECT_EQ(r.out, output(eof_past_4g_reports));
    EXPECT_EQ(r.status, 1);
    if (terminal) {
      std::string verdict;
      const std::vector<std::string> lines = drawn_lines(before_verdict(r.err, &verdict));
      // The read after the first at the end is at that read's place, not at
      // its own: it judges nothing.
      EXPECT_EQ(verdict.rfind("failed 1 check, 1 not judged: NSPR ", 0), 0u) << r.err;
      ASSERT_EQ(lines.size(), 2u) << r.err;
      EXPECT_EQ(lines[0], stopped);
      EXPECT_EQ(lines[1] + "\n", eof_past_4g_err);
    } else {
      EXPECT_EQ(r.err, stopped + "\n" + eof_past_4g_err);
    }
    ASSERT_EQ(file_length(path), four_gib);
    EXPECT_EQ(first_pattern_break(path, cut), four_gib);
  }

  const program_result later = run_program(dir);
  EXPECT_EQ(later.out, output());
  EXPECT_EQ(later.status, 0);
  ASSERT_EQ(file_length(path), five_gib);
  EXPECT_EQ(first_pattern_break(path, cut), five_gib);
}

// Where the directory's file system holds no file as large as the test
// file, the line says so in its words, exactly; it is a finding, as any
// limit on file size. The file is a kilobyte short of that limit.
TEST_F(CheckRun, FileSystemsLargestFileIsSaidInItsWords) {
  if (!limits_reach_the_program())
    GTEST_SKIP() << "a limit would not reach the program itself";
  const std::uint64_t largest = 0xFFFFFFFF;
  make_short_test_file(path, largest - 1000);
  run_options options;
  options.fault = "mounted_as_vfat";
  options.file_size_limit = largest;
  const program_result r = run_program(dir, options);
  EXPECT_EQ(r.err, "Writing stopped at 4294967295 bytes of 5368709120: vfat holds no file "
                   "larger than 4294967295 bytes\n" + eof_past_4g_err);
  EXPECT_EQ(r.out, output(eof_past_4g_reports));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(file_length(path), largest);
}

// A failed write, final flush, sync or close is where the writing stopped,
// not a success, and leaves large-file reading unjudged: status -1, though
// every probe passes. The file is one kilobyte short, so that the writing is
// brief.
struct stop_case {
  const char* fault;
  int error;
};

class WritingStopped : public CheckRun,
                       public ::testing::WithParamInterface<stop_case> {};

TEST_P(WritingStopped, IsShownWithItsCause) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_TERMINALS();
  const std::string line = std::string("Writing stopped at 5.0 GiB of 5.0 GiB: ") +
                           program_strerror(GetParam().error);
  for (const bool on_terminal : {true, false}) {
    make_short_test_file(path, five_gib - 1000);
    run_options options;
    options.fault = GetParam().fault;
    options.stderr_on_terminal = on_terminal;

    const program_result r = run_program(dir, options);
    if (on_terminal)
      EXPECT_EQ(drawn_lines(r.err), std::vector<std::string>{line}) << r.err;
    else
      EXPECT_EQ(r.err, line + "\n");
    EXPECT_EQ(r.out, output());
    EXPECT_EQ(r.status, status_not_judged);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WritingStopped,
                         ::testing::Values(stop_case{"write_enospc", ENOSPC},
                                           stop_case{"flush_enospc", ENOSPC},
                                           stop_case{"sync_eio", EIO},
                                           stop_case{"close_eio", EIO}),
                         [](const ::testing::TestParamInfo<stop_case>& info) {
                           return std::string(info.param.fault);
                         });

void wait_for_writing_to_start(const std::string& path,
                               std::uint64_t bytes = 1) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (access(path.c_str(), F_OK) != 0 || file_length(path) < bytes) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "nothing written";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A signal that asks the program to stop ends the progress line with where
// the writing stopped, then the process, by that signal as before; the file
// left is a short file of the pattern that a later run completes.
TEST_F(CheckRun, StopSignalEndsTheWritingWithItsLine) {
  SKIP_UNLESS_POSIX_PROGRAM();
  SKIP_UNLESS_TERMINALS();
  if (!enough_room(dir, five_gib))
    GTEST_SKIP() << "needs 6 GiB free in " << dir;
  const std::pair<int, bool> cases[] = {
      {SIGTERM, true}, {SIGINT, true}, {SIGHUP, true}, {SIGTERM, false}};
  for (const auto& c : cases) {
    remove_tree(path);
    run_options options;
    options.stderr_on_terminal = c.second;
    running_program run;
    start_program(&run, dir, options);
    wait_for_writing_to_start(path, 16 << 20);
    kill(run.pid, c.first);
    const program_result r = finish_program(&run);
    EXPECT_EQ(r.status, 128 + c.first) << strsignal(c.first);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = drawn_lines(r.err);
    ASSERT_FALSE(lines.empty()) << strsignal(c.first);
    // In MiB below 1 GiB, as a prompt stop is; in GiB where the writing
    // went on that far before the signal came.
    const std::string end = " of 5.0 GiB: " + std::string(strsignal(c.first));
    EXPECT_TRUE(matches(lines.back(), ("Writing stopped at %*d MiB" + end).c_str()) ||
                matches(lines.back(), ("Writing stopped at %*d.%*d GiB" + end).c_str()))
        << lines.back();
    EXPECT_EQ(r.err.back(), '\n');
    if (!c.second) {
      EXPECT_EQ(lines.size(), 1u) << r.err;
    }
    const std::uint64_t left = file_length(path);
    EXPECT_GE(left, 16u << 20);
    EXPECT_LT(left, five_gib);
    EXPECT_EQ(first_pattern_break(path, left - (1 << 20)), left);
  }
}

// With too little memory for its writing buffers, as under `ulimit -v`, the
// run says so and ends; it never aborts. The limit is a mebibyte above what
// the program needs to answer --version, short of the two it writes through.
TEST_F(CheckRun, TooLittleMemoryForTheBuffersIsSaid) {
  if (!limits_reach_the_program())
    GTEST_SKIP() << "an emulator or a sanitizer takes memory limits for itself";
  run_options version;
  version.args = {"--version"};
  std::uint64_t enough = 0;
  for (std::uint64_t limit = 1 << 20; limit < (64u << 20) && !enough;
       limit += 128 << 10) {
    version.memory_limit = limit;
    if (run_program(dir, version).status == 0)
      enough = limit;
  }
  ASSERT_NE(enough, 0u) << "--version never ran";
  run_options options;
  options.memory_limit = enough + (1 << 20);
  options.file_size_limit = 1 << 20;  // should the buffers fit after all
  const program_result r = run_program(dir, options);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error, could not write " + path +
                       ": not enough memory for its buffers\n");
  EXPECT_EQ(r.status, status_not_judged);
}

// Runs started together complete the file once: one writes, the others wait
// for it, and a run that waits on a terminal says so there. The file is cut
// short by a quarter of a gigabyte: the first run alone writes it from
// nothing.
TEST_F(CheckRun, OverlappingRunsWriteTheFileOnce) {
  SKIP_UNLESS_TERMINALS();
  const std::uint64_t cut = five_gib - quarter_gib;
  if (!enough_room(dir, five_gib - cut))
    GTEST_SKIP() << "needs 1.25 GiB free in " << dir;
  make_short_test_file(path, cut);
  running_program runs[3];
  // The writing is slowed where it can be, so that the third run surely
  // starts while it goes on, however fast the disk and slow the build.
  run_options writer;
  if (posix_program())
    writer.fault = "write_slowly";
  start_program(&runs[0], dir, writer);
  start_program(&runs[1], dir, writer);
  run_options on_terminal;
  on_terminal.stderr_on_terminal = posix_program();
  wait_for_writing_to_start(path, cut + 1);
  start_program(&runs[2], dir, on_terminal);

  for (running_program& run : runs) {
    const program_result r = finish_program(&run);
    EXPECT_EQ(r.out, output());
    EXPECT_EQ(r.status, 0);
    std::string verdict;
    if (&run == &runs[2] && posix_program()) {
      EXPECT_EQ(before_verdict(r.err, &verdict),
                "Waiting for the process that holds the lock on " + shown_path +
                    " to finish writing it\n");
      EXPECT_EQ(verdict.rfind("passed: NSPR ", 0), 0u) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
  ASSERT_EQ(file_length(path), five_gib);
  EXPECT_EQ(first_pattern_break(path, cut), five_gib);
}

}  // namespace
