// The program's arguments, end to end: each answer, and that none of them
// touches the temporary directory.

#include <dirent.h>
#include <gtest/gtest.h>
#include <prinit.h>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "check_run.h"

namespace {

// Builds the whole standard error text, newline included, so a case supplies only the middle part:
// "unknown argument '--bogus'" becomes "nspr-largefile-check: unknown argument '--bogus' (see
// nspr-largefile-check --help)".
std::string usage_error(const std::string& what) {
  return "nspr-largefile-check: " + what + " (see nspr-largefile-check --help)\n";
}

// One command line and its expected answer. A null usage_error marks a case that must succeed in
// silence on standard error; a non-null one marks a refusal, and out_starts is then not consulted.
struct arguments_case {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out_starts;   // what standard output starts with
  const char* usage_error;  // what a usage error says
};

class Arguments : public CheckRun,
                  public ::testing::WithParamInterface<arguments_case> {};

// Compares the directory listing from before the run with the one after it, so a file left behind
// fails the case even when the answer itself is right.
TEST_P(Arguments, AreAnsweredWithoutTouchingAnyFile) {
  const arguments_case& c = GetParam();
  const std::vector<std::string> before = entries_of(dir);
  run_options options;
  options.args = c.args;
  const program_result r = run_program(dir, options);

  EXPECT_EQ(r.status, c.status);
  // A refusal must leave standard output empty and match standard error in full, so a second
  // message or a stray line fails. An accepted option is held only to how its output starts.
  if (c.usage_error) {
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, console_text(usage_error(c.usage_error)));
  } else {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test: the result is 0 on a match and npos otherwise.
    EXPECT_EQ(r.out.rfind(console_text(c.out_starts), 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(entries_of(dir), before);
  // Catches what the comparison above cannot: a file at this path that was already there before
  // the run would be in both listings.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// The cases also fix which rule wins. An unknown argument is refused even after --help, --help
// beats --version, and "--format" swallows the next word, so in {"--format", "--"} the "--" is a
// bad format and not the end of the options. After a real "--", "-b" counts as a second directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, Arguments,
    ::testing::Values(
        arguments_case{"help", {"--help"}, 0, "Usage: nspr-largefile-check", nullptr},
        arguments_case{"short_help", {"-h"}, 0, "Usage: nspr-largefile-check", nullptr},
        arguments_case{"help_wins_over_version", {"--version", "-h"}, 0,
                       "Usage: nspr-largefile-check", nullptr},
        arguments_case{"version", {"--version"}, 0, "nspr-largefile-check ", nullptr},
        arguments_case{"unknown_option", {"--bogus"}, 2, "",
                       "unknown argument '--bogus'"},
        arguments_case{"empty", {""}, 2, "", "unknown argument ''"},
        arguments_case{"unknown_after_help", {"--help", "-x"}, 2, "",
                       "unknown argument '-x'"},
        arguments_case{"two_directories", {"/a", "/b"}, 2, "",
                       "one directory at most, not both '/a' and '/b'"},
        arguments_case{"directory_with_help", {"/a", "--help"}, 2, "",
                       "--help and --version take no directory"},
        arguments_case{"version_with_directory", {"--version", "/a"}, 2, "",
                       "--help and --version take no directory"},
        arguments_case{"two_directories_after_the_options", {"--", "/a", "-b"}, 2, "",
                       "one directory at most, not both '/a' and '-b'"},
        arguments_case{"empty_after_the_options", {"--", ""}, 2, "",
                       "unknown argument ''"},
        arguments_case{"option_ended_too_late", {"-x", "--"}, 2, "",
                       "unknown argument '-x'"},
        arguments_case{"help_with_all", {"--help", "--all"}, 2, "",
                       "--help and --version take no other option"},
        arguments_case{"version_with_a_format", {"--version", "--format=json"}, 2, "",
                       "--help and --version take no other option"},
        arguments_case{"unknown_format", {"--format=xml"}, 2, "",
                       "unknown format 'xml' (text, tap or json)"},
        arguments_case{"empty_format", {"--quick", "--format="}, 2, "",
                       "unknown format '' (text, tap or json)"},
        arguments_case{"format_as_the_next_word", {"--format", "xml"}, 2, "",
                       "unknown format 'xml' (text, tap or json)"},
        arguments_case{"format_takes_the_next_word_whatever_it_is", {"--format", "--"}, 2, "",
                       "unknown format '--' (text, tap or json)"},
        arguments_case{"format_with_nothing_after_it", {"--quick", "--format"}, 2, "",
                       "option '--format' needs a FORMAT (text, tap or json)"},
        arguments_case{"version_with_a_format_as_the_next_word", {"--version", "--format", "tap"},
                       2, "", "--help and --version take no other option"}),
    [](const ::testing::TestParamInfo<arguments_case>& info) {
      // The name becomes part of the test's name, so it must be unique in the list and hold only
      // letters, digits and underscores.
      return std::string(info.param.name);
    });

// A value as the next word gives the report that it gives after an '=', in
// every form.
TEST_F(CheckRun, FormatTakesItsValueEitherWay) {
  // Each format is paired with the start of its report. The empty start for text matches any
  // output, so that format rests on the comparisons between the two runs.
  const std::pair<const char*, const char*> forms[] = {
      {"text", ""}, {"tap", "TAP version 13\n"}, {"json", "{"}};
  for (const auto& form : forms) {
    run_options joined, apart;
    joined.args = {"--quick", std::string("--format=") + form.first};
    apart.args = {"--quick", "--format", form.first};
    const program_result a = run_program(dir, joined), b = run_program(dir, apart);
    EXPECT_EQ(b.status, a.status) << form.first;
    EXPECT_EQ(b.out.rfind(console_text(form.second), 0), 0u) << form.first << ": " << b.out;
    // Only emptiness is compared, not the two reports' contents. For text this is what notices one
    // spelling printing a report and the other nothing.
    EXPECT_EQ(b.out.size() > 0, a.out.size() > 0) << form.first;
    EXPECT_EQ(b.err, a.err) << form.first;
  }
}

// Accepts both kinds of separator, as the library may be named by a Windows path. With no
// separator, find_last_of gives npos, and adding 1 wraps it to 0, so the whole string comes back.
std::string base_name(const std::string& path) {
  return path.substr(path.find_last_of("/\\") + 1);
}

TEST_F(CheckRun, VersionNamesTheProgramNsprAndItsLibrary) {
  run_options options;
  options.args = {"--version"};
  const program_result r = run_program(dir, options);
  const std::string library = library_named(r.out);
  EXPECT_EQ(base_name(library), posix_program() ? "libnspr4.so" : "nspr4.dll")
      << r.out;
  // The closing bracket and both newlines are part of the search, so the triplet must fill the
  // rest of its own line, directly after a line that ends in a bracket.
  EXPECT_NE(r.out.find(console_text(")\nbuilt for " + build_triplet() + "\n")), std::string::npos)
      << r.out;
  if (posix_program()) {
    EXPECT_EQ(access(library.c_str(), R_OK), 0) << library;
  }
}

// A porter who points the loader at an NSPR of their own sees that one named.
TEST_F(CheckRun, VersionNamesTheLibraryTheLoaderWasPointedAt) {
  SKIP_UNLESS_POSIX_PROGRAM();
  run_options options;
  options.args = {"--version"};
  const std::string usual = library_named(run_program(dir, options).out);
  // Without a library path there is nothing to copy, so the test stops here.
  ASSERT_NE(usual, "");
  const std::string own = dir + "/own-nspr";
  ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
  // The copy keeps the file name libnspr4.so because the loader looks for that name in each
  // LD_LIBRARY_PATH directory. The limit, 64 << 20, is 67108864 bytes.
  write_bytes(own + "/libnspr4.so", 0, read_bytes(usual, 0, 64 << 20));
  options.env = {"LD_LIBRARY_PATH=" + own};
  const program_result r = run_program(dir, options);
  EXPECT_EQ(library_named(r.out), own + "/libnspr4.so") << r.out;
  EXPECT_EQ(r.status, 0);
}

// After `--` every argument is the directory, whatever it starts with; and a
// relative directory is named in the notice from the root, so that the path
// works from anywhere.
TEST_F(CheckRun, DirectoryMayFollowTheEndOfTheOptionsAndBeRelative) {
  SKIP_UNLESS_POSIX_PROGRAM();
  // Each pair holds the arguments and the directory name they should lead to. A lone "-" is a
  // directory even without "--", and "sub/" must be reported without a doubled slash.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--", "-x"}, "-x"}, {{"--", "--help"}, "--help"}, {{"-"}, "-"},
      {{"sub/"}, "sub"}, {{"--", "."}, "."}};
  for (const auto& c : cases) {
    const std::string sub = dir + "/" + c.second;
    // "." is the test's own directory, which already exists; mkdir would fail on it and the
    // assertion would end the whole test.
    if (c.second != ".") {
      ASSERT_EQ(mkdir(sub.c_str(), 0700), 0) << sub;
    }
    // For "." the expected path is the directory itself with no "/." left in it, so the notice has
    // to give a tidied absolute path.
    const std::string file = (c.second == "." ? dir : sub) + "/testlargefile.txt";
    make_sparse_test_file(file);
    run_options options;
    options.args = c.first;
    // The relative names are resolved from here, which is also where the subdirectories were made.
    options.cwd = dir;
    // This test never creates "missing", so finding the sparse file depends on the directory
    // argument.
    const program_result r = run_program(dir + "/missing", options);
    EXPECT_EQ(r.out, deletion_notice(file)) << c.second;
    EXPECT_EQ(r.err, "") << c.second;
    EXPECT_EQ(r.status, 0) << c.second;
    remove_tree(file);
  }
}

TEST_F(CheckRun, HelpNamesTheOptionsTheDirectoryAndTheStatuses) {
  run_options options;
  options.args = {"--help"};
  const std::string out = run_program(dir, options).out;
  // Each piece is looked for separately and in no set order, so the usage line may wrap before
  // "[DIRECTORY]". The spaces around the 2 keep a digit inside another word or number from passing
  // as the exit status.
  for (const char* text :
       {"Usage: nspr-largefile-check [--all] [--quick] [--format=FORMAT] [--]",
        "[DIRECTORY]", "--format=FORMAT", "text", "tap", "json",
        "nspr-largefile-check --help | --version", "5 GiB", "TMPDIR",
        "-h, --help", "--version", "Exit status:", "  2 "})
    EXPECT_NE(out.find(text), std::string::npos) << text;
}

}  // namespace
