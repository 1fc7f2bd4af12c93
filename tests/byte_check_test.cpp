/*
 * Holds the byte, read, seek and advance checks to their exact text on std::cout and to their
 * results. The table's cases each start from a fresh stream state and see a first report; the
 * LaterReports tests make several calls after one reset, because a report leaves formatting behind
 * that changes how the next one writes its offset. Both go through the same capture, which swaps
 * the stream's buffer and nothing else.
 */
#include "byte_check.h"

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <prerror.h>
#include <sstream>
#include <string>

namespace {

// Captures what fn writes to std::cout, leaving the stream's formatting as fn
// left it, the way it stays in the program.
std::string captured(const std::function<void()>& fn) {
  std::ostringstream out;
  // Flags and fill belong to std::cout, not to its buffer, so they outlast the swap. The old
  // buffer must be back before out is destroyed, or std::cout would point at a dead one.
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  fn();
  std::cout.rdbuf(old);
  return out.str();
}

// The state standard output has before any report of a run.
void reset_cout() {
  // Replaces the whole set of flags, so that upper case or hexadecimal left by an earlier test in
  // the same process cannot reach this one.
  std::cout.flags(std::ios::dec | std::ios::skipws);
  std::cout.fill(' ');
}

struct report_case {
  const char* name;
  // Called only when its test runs, so a case can set NSPR's error just before the check that
  // reports it.
  std::function<bool()> check;
  bool passes;
  const char* report;
};

class FirstReport : public ::testing::TestWithParam<report_case> {};

TEST_P(FirstReport, WritesExactlyItsReport) {
  const report_case& c = GetParam();
  reset_cout();
  // Starts as the opposite of the wanted result, so the last expectation fails if the check's
  // answer never arrives.
  bool passed = !c.passes;
  EXPECT_EQ(captured([&] { passed = c.check(); }), c.report);
  EXPECT_EQ(passed, c.passes);
}

// The wanted byte is the offset mod 256, so 0x1000F wants 0x0F. A seek case gives NSPR's answer,
// the file's own position and the target, and passes only when both reach the target; cut to 32
// bits, 0x10000000F becomes 0xF. An advance of 257 from 0x1000F lands at 0x10110, whose byte is
// 0x10 just as at 0x10010: the value alone would not show the slip, the position does.
const report_case report_cases[] = {
    {"matching_byte", [] { return check_byte(0x0F, 0x1000F); }, true, ""},
    {"matching_byte_past_4g", [] { return check_byte(0x10, 0x100000010); },
     true, ""},
    {"high_byte",
     [] { return check_byte(0xAB, 0x1000F); },
     false,
     "Error, not the expected value at offset 0x1000f\n"
     "Got 0xAB\n"
     "Should be 0x0F\n"},
    {"low_byte_gets_leading_zero",
     [] { return check_byte(0x05, 0x10000000F); },
     false,
     "Error, not the expected value at offset 0x10000000f\n"
     "Got 0x05\n"
     "Should be 0x0F\n"},
    {"position_not_advanced",
     [] { return check_byte(0x0F, 0x10010); },
     false,
     "Error, not the expected value at offset 0x10010\n"
     "Got 0x0F\n"
     "Should be 0x10\n"},
    {"read_of_one_byte", [] { return check_read(1, 0x10000000F); }, true, ""},
    {"read_at_end_of_file",
     [] { return check_read(0, 0x10000000F); },
     false,
     "Error, could not read the byte at offset 0x10000000f\n"
     "Got end of file\n"
     "Should be 0x0F\n"},
    {"read_error",
     [] {
       // The check is handed only -1 and the offset; the name in the report comes from the error
       // NSPR keeps for the thread, so it must be set first.
       PR_SetError(PR_IO_ERROR, 0);
       return check_read(-1, 0x100000010);
     },
     false,
     "Error, could not read the byte at offset 0x100000010\n"
     "Got error PR_IO_ERROR\n"
     "Should be 0x10\n"},
    {"seek_that_lands",
     [] { return check_seek(0x10000000F, 0x10000000F, 0x10000000F); }, true, ""},
    {"seek_cut_to_32_bits",
     [] { return check_seek(0xF, 0xF, 0x10000000F); },
     false,
     "Error, could not seek to offset 0x10000000f\n"
     "Got position 0xF\n"
     "Should be 0x10000000F\n"},
    // NSPR's answer is the offset asked for; the file's position is not.
    {"seek_that_answers_what_was_asked",
     [] { return check_seek(0x10000000F, 0xF, 0x10000000F); },
     false,
     "Error, could not seek to offset 0x10000000f\n"
     "Got position 0xF\n"
     "Should be 0x10000000F\n"},
    {"seek_that_lands_but_answers_otherwise",
     [] { return check_seek(0xF, 0x10000000F, 0x10000000F); },
     false,
     "Error, could not seek to offset 0x10000000f\n"
     "Got position 0xF\n"
     "Should be 0x10000000F\n"},
    {"read_that_advances_by_one",
     [] { return check_advance(0x10010, 0x10010, 0x1000F); }, true, ""},
    {"read_that_advances_by_257",
     [] { return check_advance(0x10110, 0x10010, 0x1000F); },
     false,
     "Error, the read did not advance the position by one at offset 0x1000f\n"
     "Got position 0x10110\n"
     "Should be 0x10010\n"},
    {"seek_error",
     [] {
       // With -1 for both the answer and the position, the report must name the error rather than
       // print a position.
       PR_SetError(PR_FILE_TOO_BIG_ERROR, 0);
       return check_seek(-1, -1, 0x10000000F);
     },
     false,
     "Error, could not seek to offset 0x10000000f\n"
     "Got error PR_FILE_TOO_BIG_ERROR\n"
     "Should be 0x10000000F\n"},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstReport, ::testing::ValuesIn(report_cases),
    [](const ::testing::TestParamInfo<report_case>& info) {
      // GoogleTest makes this part of the test's name, so the names in the table must be unique
      // and hold only letters, digits and underscores.
      return std::string(info.param.name);
    });

TEST(LaterReports, WriteTheOffsetInUpperCase) {
  reset_cout();
  // One capture without a reset in between, so each report meets the state the one before left.
  // The first offset, 0x10010, has no letter to show its case; the second must end in F, where a
  // first report writes f.
  const std::string out = captured([] {
    check_byte(0x00, 0x10010);
    check_byte(0xFF, 0x10000000F);
    check_read(0, 0x1000F);
    check_seek(0xF, 0xF, 0x10000000F);
    check_advance(0x100000110, 0x100000010, 0x10000000F);
  });
  EXPECT_EQ(out,
            "Error, not the expected value at offset 0x10010\n"
            "Got 0x00\n"
            "Should be 0x10\n"
            "Error, not the expected value at offset 0x10000000F\n"
            "Got 0xFF\n"
            "Should be 0x0F\n"
            "Error, could not read the byte at offset 0x1000F\n"
            "Got end of file\n"
            "Should be 0x0F\n"
            "Error, could not seek to offset 0x10000000F\n"
            "Got position 0xF\n"
            "Should be 0x10000000F\n"
            "Error, the read did not advance the position by one at offset "
            "0x10000000F\n"
            "Got position 0x100000110\n"
            "Should be 0x100000010\n");
}

TEST(LaterReports, MatchingByteStillWritesNothing) {
  reset_cout();
  // Run only for the formatting its failed report leaves behind; the text is dropped. The byte
  // checked next matches, since 0x10010 mod 256 is 0x10, and must add no output even in that
  // state.
  captured([] { check_byte(0xAB, 0x1000F); });
  EXPECT_EQ(captured([] { EXPECT_TRUE(check_byte(0x10, 0x10010)); }), "");
}

}  // namespace
