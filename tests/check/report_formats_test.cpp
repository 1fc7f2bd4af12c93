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
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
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

// The checks the run must report, how many fail, and how many are not
// judged, by this build's verdicts.
struct expected_counts {
  int checks, failed, not_judged;
};

expected_counts counts_for(const format_run& run) {
  const nspr_verdict& probes = nspr_verdict_here();
  expected_counts c{probes.opened ? 6 : 1, probes.failed, probes.not_judged};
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

// A path as TAP shows it, where its one character to escape is Windows'
// separator.
std::string backslashes_doubled(const std::string& path) {
  std::string shown;
  for (const char c : path)
    shown += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return shown;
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
    EXPECT_EQ(s["skipped"], std::to_string(c.not_judged));
    EXPECT_EQ(s["todo"], "0");
    // Every failed point says what it got, and which of NSPR's known
    // failures it is: the suites found no other on any build.
    const std::vector<std::string> blocks = split(s["yaml"]);
    EXPECT_EQ(blocks.size(), static_cast<std::size_t>(c.failed)) << s["yaml"];
    for (const std::string& keys : blocks) {
      const std::string listed = "," + keys + ",";
      for (const char* key : {",got,", ",known,", ",cause,"})
        EXPECT_NE(listed.find(key), std::string::npos) << keys;
    }
    const bool notice = run.test_file;
    EXPECT_EQ(r.out.find(console_text("# Please delete file " + backslashes_doubled(shown_path) +
                                      "\n")) != std::string::npos,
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
                       "/../../doc/report.schema.json",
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
    EXPECT_EQ(s["known"], std::to_string(c.failed)) << r.out;
    EXPECT_EQ(s["passed"], std::to_string(c.checks - c.failed - c.not_judged)) << r.out;
    EXPECT_EQ(s["not_run"], std::to_string(c.not_judged));
    EXPECT_EQ(s["how"], run.test_file ? "found_complete" : "scratch");
    const bool notice = run.test_file;
    EXPECT_EQ(s["delete"], notice ? shown_path : "");
    EXPECT_EQ(s["verdict"], c.failed == 0 ? "passed"
                            : "failed " + std::to_string(c.failed) +
                                  (c.failed == 1 ? " check" : " checks"));
  }
}

// Every report says where it ran: the build, its C library, the kernel as
// the program sees it, the widths and the page sizes the map checks depend
// on; and TAP says the same on one comment line before its first point.
TEST_F(CheckRun, ReportsSayWhereTheyRan) {
  run_options options;
  options.args = {"--quick", "--format=json"};
  const program_result json = run_program(dir, options);
  auto p = read_back("/usr/bin/python3 " TESTS_DIR "/json_summary.py " TESTS_DIR
                     "/../../doc/report.schema.json",
                     json.out);
  ASSERT_EQ(p["valid"], "1") << json.out;
  EXPECT_EQ(p["build"], build_triplet());
  if (posix_program()) {
    EXPECT_EQ(p["c_library"], c_library());
    EXPECT_EQ(p["kernel_system"], "Linux");
    EXPECT_EQ(p["wine_version"], "");
    // glibc names its version; musl has no call that tells it.
    EXPECT_TRUE(c_library() == "musl" ? p["c_library_version"].empty()
                                      : std::regex_match(p["c_library_version"],
                                                         std::regex("[0-9]+\\.[0-9]+.*")))
        << p["c_library_version"];
  } else {
    EXPECT_EQ(p["c_library"], "msvcrt");
    EXPECT_NE(p["c_library_version"], "");
    EXPECT_EQ(p["kernel_system"], "Windows");
    EXPECT_NE(p["wine_version"], "");
    EXPECT_NE(p["wine_host"].find("Linux"), std::string::npos) << p["wine_host"];
  }
  EXPECT_NE(p["kernel_release"], "");
  EXPECT_NE(p["kernel_machine"], "");
  const std::set<std::string> widths = {"32", "64"};
  EXPECT_TRUE(widths.count(p["pointer_bits"])) << p["pointer_bits"];
  EXPECT_EQ(p["offset_bits"], "64");
  const long page = std::stol(p["page_size"]), alignment = std::stol(p["map_alignment"]);
  EXPECT_TRUE(page >= 4096 && (page & (page - 1)) == 0) << page;
  EXPECT_EQ(alignment % page, 0) << alignment;

  options.args = {"--quick", "--format=tap"};
  const program_result tap = run_program(dir, options);
  std::string line = "# Platform: build " + p["build"] + ", C library " + p["c_library"] + " " +
                     (p["c_library_version"].empty() ? "unknown" : p["c_library_version"]) +
                     ", kernel " + p["kernel_system"] + " " + p["kernel_release"] + " " +
                     p["kernel_machine"];
  if (!p["wine_version"].empty())
    line += ", Wine " + p["wine_version"] + " on " + p["wine_host"];
  line += ", pointers " + p["pointer_bits"] + " bits, file offsets 64 bits, page size " +
          p["page_size"] + ", map alignment " + p["map_alignment"];
  EXPECT_EQ(tap.out.rfind(console_text("TAP version 13\n" + line + "\n"), 0), 0u) << tap.out;
}

// Where the mount table holds no mount of the directory, as in a chroot, the
// file system is named by the type statfs gives: what the table named, or
// for ext4 the three its type stands for.
TEST_F(CheckRun, FileSystemOutsideTheMountTableIsNamedByStatfs) {
  SKIP_UNLESS_POSIX_PROGRAM();
  run_options options;
  options.args = {"--quick", "--format=json"};
  const auto summary = [&] {
    return read_back("/usr/bin/python3 " TESTS_DIR "/json_summary.py " TESTS_DIR
                     "/../../doc/report.schema.json",
                     run_program(dir, options).out);
  };
  const std::string listed = summary()["file_system"];
  options.fault = "mounted_outside";
  const std::string outside = summary()["file_system"];
  ASSERT_NE(listed, "unknown");
  const std::set<std::string> ext = {"ext2", "ext3", "ext4"};
  EXPECT_EQ(outside, ext.count(listed) ? "ext2/ext3/ext4" : listed);
}

}  // namespace

namespace {

// What the three forms make of one run: the status each ended with, what
// TAP::Parser and the JSON reader made of theirs, and the text form's
// output.
struct three_forms {
  program_result text;
  int tap_status, json_status;
  std::map<std::string, std::string> tap, json;
};

three_forms run_in_every_format(const std::string& dir, run_options options) {
  three_forms f;
  const std::vector<std::string> args = options.args;
  f.text = run_program(dir, options);
  options.args = args;
  options.args.insert(options.args.begin(), "--format=tap");
  const program_result tap = run_program(dir, options);
  f.tap_status = tap.status;
  f.tap = read_back("perl " TESTS_DIR "/tap_summary.pl", tap.out);
  options.args = args;
  options.args.insert(options.args.begin(), "--format=json");
  const program_result json = run_program(dir, options);
  f.json_status = json.status;
  f.json = read_back("/usr/bin/python3 " TESTS_DIR "/json_summary.py " TESTS_DIR
                     "/../../doc/report.schema.json",
                     json.out);
  return f;
}

// How the calls of --all add to a run's counts.
enum calls_part { no_calls, calls_run, calls_unjudged };

// A fault below the program, and whose it is: the same status in every
// form (-2: whichever), the checks failed on NSPR and those not judged (-1:
// not counted), a line standard error must hold, and what standard output
// must not say: a report or FAIL line that blames NSPR.
struct fault_case {
  const char* name;
  std::vector<std::string> args;
  const char* fault;
  std::uint64_t test_file_length;  // of a sparse test file made first; 0: none
  std::uint64_t open_files_limit;
  int status;
  int failed, not_judged;
  calls_part calls;
  const char* err_holds;
  int error;  // whose words follow what standard error holds; 0 for none
  const char* out_lacks;  // in the text form; "" for nothing
};

const fault_case fault_cases[] = {
    // NSPR's reads refused by the system (EIO), though the program's own
    // reads work: the system's, not NSPR's, and one line for all four.
    {"nspr_read_fails", {"--quick"}, "read_error", 0, 0, status_not_judged, 0, 4, no_calls,
     " refused by the system (PR_IO_ERROR): ", EIO, "Error, could not read"},
    // Every read past 4 GiB fails, without NSPR too: the disk's fault, said
    // once, and nothing blames NSPR.
    {"disk_fails_past_4_gib", {"--quick"}, "disk_eio_past_4g", 0, 0, status_not_judged, 0, 2,
     no_calls, " refused by the system (PR_IO_ERROR): ", EIO, "Error, could not read"},
    // A seek past 4 GiB that lands 4 GiB lower: the reads after it read
    // elsewhere, and are not judged, whatever bytes they found.
    {"seek_cut_to_32_bits", {"--quick"}, "seek_low32", 0, 0, 1, 1, 2, no_calls, "", 0, ""},
    // A full disk stops the writing short of the probes past 4 GiB: no
    // check is NSPR's.
    {"full_disk_mid_write", {}, "write_enospc+statvfs_1gib", four_gib + 8, 0,
     status_not_judged, 0, 2, no_calls, "Writing stopped at 4.0 GiB of 5.0 GiB: ", ENOSPC, ""},
    // No scratch file for --all: each call is a skipped point, and the plan
    // counts them.
    {"no_scratch_for_the_calls", {"--all"}, "scratch_erofs", five_gib, 0, status_not_judged, 0,
     0, calls_unjudged, "Error, could not create a scratch file in ", 0, ""},
    // The program's own reads of the scratch, which prove the maps and the
    // write right or wrong, fail: those calls are not judged, never failed.
    {"proofs_unreadable", {"--quick", "--all"}, "scratch_pread_eio", 0, 0, -2, -1, -1,
     calls_run, "the program's own pread of SCRATCH failed: ", EIO,
     "FAIL PR_MemMap at 0x100000000"},
    // The calls' own opens are refused for a cause of the system's, as the
    // probes' open would be: no call is failed for it.
    {"calls_opens_refused", {"--quick", "--all"}, "scratch_reopen_eio", 0, 0, -2, -1, -1,
     calls_run, "PR_Open refused by the system (PR_IO_ERROR): ", EIO,
     "FAIL PR_CreateFileMap"},
    // A file system without maps: its limit, not NSPR's failure.
    {"maps_not_supported", {"--quick", "--all"}, "scratch_mmap_enodev", 0, 0, -2, -1, -1,
     calls_run, "refused by the system (PR_OPERATION_NOT_SUPPORTED_ERROR): ", ENODEV,
     "FAIL PR_MemMap at 0x100000000"},
    // No memory for a probe's read: a limit of the system's, judging
    // nothing, and no report blames NSPR.
    {"probe_reads_without_memory", {"--quick"}, "read_enomem", 0, 0, status_not_judged, 0, 4,
     no_calls, " refused for a limit of the system's (PR_OUT_OF_MEMORY_ERROR): ", ENOMEM,
     "Error, could not read"},
    // The program's own position queries fail: no probe and no call that
    // proves a position is judged, and none blames NSPR; one line for all.
    {"own_position_fails", {"--quick", "--all"}, "own_position_eio", 0, 0, -2, -1, -1,
     calls_run, "the program's own lseek of SCRATCH failed: ", EIO, "PR_Available64"},
    // The program's own fstat fails once NSPR has the file open: whether it
    // is the file prepared cannot be told, which is said as such, and
    // nothing is probed.
    {"own_fstat_fails", {"--quick"}, "own_fstat_eio", 0, 0, status_not_judged, -1, -1, no_calls,
     "could not tell whether it is the file prepared: the program's own fstat failed: ", EIO,
     "Error, "},
    // NSPR's seeks refused by the system: the system's, and the reads after
    // each read elsewhere, which judges nothing and shows no value.
    {"nspr_seeks_refused", {"--quick"}, "nspr_seek_eio", 0, 0, status_not_judged, 0, 6,
     no_calls, " refused by the system (PR_IO_ERROR): ", EIO, "Error, "},
    {"nspr_seeks_refused_with_the_calls", {"--quick", "--all"}, "nspr_seek_eio", 0, 0, -2, -1,
     -1, calls_run, " refused by the system (PR_IO_ERROR): ", EIO, "FAIL PR_Seek"},
    // NSPR's reads interrupted by a signal: the system's, never NSPR's
    // (NSPR keeps no system code beneath this error of its own).
    {"nspr_reads_interrupted", {"--quick"}, "nspr_read_eintr", 0, 0, status_not_judged, 0, 4,
     no_calls, " refused by the system (PR_PENDING_INTERRUPT_ERROR)", 0,
     "Error, could not read"},
    // Too few descriptors for the calls' own opens: a limit of the system's,
    // never a failure of NSPR's. Six are the standard streams, the directory
    // used, the scratch's own and the scratch file.
    {"descriptor_limit", {"--all"}, nullptr, five_gib, 6, -2, -1, -1, calls_run,
     "could not be judged: PR_Open refused for a limit of the system's "
     "(PR_PROC_DESC_TABLE_FULL_ERROR)", 0, "TABLE_FULL"},
};

class Faults : public CheckRun, public ::testing::WithParamInterface<fault_case> {};

TEST_P(Faults, AreEachWhoseTheyAreInEveryFormat) {
  SKIP_UNLESS_POSIX_PROGRAM();
  const fault_case& c = GetParam();
  if (nspr_verdict_here().status != 0)
    GTEST_SKIP() << "the probes of an NSPR without large files fail on their own";
  if (c.open_files_limit && !limits_reach_the_program())
    GTEST_SKIP() << "a limit on descriptors reaches no program under an emulator or a sanitizer";
  if (c.test_file_length)
    make_short_test_file(path, c.test_file_length);
  run_options options;
  options.args = c.args;
  options.fault = c.fault;
  options.open_files_limit = c.open_files_limit;
  three_forms f = run_in_every_format(dir, options);
  const program_result& r = f.text;
  // What standard error holds, in parts around the scratch file's path.
  const std::string err_holds =
      std::string(c.err_holds) + (c.error ? program_strerror(c.error) : "");
  const std::string scratch = "SCRATCH";
  const std::size_t gap = err_holds.find(scratch);
  const std::size_t first = r.err.find(err_holds.substr(0, gap));
  EXPECT_NE(first, std::string::npos) << r.err;
  if (gap != std::string::npos && first != std::string::npos) {
    EXPECT_NE(r.err.find("/scratch" + err_holds.substr(gap + scratch.size()), first),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(f.tap_status, r.status);
  EXPECT_EQ(f.json_status, r.status);
  if (c.status != -2) {
    EXPECT_EQ(r.status, c.status) << r.err;
  }
  if (*c.out_lacks) {
    EXPECT_EQ(r.out.find(c.out_lacks), std::string::npos) << r.out;
  }

  int failed = c.failed, not_judged = c.not_judged, checks = 6;
  if (c.calls != no_calls)
    checks += call_count();
  if (c.calls == calls_run && failed >= 0)
    failed += failed_calls(nspr_group());
  if (c.calls == calls_unjudged)
    not_judged += call_count();
  EXPECT_EQ(f.tap["exit"], "0");
  // A run that could not judge what it must bails out in place of its plan,
  // with the run's reason (each run's scratch has a name of its own).
  if (r.status == status_not_judged) {
    EXPECT_EQ(f.tap["bailed"].substr(0, 24), f.json["not_judged"].substr(0, 24));
    EXPECT_NE(f.tap["bailed"], "");
    EXPECT_EQ(f.tap["plan"], "");
  } else {
    EXPECT_EQ(f.tap["plan"], "1.." + std::to_string(checks));
    EXPECT_EQ(f.tap["good_plan"], "1");
    EXPECT_EQ(f.tap["parse_errors"], "0");
    EXPECT_EQ(f.tap["bailed"], "");
  }
  EXPECT_EQ(f.tap["todo"], "0");
  EXPECT_EQ(f.json["exit"], "0");
  EXPECT_EQ(f.json["valid"], "1");
  EXPECT_EQ(f.json["status"], std::to_string(returned(r.status)));
  if (r.status != 1) {
    EXPECT_EQ(f.json["not_judged"].empty(), r.status == 0);
  }
  if (failed >= 0) {
    EXPECT_EQ(f.tap["failed"], std::to_string(failed));
    EXPECT_EQ(f.json["failed"], std::to_string(failed));
  }
  if (not_judged >= 0) {
    EXPECT_EQ(f.tap["skipped"], std::to_string(not_judged));
    EXPECT_EQ(f.json["not_run"], std::to_string(not_judged));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Faults, ::testing::ValuesIn(fault_cases),
                         [](const ::testing::TestParamInfo<fault_case>& info) {
                           return std::string(info.param.name);
                         });

// Out of memory at any point of a run, as under `ulimit -v`: every form is
// ended whole, TAP with its plan or a bail-out, JSON a document its schema
// takes, and nothing aborts. Below what the loader needs, nothing of the
// program runs at all; that is the system's, and shows no output.
// A TAP run that memory failed and that still ends with its plan (a check
// failed before) names the lack in a diagnostic line before the plan, as
// JSON's not_judged does.
void expect_tap_names_lack_of_memory(const program_result& r) {
  const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
  if (r.err.find("out of memory") == std::string::npos || last.rfind("1..", 0) != 0)
    return;
  EXPECT_NE(r.out.find("\n# Not judged: out of memory\n" + last), std::string::npos) << r.out;
}

TEST_F(CheckRun, OutOfMemoryAnywhereEndsEveryFormatWhole) {
  SKIP_UNLESS_POSIX_PROGRAM();
  if (!limits_reach_the_program())
    GTEST_SKIP() << "an emulator or a sanitizer takes memory limits for itself";
  if (nspr_verdict_here().status != 0)
    GTEST_SKIP() << "the probes of an NSPR without large files fail on their own";
  run_options options;
  options.args = {"--quick", "--format=tap"};
  const std::uint64_t kib = 1 << 10, step = 16 * kib;
  std::uint64_t enough = 0;
  for (std::uint64_t limit = 1024 * kib; limit < 64 * 1024 * kib && !enough; limit += 64 * kib) {
    options.memory_limit = limit;
    if (run_program(dir, options).status == 0)
      enough = limit;
  }
  ASSERT_NE(enough, 0u) << "--quick never passed";
  for (std::uint64_t limit = enough - 1024 * kib; limit <= enough; limit += step)
    for (const char* format : {"--format=tap", "--format=json"}) {
      SCOPED_TRACE(std::to_string(limit / kib) + " KiB, " + format);
      options.args = {"--quick", format};
      options.memory_limit = limit;
      const program_result r = run_program(dir, options);
      // (The loader fails with 127, or dies of a signal, before the program
      // starts.)
      if (r.out.empty()) {
        EXPECT_TRUE(r.status == status_not_judged || r.status == 127 || r.status > 128)
            << r.status << ": " << r.err;
        continue;
      }
      EXPECT_TRUE(r.status == 0 || r.status == status_not_judged) << r.status << ": " << r.err;
      if (std::string(format) == "--format=tap") {
        const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        EXPECT_TRUE(last == "1..6\n" || last.rfind("Bail out! ", 0) == 0) << r.out;
        expect_tap_names_lack_of_memory(r);
      } else {
        EXPECT_EQ(read_back("/usr/bin/python3 " TESTS_DIR "/json_summary.py " TESTS_DIR
                            "/../../doc/report.schema.json",
                            r.out)["valid"],
                  "1")
            << r.out;
      }
    }
  // With the calls, whose failures keep the status 1, short of memory late.
  options.args = {"--quick", "--all", "--format=tap"};
  for (std::uint64_t limit = enough - 256 * kib; limit <= enough + 1024 * kib; limit += 32 * kib) {
    SCOPED_TRACE(std::to_string(limit / kib) + " KiB, --all");
    options.memory_limit = limit;
    const program_result r = run_program(dir, options);
    if (!r.out.empty())
      expect_tap_names_lack_of_memory(r);
  }
  EXPECT_EQ(entries_of(dir), std::vector<std::string>{});
}

// Directories named to rewrite a TAP stream or a JSON document. Each must
// come through as one name: TAP::Parser sees the run's points and plan
// alone, with no TODO and no bail-out but the run's own, and the JSON
// document parses and validates.
struct hostile_name {
  const char* name;
  std::string dir;
  const char* in_tap;  // as TAP shows it
};

const hostile_name hostile_names[] = {
    {"new_test_point", "nl\nok 7 - injected", "nl\\nok 7 - injected"},
    {"carriage_return", "cr\rok 7 - injected", "cr\\rok 7 - injected"},
    {"todo", "hash # TODO later", "hash \\# TODO later"},
    {"bail_out", "x\nBail out! fake", "x\\nBail out! fake"},
    {"quote_and_backslash", "it's a \\ \"name\"", "it's a \\\\ \"name\""},
    {"not_utf8", "bytes \xff\xfe", "bytes \\xFF\\xFE"},
    {"yaml_end", "x\n  ...\nnot ok 9 - fake", "x\\n  ...\\nnot ok 9 - fake"},
};

// The runs each name goes through, where it shows in TAP and JSON: one that
// passes on a complete test file (the deletion notice names it), one that
// meets a limit on file size (the failed point names the directory), and one
// refused (the bail-out names it).
struct named_run {
  const char* name;
  std::vector<std::string> args;
  bool test_file;
  std::uint64_t file_size_limit;
  const char* fault;
  int status, points;
};

const named_run named_runs[] = {
    {"passing", {}, true, 0, nullptr, 0, 6},
    {"size_limited", {"--quick"}, false, std::uint64_t{1} << 30, nullptr, 1, 1},
    {"refused", {"--quick"}, false, 0, "no_holes", status_not_judged, 0},
};

class HostileName : public CheckRun, public ::testing::WithParamInterface<hostile_name> {};

// The test file in the hostile directory under dir, as TAP shows its path.
std::string hostile_shown(const std::string& dir, const std::string& shown) {
  return dir + "/" + shown + "/testlargefile.txt";
}

TEST_P(HostileName, IsOneNameInEveryFormat) {
  SKIP_UNLESS_POSIX_PROGRAM();
  if (nspr_verdict_here().status != 0)
    GTEST_SKIP() << "the probes of an NSPR without large files fail on their own";
  const std::string hostile = dir + "/" + GetParam().dir;
  ASSERT_EQ(mkdir(hostile.c_str(), 0700), 0);
  for (const named_run& run : named_runs) {
    SCOPED_TRACE(run.name);
    if (run.file_size_limit && !limits_reach_the_program())
      continue;
    if (run.test_file)
      make_sparse_test_file(hostile + "/testlargefile.txt");
    run_options options;
    options.args = run.args;
    options.args.push_back(hostile);
    options.fault = run.fault;
    options.file_size_limit = run.file_size_limit;
    three_forms f = run_in_every_format(dir, options);
    EXPECT_EQ(f.text.status, run.status) << f.text.err;
    EXPECT_EQ(f.tap_status, run.status);
    EXPECT_EQ(f.json_status, run.status);
    EXPECT_EQ(f.tap["exit"], "0");
    EXPECT_EQ(f.tap["todo"], "0");
    EXPECT_EQ(f.tap["tests_run"], std::to_string(run.points));
    EXPECT_EQ(split(f.tap["name"]).size(), static_cast<std::size_t>(run.points));
    const std::string shown = GetParam().in_tap;
    if (run.status == status_not_judged)
      EXPECT_NE(f.tap["bailed"].find(shown), std::string::npos) << f.tap["bailed"];
    else if (run.test_file)
      EXPECT_NE(f.tap["comment"].find("Please delete file " + hostile_shown(dir, shown)),
                std::string::npos)
          << f.tap["comment"];
    else
      EXPECT_NE(f.tap["name"].find(shown), std::string::npos) << f.tap["name"];
    if (run.status != status_not_judged) {
      EXPECT_EQ(f.tap["plan"], "1.." + std::to_string(run.points));
      EXPECT_EQ(f.tap["good_plan"], "1");
      EXPECT_EQ(f.tap["parse_errors"], "0");
      EXPECT_EQ(f.tap["bailed"], "");
      EXPECT_EQ(f.tap["failed"], run.status == 1 ? "1" : "0");
    }
    EXPECT_EQ(f.json["exit"], "0");
    EXPECT_EQ(f.json["valid"], "1");
    EXPECT_EQ(f.json["status"], std::to_string(returned(run.status)));
    remove_tree(hostile + "/testlargefile.txt");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileName, ::testing::ValuesIn(hostile_names),
                         [](const ::testing::TestParamInfo<hostile_name>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
