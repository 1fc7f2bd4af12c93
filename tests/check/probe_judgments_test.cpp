/*
 * Feeds chosen numbers to the judgments of a byte, a read, a seek and an advance, and compares the
 * text each one reports, byte for byte. A check that fails fills a finding, which is stored in a
 * run_record and handed to text_writer, while descriptor 1 is diverted to a scratch file that
 * collects the text. The run_record carries state from one report to the next: a run's first
 * failure shows its offset in lower-case hex, later ones in upper case. So each table case starts
 * a fresh record, and the later-report tests share one between calls.
 */
#include "probe_judgments.h"
#include "report_writers.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <prerror.h>
#include <string>
#include <unistd.h>

#include "scratch.h"

namespace {

// Captures what fn writes to standard output, through its descriptor.
std::string captured(const std::function<void()>& fn) {
  const std::string dir = make_scratch_dir(), file = dir + "/out";
  // Text already buffered must go to the old output first, or it would land in the scratch file.
  std::fflush(stdout);
  const int saved = dup(1);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  dup2(fileno(out), 1);
  fn();
  // fn's text may still sit in stdio's buffer; flushed after descriptor 1 is restored, it would
  // miss the file and the result.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::fclose(out);
  const std::string text = read_bytes(file, 0, 1 << 20);
  remove_tree(dir);
  return text;
}

// Runs a check the way a probe does, as the next of the run's: its
// finding, if any, is written by the text form's writer.
bool reported(const std::function<bool(finding*)>& check, run_record* run) {
  finding f{};
  const bool passed = check(&f);
  if (!passed) {
    check_record record;
    record.findings.push_back(f);
    // Stored before the writer is called, so at a run's first failure run->checks already holds
    // one entry. A check that passes adds none.
    run->checks.push_back(record);
    text_writer.check(*run, record);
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
  run_record run;
  // Starts as the opposite of what is expected, so the test fails if the check never runs.
  bool passed = !c.passes;
  EXPECT_EQ(captured([&] { passed = reported(c.check, &run); }), c.report);
  EXPECT_EQ(passed, c.passes);
}

// The expected byte is the low eight bits of the offset: 0x1000F gives 0x0F, 0x100000010 gives
// 0x10. A seek is judged on both its answer and the position found after it, and the wrong one is
// reported; cut to 32 bits, 0x10000000F becomes 0xF. An advance by 257 ends at 0x10110, whose low
// byte equals that of the right position, 0x10010.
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
       // A result of -1 is reported by the name of NSPR's current error, so the error has to be
       // set just before the check.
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

// The first failure is at 0x10010, which has no hex letters; the four after it end in F and show
// the case.
TEST(LaterReports, WriteTheOffsetInUpperCase) {
  run_record run;
  const std::string out = captured([&] {
    reported([](finding* f) { return check_byte(0x00, 0x10010, f); }, &run);
    reported([](finding* f) { return check_byte(0xFF, 0x10000000F, f); }, &run);
    reported([](finding* f) { return check_read(0, 0x1000F, f); }, &run);
    reported([](finding* f) { return check_seek(0xF, 0xF, 0x10000000F, f); }, &run);
    reported([](finding* f) {
      return check_advance(0x100000110, 0x100000010, 0x10000000F, f);
    }, &run);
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
  run_record run;
  // Puts a failure in the run first, so the matching byte is judged as a later check; its text is
  // dropped.
  captured([&] { reported([](finding* f) { return check_byte(0xAB, 0x1000F, f); }, &run); });
  EXPECT_EQ(captured([&] {
              EXPECT_TRUE(
                  reported([](finding* f) { return check_byte(0x10, 0x10010, f); }, &run));
            }),
            "");
}

}  // namespace
