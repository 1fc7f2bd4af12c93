#include "probe_judgments.h"
#include "report_writers.h"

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
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  fn();
  std::cout.rdbuf(old);
  return out.str();
}

// The state standard output has before any report of a run.
void reset_cout() {
  std::cout.flags(std::ios::dec | std::ios::skipws);
  std::cout.fill(' ');
}

// Runs a check the way a probe does: its finding, if any, is written by the
// text form's writer.
bool reported(const std::function<bool(finding*)>& check) {
  finding f{};
  const bool passed = check(&f);
  if (!passed) {
    check_record check;
    check.findings.push_back(f);
    text_writer.check(run_record{}, check);
  }
  return passed;
}

struct report_case {
  const char* name;
  std::function<bool(finding*)> check;
  bool passes;
  const char* report;
};

class FirstReport : public ::testing::TestWithParam<report_case> {};

TEST_P(FirstReport, WritesExactlyItsReport) {
  const report_case& c = GetParam();
  reset_cout();
  bool passed = !c.passes;
  EXPECT_EQ(captured([&] { passed = reported(c.check); }), c.report);
  EXPECT_EQ(passed, c.passes);
}

const report_case report_cases[] = {
    {"matching_byte", [](finding* f) { return check_byte(0x0F, 0x1000F, f); }, true, ""},
    {"matching_byte_past_4g", [](finding* f) { return check_byte(0x10, 0x100000010, f); },
     true, ""},
    {"high_byte",
     [](finding* f) { return check_byte(0xAB, 0x1000F, f); },
     false,
     "Error, not the expected value at offset 0x1000f\n"
     "Got 0xAB\n"
     "Should be 0x0F\n"},
    {"low_byte_gets_leading_zero",
     [](finding* f) { return check_byte(0x05, 0x10000000F, f); },
     false,
     "Error, not the expected value at offset 0x10000000f\n"
     "Got 0x05\n"
     "Should be 0x0F\n"},
    {"position_not_advanced",
     [](finding* f) { return check_byte(0x0F, 0x10010, f); },
     false,
     "Error, not the expected value at offset 0x10010\n"
     "Got 0x0F\n"
     "Should be 0x10\n"},
    {"read_of_one_byte", [](finding* f) { return check_read(1, 0x10000000F, f); }, true, ""},
    {"read_at_end_of_file",
     [](finding* f) { return check_read(0, 0x10000000F, f); },
     false,
     "Error, could not read the byte at offset 0x10000000f\n"
     "Got end of file\n"
     "Should be 0x0F\n"},
    {"read_error",
     [](finding* f) {
       PR_SetError(PR_IO_ERROR, 0);
       return check_read(-1, 0x100000010, f);
     },
     false,
     "Error, could not read the byte at offset 0x100000010\n"
     "Got error PR_IO_ERROR\n"
     "Should be 0x10\n"},
    {"seek_that_lands",
     [](finding* f) { return check_seek(0x10000000F, 0x10000000F, 0x10000000F, f); }, true, ""},
    {"seek_cut_to_32_bits",
     [](finding* f) { return check_seek(0xF, 0xF, 0x10000000F, f); },
     false,
     "Error, could not seek to offset 0x10000000f\n"
     "Got position 0xF\n"
     "Should be 0x10000000F\n"},
    // NSPR's answer is the offset asked for; the file's position is not.
    {"seek_that_answers_what_was_asked",
     [](finding* f) { return check_seek(0x10000000F, 0xF, 0x10000000F, f); },
     false,
     "Error, could not seek to offset 0x10000000f\n"
     "Got position 0xF\n"
     "Should be 0x10000000F\n"},
    {"seek_that_lands_but_answers_otherwise",
     [](finding* f) { return check_seek(0xF, 0x10000000F, 0x10000000F, f); },
     false,
     "Error, could not seek to offset 0x10000000f\n"
     "Got position 0xF\n"
     "Should be 0x10000000F\n"},
    {"read_that_advances_by_one",
     [](finding* f) { return check_advance(0x10010, 0x10010, 0x1000F, f); }, true, ""},
    {"read_that_advances_by_257",
     [](finding* f) { return check_advance(0x10110, 0x10010, 0x1000F, f); },
     false,
     "Error, the read did not advance the position by one at offset 0x1000f\n"
     "Got position 0x10110\n"
     "Should be 0x10010\n"},
    {"seek_error",
     [](finding* f) {
       PR_SetError(PR_FILE_TOO_BIG_ERROR, 0);
       return check_seek(-1, -1, 0x10000000F, f);
     },
     false,
     "Error, could not seek to offset 0x10000000f\n"
     "Got error PR_FILE_TOO_BIG_ERROR\n"
     "Should be 0x10000000F\n"},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstReport, ::testing::ValuesIn(report_cases),
    [](const ::testing::TestParamInfo<report_case>& info) {
      return std::string(info.param.name);
    });

TEST(LaterReports, WriteTheOffsetInUpperCase) {
  reset_cout();
  const std::string out = captured([] {
    reported([](finding* f) { return check_byte(0x00, 0x10010, f); });
    reported([](finding* f) { return check_byte(0xFF, 0x10000000F, f); });
    reported([](finding* f) { return check_read(0, 0x1000F, f); });
    reported([](finding* f) { return check_seek(0xF, 0xF, 0x10000000F, f); });
    reported([](finding* f) {
      return check_advance(0x100000110, 0x100000010, 0x10000000F, f);
    });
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
  captured([] { reported([](finding* f) { return check_byte(0xAB, 0x1000F, f); }); });
  EXPECT_EQ(captured([] {
              EXPECT_TRUE(reported([](finding* f) { return check_byte(0x10, 0x10010, f); }));
            }),
            "");
}

}  // namespace
