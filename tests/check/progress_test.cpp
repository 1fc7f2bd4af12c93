/*
 * Compares the lines that tell how a writing goes with their exact text, at fixed amounts, rates
 * and terminal widths. The tables hold finished lines or the arguments to make them, beside the
 * expected text; the tests around them drive a progress through start, advance and end with
 * standard error captured. Not shown, it may write only the reason for stopping; shown, its last
 * line must cover the one drawn before.
 */
#include "progress.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

const std::uint64_t gib = 1ull << 30;
const std::uint64_t mib = 1ull << 20;

struct line_case {
  const char* name;
  std::string line;
  std::string expected;
};

class ProgressLine : public ::testing::TestWithParam<line_case> {};

TEST_P(ProgressLine, ReadsAsItShould) {
  EXPECT_EQ(GetParam().line, GetParam().expected);
}

// 2254857831 of 5368709120 bytes is 2.1 of 5.0 GiB, or 42%; the 3113851289 left take 6 seconds at
// 480 MiB/s. 4 GiB left at 1 MiB/s is 4096 seconds, 1:08:16. A rate of 0 means none is known, and
// leaves out both the speed and the time left.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLine,
    ::testing::Values(
        line_case{"writing",
                  writing_line("/tmp/testlargefile.txt", 2254857831ull, 5 * gib,
                               480.0 * mib),
                  "Writing /tmp/testlargefile.txt: 2.1 of 5.0 GiB (42%), "
                  "480 MiB/s, 0:06 left"},
        line_case{"writing_before_a_rate_is_known",
                  writing_line("/t/f", 0, 5 * gib, 0),
                  "Writing /t/f: 0 MiB of 5.0 GiB (0%)"},
        line_case{"writing_for_over_an_hour",
                  writing_line("/t/f", gib, 5 * gib, 1.0 * mib),
                  "Writing /t/f: 1.0 of 5.0 GiB (20%), 1 MiB/s, 1:08:16 left"},
        line_case{"wrote", wrote_line(5 * gib, 11.0),
                  "Wrote 5.0 GiB in 0:11 (465 MiB/s)"},
        line_case{"wrote_part_of_the_file", wrote_line(gib, 125.0),
                  "Wrote 1.0 GiB in 2:05 (8 MiB/s)"},
        line_case{"stopped_by_a_limit", stopped_line(4 * gib, 5 * gib, std::strerror(EFBIG)),
                  std::string("Writing stopped at 4.0 GiB of 5.0 GiB: ") +
                      std::strerror(EFBIG)}),
    [](const ::testing::TestParamInfo<line_case>& info) {
      return std::string(info.param.name);
    });

// Off a terminal, where the output may be a log, the one line written is the
// reason a writing stopped short.
TEST(Progress, WhenNotShownSaysOnlyWhyTheWritingStopped) {
  // An empty reason stands for a writing that was not stopped, and expects no output.
  for (const std::string why : {"", "No space left on device", "Terminated"}) {
    testing::internal::CaptureStderr();
    progress p = start_progress(false, "/t/f", 0, 5 * gib);
    for (std::uint64_t at = 0; at <= 64 * mib; at += mib)
      advance_progress(&p, at);
    end_progress(&p, 64 * mib, why);
    show_waiting(false, "/t/f");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              why.empty() ? ""
                          : "Writing stopped at 64 MiB of 5.0 GiB: " + why + "\n");
  }
}

// A long directory, as a mount point is, on terminals of common widths.
struct fitted_case {
  const char* name;
  unsigned width;
  std::string path;
  std::string expected;
};

class FittedLine : public ::testing::TestWithParam<fitted_case> {};

TEST_P(FittedLine, FitsTheTerminal) {
  const fitted_case& c = GetParam();
  const std::string line =
      writing_line(c.path, 2254857831ull, 5 * gib, 480.0 * mib, c.width);
  EXPECT_EQ(line, c.expected);
  EXPECT_LT(line.size(), c.width);
}

const std::string long_path = "/media/user/USB STICK/some/deeper/folder/testlargefile.txt";

// Around the path the full line takes 52 characters, and at most width - 1 may be used. At 80 that
// leaves 27 for the path: 12 from each end and three dots. At 92 the 39-character path makes
// exactly 91. At 40 even the line without a path, 51 long, is cut to 36 and three dots.
INSTANTIATE_TEST_SUITE_P(
    Widths, FittedLine,
    ::testing::Values(
        fitted_case{"wide_enough", 200, long_path,
                    "Writing " + long_path + ": 2.1 of 5.0 GiB (42%), 480 MiB/s, 0:06 left"},
        fitted_case{"path_shortened_in_its_middle", 80, long_path,
                    "Writing /media/user/...argefile.txt: 2.1 of 5.0 GiB (42%), "
                    "480 MiB/s, 0:06 left"},
        fitted_case{"path_dropped", 40, long_path,
                    "Writing: 2.1 of 5.0 GiB (42%), 480 M..."},
        fitted_case{"path_that_just_fits", 92, "/media/user/USB STICK/testlargefile.txt",
                    "Writing /media/user/USB STICK/testlargefile.txt: 2.1 of 5.0 GiB "
                    "(42%), 480 MiB/s, 0:06 left"}),
    [](const ::testing::TestParamInfo<fitted_case>& info) {
      return std::string(info.param.name);
    });

// Width 0 means no limit. A line one shorter than the width is kept whole; at 3 there is no room
// for dots, so two bare characters remain.
TEST(Progress, FitLineCutsOnlyWhatDoesNotFit) {
  const std::string line = stopped_line(4 * gib, 5 * gib, std::strerror(EFBIG));
  EXPECT_EQ(fit_line(line, 0), line);
  EXPECT_EQ(fit_line(line, line.size() + 1), line);
  EXPECT_EQ(fit_line(line, 40), line.substr(0, 36) + "...");
  EXPECT_EQ(fit_line(line, 3), "Wr");
}

TEST(Progress, EndsWithOneLineOverTheLastDrawn) {
  testing::internal::CaptureStderr();
  progress p = start_progress(true, "/t/f", gib, 5 * gib);
  p.drawn_width = 90;  // as if a longer progress line were on the terminal
  end_progress(&p, 4 * gib, std::strerror(ENOSPC));
  const std::string expected = stopped_line(4 * gib, 5 * gib, std::strerror(ENOSPC));
  // The spaces wipe what is left of the 90 columns. The expected line must not be longer than 90,
  // or the unsigned subtraction wraps.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\r" + expected + std::string(90 - expected.size(), ' ') + "\n");
}

}  // namespace
