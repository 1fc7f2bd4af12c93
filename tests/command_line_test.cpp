// The program's arguments, end to end: each answer, and that none of them
// touches the temporary directory.

#include <dirent.h>
#include <gtest/gtest.h>
#include <prinit.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "check_run.h"

namespace {

const char unknown_prefix[] = "nspr-largefile-check: unknown argument '";
const char unknown_suffix[] = "' (see nspr-largefile-check --help)\n";

// Names come in readdir's order, unsorted, and a directory that cannot be opened gives the same
// empty list as an empty one.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// A null unknown marks a run that succeeds; any other value, "" included, marks a usage error, and
// out_starts is then not read.
struct arguments_case {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out_starts;  // what standard output starts with
  const char* unknown;     // the argument a usage error names
};

class Arguments : public CheckRun,
                  public ::testing::WithParamInterface<arguments_case> {};

TEST_P(Arguments, AreAnsweredWithoutTouchingAnyFile) {
  const arguments_case& c = GetParam();
  // Taken before the run, so that a file left behind shows as a difference in the comparison at
  // the end.
  const std::vector<std::string> before = entries(dir);
  run_options options;
  options.args = c.args;
  const program_result r = run_program(dir, options);

  EXPECT_EQ(r.status, c.status);
  // Tests the pointer, not the text: the case named empty has unknown "" and must still come here,
  // to expect '' in the message.
  if (c.unknown) {
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, console_text(unknown_prefix + std::string(c.unknown) +
                                  unknown_suffix));
  } else {
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind(console_text(c.out_starts), 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(entries(dir), before);
  // The two listings would also agree if the file had been there all along; this asks that it is
  // absent.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Arguments,
    ::testing::Values(
        arguments_case{"help", {"--help"}, 0, "Usage: nspr-largefile-check", nullptr},
        arguments_case{"short_help", {"-h"}, 0, "Usage: nspr-largefile-check", nullptr},
        arguments_case{"help_wins_over_version", {"--version", "-h"}, 0,
                       "Usage: nspr-largefile-check", nullptr},
        arguments_case{"version", {"--version"}, 0, "nspr-largefile-check ", nullptr},
        arguments_case{"unknown_option", {"--bogus"}, 2, "", "--bogus"},
        arguments_case{"operand", {"/tmp"}, 2, "", "/tmp"},
        arguments_case{"empty", {""}, 2, "", ""},
        arguments_case{"unknown_after_help", {"--help", "-x"}, 2, "", "-x"}),
    [](const ::testing::TestParamInfo<arguments_case>& info) {
      // GoogleTest puts this in the test's name, so it must be unique and hold only letters,
      // digits and underscores.
      return std::string(info.param.name);
    });

TEST_F(CheckRun, VersionNamesTheProgramAndNspr) {
  run_options options;
  options.args = {"--version"};
  const program_result r = run_program(dir, options);
  // PR_GetVersion runs in the test's own process, so the test and the program must report the same
  // NSPR version for this to hold.
  EXPECT_EQ(r.out, console_text(std::string("nspr-largefile-check ") +
                                PROGRAM_VERSION + " (NSPR " + PR_GetVersion() +
                                ")\n"));
}

TEST_F(CheckRun, HelpNamesTheOptionsTheDirectoryAndTheStatuses) {
  run_options options;
  options.args = {"--help"};
  const std::string out = run_program(dir, options).out;
  for (const char* text :
       {"Usage: nspr-largefile-check [--help | --version]", "5 GiB", "TMPDIR",
        "-h, --help", "--version", "Exit status:", "  2 "})
    EXPECT_NE(out.find(text), std::string::npos) << text;
}

}  // namespace
