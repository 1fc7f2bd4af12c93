// The table of NSPR's known failures, held to what the suites measured
// (verdicts.txt): every FAIL of a call there is known, by a row that names
// its kind of NSPR, and no row of a call claims a kind that does not show it.

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

#include "known_failures.h"
#include "verdict_table.h"

namespace {

TEST(KnownFailures, ExplainEveryMeasuredFailOnTheKindsTheyName) {
  // The next assertion is fatal because with no measurements the loops below would check nothing
  // and the test would pass.
  const std::vector<measured_failure> measured = measured_failures();
  ASSERT_FALSE(measured.empty());
  // The key joins a row's cause, check and failure with "|", and the set keeps a column once
  // however many of its FAILs that row explains.
  std::map<std::string, std::set<std::string>> shown_on;  // cause: columns
  for (const measured_failure& m : measured) {
    const known_failure* known = known_failure_of(m.call, m.words);
    if (!known) {
      ADD_FAILURE() << "no known failure explains " << m.column << "'s FAIL " << m.call << ": "
                    << m.words;
      // The null row must not reach the line below, which reads its fields. ADD_FAILURE does not
      // end the test, so one run lists every unexplained FAIL.
      continue;
    }
    shown_on[known->cause + "|" + known->check + "|" + known->failure].insert(m.column);
  }
  std::set<std::string> calls;
  for (const measured_failure& m : measured)
    calls.insert(m.call);
  for (const known_failure& known : known_failures()) {
    bool of_a_call = false;
    // A row's check may be a pattern, so it is matched against the measured calls and not looked
    // up among them.
    for (const std::string& call : calls)
      of_a_call = of_a_call || matches_pattern(known.check, call);
    if (!of_a_call)
      continue;  // a probe's: the suites hold those to their own verdicts
    const std::set<std::string> named(known.found_on.begin(), known.found_on.end());
    // For a row that explained no FAIL, operator[] yields an empty set, so a row that names kinds
    // but was never shown fails here too.
    EXPECT_EQ(shown_on[known.cause + "|" + known.check + "|" + known.failure], named)
        << "the kinds of NSPR that show " << known.cause << " (" << known.check << ")";
  }
}

TEST(KnownFailures, AreWhollyRead) {
  // Every row of the file is one known failure: none of another width
  // is passed over.
  std::ifstream in(KNOWN_FAILURES_FILE);
  std::size_t rows = 0;
  // The test for an empty line comes first, so line[0] is read only where there is a character.
  for (std::string line; std::getline(in, line);)
    rows += !line.empty() && line[0] != '#';
  // One counted line is the heading, not a failure: 13 counted lines must give 12 known failures.
  // Stopping here at 0 or 1 also keeps the unsigned rows - 1 from wrapping when the file could not
  // be opened.
  ASSERT_GT(rows, 1u);
  EXPECT_EQ(known_failures().size(), rows - 1);
  std::set<std::string> causes;
  for (const known_failure& known : known_failures()) {
    EXPECT_FALSE(known.why.empty()) << known.cause;
    EXPECT_FALSE(known.found_on.empty()) << known.cause;
    // insert reports false in second when the cause is already in the set, which is how a
    // duplicate shows.
    EXPECT_TRUE(causes.insert(known.cause).second) << "two rows named " << known.cause;
    for (const std::string& patch : known.patches)
      EXPECT_EQ(patch.size(), 2u) << known.cause << ": patch " << patch;
  }
  EXPECT_GE(causes.size(), 10u);
}

struct pattern_case {
  const char* pattern;
  const char* text;
  bool matches;
};

// The pattern must cover the whole text: one digit more or less fails, and so does text after the
// last literal. A star may stand for nothing, so "got 0x*" takes "got 0x".
TEST(KnownFailures, PatternsStandForAnyTextOnlyAtTheirStars) {
  const pattern_case cases[] = {
      {"got 0x40000000", "got 0x40000000", true},
      {"got 0x40000000", "got 0x400000000", false},
      {"got 0x40000000", "got 0x4000000", false},
      {"got 0x*", "got 0x100000003039", true},
      {"got 0x*", "got 0x", true},
      {"got 0x*", "landed at 0x1", false},
      {"*", "", true},
      {"refused (*)", "refused (PR_BUFFER_OVERFLOW_ERROR)", true},
      {"refused (*)", "refused (PR_IO_ERROR) late", false},
      {"PR_Get*FileInfo of 0x140000000 bytes", "PR_GetOpenFileInfo of 0x140000000 bytes", true},
      {"PR_Get*FileInfo of 0x140000000 bytes", "PR_GetFileInfo of 0x140000000 bytes", true},
      {"PR_Get*FileInfo of 0x140000000 bytes", "PR_GetFileInfo64 of 0x140000000 bytes", false},
      {"PR_Seek64 * to 0x*", "PR_Seek64 back across 4 GiB to 0x10800", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXcYb", false},
  };
  for (const pattern_case& c : cases)
    EXPECT_EQ(matches_pattern(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
}

TEST(KnownFailures, MarkAFailKnownByItsCauseOrNew) {
  const known_failure* seek = known_failure_of("PR_Seek to the end of 0x140000000 bytes",
                                               "got 0x40000000");
  ASSERT_NE(seek, nullptr);
  EXPECT_EQ(failure_mark(seek), "[known: seek-cut]");
  // Call and words must both fit one row: here the call is the known one with other words, and
  // below the words are the known ones with another call.
  EXPECT_EQ(known_failure_of("PR_Seek to the end of 0x140000000 bytes", "got 0x1"), nullptr);
  EXPECT_EQ(known_failure_of("PR_Write at 0x100060000", "got 0x40000000"), nullptr);
  EXPECT_EQ(failure_mark(nullptr), std::string("[new: ") + new_failure_words + "]");
}

}  // namespace
