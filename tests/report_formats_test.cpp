// --format=tap and --format=json end to end, each read back by what its users
// read it with: TAP by Perl's TAP::Parser, the parser of prove; JSON by
// Python's json, validated against doc/report.schema.json with jsonschema.
// The same runs as the text form's verdicts: a complete test file, --quick,
// --quick --all, and a run that cannot be made; the counts come from the
// verdict tables that hold the text form.

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "check_run.h"
#include "verdict_table.h"

namespace {

// What a reader script printed, NAME=VALUE a line; a repeated name keeps
// every value, joined by ';'.
std::map<std::string, std::string> summary_of(const std::string& command) {
  std::map<std::string, std::string> summary;
  FILE* out = popen(command.c_str(), "r");
  if (!out)
    return summary;
  char line[4096];
  while (std::fgets(line, sizeof line, out)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n')
      text.pop_back();
    const std::size_t eq = text.find('=');
    std::string& value = summary[text.substr(0, eq)];
    value += (value.empty() ? "" : ";") + (eq == std::string::npos ? "" : text.substr(eq + 1));
  }
  summary["exit"] = std::to_string(pclose(out));
  return summary;
}

struct format_run {
  const char* name;
  std::vector<std::string> args;
  bool test_file;  // a complete one is there first
  bool judged;     // else the directory given cannot be used
};

const format_run format_runs[] = {
    {"complete_test_file", {}, true, true},
    {"quick", {"--quick"}, false, true},
    {"quick_all", {"--quick", "--all"}, false, true},
    {"no_directory", {}, false, false},
};

// The checks the run must report, and how many fail, by this build's
// verdicts.
struct expected_counts {
  int checks, failed;
};

expected_counts counts_for(const format_run& run) {
  const nspr_verdict& probes = nspr_verdict_here();
  expected_counts c{probes.opened ? 6 : 1, 0};
  if (!probes.opened)
    c.failed = 1;
  for (std::size_t at = probes.reports.find("Error, "); at != std::string::npos;
       at = probes.reports.find("Error, ", at + 1))
    ++c.failed;
  const bool all = run.args.size() == 2;
  if (all) {
    c.checks += call_count();
    c.failed += failed_calls(nspr_group());
  }
  return c;
}

program_result run_in_format(const format_run& run, const std::string& format,
                             const std::string& dir, const std::string& path) {
  if (run.test_file)
    make_sparse_test_file(path);
  run_options options;
  options.args = run.args;
  options.args.push_back("--format=" + format);
  if (!run.judged)
    options.args.push_back(dir + "/missing");
  return run_program(dir, options);
}

// What a reader script makes of the program's output, handed to it in a file
// of the runner's own: its command, then the file's path.
std::map<std::string, std::string> read_back(const std::string& command,
                                             const std::string& out) {
  const std::string outputs = make_scratch_dir();
  write_bytes(outputs + "/out", 0, out);
  const auto summary = summary_of(command + " '" + outputs + "/out'");
  remove_tree(outputs);
  return summary;
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; !text.empty() && at <= text.size();) {
    const std::size_t end = std::min(text.find(';', at), text.size());
    parts.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// A run's status as main returns it: 255 in the shell is -1.
int returned(int shell_status) { return shell_status == 255 ? -1 : shell_status; }

TEST_F(CheckRun, VerdictInTapIsReadByTapParser) {
  ASSERT_GE(nspr_group(), 0) << "no column of verdicts named " << call_verdicts();
  for (const format_run& run : format_runs) {
    SCOPED_TRACE(run.name);
    remove_own_files();
    const program_result r = run_in_format(run, "tap", dir, path);
    auto s = read_back("perl " TESTS_DIR "/tap_summary.pl", r.out);
    EXPECT_EQ(s["exit"], "0") << r.out;
    EXPECT_EQ(s["version"], "13");
    EXPECT_EQ(r.out.rfind(console_text("TAP version 13\n"), 0), 0u) << r.out;
    if (!run.judged) {
      EXPECT_NE(s["bailed"].find("cannot use the directory"), std::string::npos) << r.out;
      EXPECT_EQ(s["tests_run"], "0");
      EXPECT_EQ(r.status, status_not_judged);
      continue;
    }
    const expected_counts c = counts_for(run);
    EXPECT_EQ(s["plan"], "1.." + std::to_string(c.checks)) << r.out;
    EXPECT_EQ(s["good_plan"], "1");
    EXPECT_EQ(s["parse_errors"], "0");
    EXPECT_EQ(s["bailed"], "");
    EXPECT_EQ(s["failed"], std::to_string(c.failed)) << r.out;
    EXPECT_EQ(s["passed"], std::to_string(c.checks - c.failed));
    // Every failed point says what it got.
    const std::vector<std::string> blocks = split(s["yaml"]);
    EXPECT_EQ(blocks.size(), static_cast<std::size_t>(c.failed)) << s["yaml"];
    for (const std::string& keys : blocks)
      EXPECT_NE(keys.find("got"), std::string::npos) << keys;
    const bool notice = run.test_file && nspr_verdict_here().opened;
    EXPECT_EQ(r.out.find(console_text("# Please delete file " + shown_path + "\n")) !=
                  std::string::npos,
              notice)
        << r.out;
  }
}

TEST_F(CheckRun, VerdictInJsonValidatesAgainstItsSchema) {
  ASSERT_GE(nspr_group(), 0) << "no column of verdicts named " << call_verdicts();
  for (const format_run& run : format_runs) {
    SCOPED_TRACE(run.name);
    remove_own_files();
    const program_result r = run_in_format(run, "json", dir, path);
    auto s = read_back("/usr/bin/python3 " TESTS_DIR "/json_summary.py " TESTS_DIR
                       "/../doc/report.schema.json",
                       r.out);
    EXPECT_EQ(s["exit"], "0") << r.out;
    EXPECT_EQ(s["valid"], "1");
    EXPECT_EQ(std::stoi(s["status"]), returned(r.status));
    if (!run.judged) {
      EXPECT_NE(s["not_judged"].find("cannot use the directory"), std::string::npos);
      EXPECT_EQ(s["passed"], "0");
      EXPECT_EQ(s["verdict"], "not judged");
      continue;
    }
    const expected_counts c = counts_for(run);
    EXPECT_EQ(s["failed"], std::to_string(c.failed)) << r.out;
    EXPECT_EQ(s["passed"], std::to_string(c.checks - c.failed)) << r.out;
    EXPECT_EQ(s["not_run"], "0");
    EXPECT_EQ(s["how"], run.test_file ? "found_complete" : "scratch");
    const bool notice = run.test_file && nspr_verdict_here().opened;
    EXPECT_EQ(s["delete"], notice ? shown_path : "");
    EXPECT_EQ(s["verdict"], c.failed == 0 ? "passed"
                            : "failed " + std::to_string(c.failed) +
                                  (c.failed == 1 ? " check" : " checks"));
  }
}

}  // namespace
