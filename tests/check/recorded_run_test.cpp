// Runs made elsewhere, in a machine with a kernel of its own, held to the
// same verdict table as the runs this runner makes itself. --recorded=DIR
// names their folder: CASE.out, CASE.err and CASE.status for the cases
// version, quick, quick-all and full (full may be left out), tmpdir, the
// temporary directory (ending in a separator) that the runs had, holding a
// complete test file, and library, the NSPR library the runs are to name,
// as that machine names it. --nspr-version gives that NSPR's version.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "check_run.h"
#include "verdict_table.h"

namespace {

std::string recorded(const std::string& name) {
  const std::string path = recorded_dir() + "/" + name;
  return read_bytes(path, 0, file_length(path));
}

program_result recorded_run(const std::string& name) {
  return program_result{std::stoi(recorded(name + ".status")),
                        recorded(name + ".out"), recorded(name + ".err"), false};
}

class RecordedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (recorded_dir().empty())
      GTEST_SKIP() << "no --recorded=DIR";
    group = nspr_group();
    ASSERT_GE(group, 0) << "no column of verdicts named " << call_verdicts();
    library = recorded("library");
    shown_path = recorded("tmpdir") + "testlargefile.txt";
  }

  int group = -1;
  std::string library, shown_path;
};

// The NSPR that ran is the one the record names.
TEST_F(RecordedRun, VersionNamesTheRecordedNspr) {
  const program_result r = recorded_run("version");
  EXPECT_EQ(library_named(r.out), library) << r.out;
  EXPECT_EQ(r.status, 0);
}

TEST_F(RecordedRun, QuickRunsAreTheirBuildsVerdict) {
  const nspr_verdict& probes = nspr_verdict_here();
  for (const bool all : {false, true}) {
    const program_result r = recorded_run(all ? "quick-all" : "quick");
    EXPECT_EQ(with_judged_line_checked(r.out, library),
              probes.reports + (all ? calls_output(group) : ""));
    EXPECT_EQ(r.status, all ? status_with_the_calls(probes) : probes.status);
    if (probes.opened) {
      EXPECT_EQ(r.err, console_text(probes.err));
    } else {
      EXPECT_EQ(r.err.rfind("Error, could not open ", 0), 0u) << r.err;
    }
  }
}

TEST_F(RecordedRun, RunOnACompleteFileIsItsBuildsVerdict) {
  if (!std::filesystem::exists(recorded_dir() + "/full.status"))
    GTEST_SKIP() << "no full run recorded";
  const nspr_verdict& probes = nspr_verdict_here();
  const program_result r = recorded_run("full");
  EXPECT_EQ(r.out, probes.reports + deletion_notice(shown_path));
  EXPECT_EQ(r.err, verdict_err(probes, shown_path));
  EXPECT_EQ(r.status, probes.status);
}

}  // namespace
