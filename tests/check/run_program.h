#ifndef NSPR_LARGEFILE_CHECK_TESTS_RUN_PROGRAM_H
#define NSPR_LARGEFILE_CHECK_TESTS_RUN_PROGRAM_H

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

struct program_result {
  int status;  // exit status as the shell sees it: -1 is 255
  std::string out;
  std::string err;
  bool timed_out;  // and was killed
};

// Where the program's standard output goes.
enum output_to {
  to_file,
  to_closed,
  to_null_device,
  to_full_device,
  to_broken_pipe,
  to_terminal  // the terminal standard error is on, as a user sees both
};

struct run_options {
  std::string program;  // in place of the program under test
  std::vector<std::string> args;
  const char* fault = nullptr;      // for the fault preload library
  std::vector<std::string> env;     // more NAME=VALUE for the program
  std::uint64_t file_size_limit = 0;  // bytes; 0 for none
  std::uint64_t memory_limit = 0;     // of address space, bytes; 0 for none
  std::uint64_t open_files_limit = 0;  // descriptors; 0 for none
  bool stderr_on_terminal = false;    // else a file
  unsigned short terminal_columns = 0;  // 0: a width the program cannot tell
  output_to out = to_file;
  int uid = -1, gid = -1;  // to run as another user; -1 for the tests' own
  std::string cwd;         // the directory to run in; empty for the tests' own
  int seconds = 900;       // then the program is killed
  int ignored_signal = 0;  // the program starts with it ignored, as under nohup
  std::string runtime;     // under qemu-user, a root in place of the build's
  int umask = -1;          // the program starts with it; -1 for the tests' own
};

// A program started by start_program(), to be waited for by finish_program().
struct running_program {
  pid_t pid;
  int seconds;
  std::string outputs;  // the directory its outputs go to
  int terminal;         // the pseudo-terminal's master side, or -1
  std::string terminal_text;
  std::thread terminal_reader;
};

// Takes the program under test from --program=PATH, the libraries to preload
// for faults from --preload=PATH[:PATH...], the command that runs the
// program from --emulator="WORDS", the kind of NSPR it was built with from
// --nspr=KIND, the column of verdicts on its other large-file calls from
// --calls=COLUMN, its C library from --libc=NAME where it is not glibc (or
// the Windows runtime), the triplet it was built for from --build=TRIPLET,
// --sanitized for a program built with a sanitizer, the folder of runs
// made elsewhere from --recorded=DIR and the version of the NSPR they ran
// against from --nspr-version=N, once gtest has removed its own arguments.
void take_program_arguments(int argc, char** argv);

// The NSPR the program under test was built with: "large_files" unless
// --nspr named a build without them.
const std::string& nspr_kind();

// The column of tests/check/verdict_table.cpp that the program's NSPR is held to
// (--calls).
const std::string& call_verdicts();

// The triplet the program was built for (--build), and its C library on
// Linux (--libc, glibc where none is given).
const std::string& build_triplet();
const std::string& c_library();

// The folder of runs made elsewhere (--recorded); empty when none is given.
const std::string& recorded_dir();

// The version the program's NSPR names: --nspr-version, or the runner's own
// NSPR's where none is given.
std::string nspr_version();

// The program under test (--program), and the libraries preloaded under it
// for faults (--preload).
const std::string& program_under_test();
const std::string& fault_preload();

// Whether the program runs under an emulator (--emulator).
bool emulated();

// Whether the program was built with a sanitizer (--sanitized).
bool sanitized_program();

// Whether a limit set on the program's process reaches the program itself:
// not under an emulator, nor under a sanitizer (--sanitized), whose runtime
// reserves more address space than any limit leaves.
bool limits_reach_the_program();

// Whether the program is a POSIX one: it honours TMPDIR, and faults can be
// preloaded under it. A Windows program runs under Wine.
bool posix_program();

// Whether a pseudo-terminal can be opened here: a plain chroot whose /dev
// was bound without /dev/pts has none.
bool pseudo_terminals();

// Under Wine the program's temporary directory is the Wine prefix's own:
// returns true with its host path in *host_dir and the path the program
// prints in *shown_dir (ending in a separator). Otherwise returns false, and
// each test names a directory of its own in TMPDIR.
bool fixed_temp_dir(std::string* host_dir, std::string* shown_dir);

// Copies the program under test, with the libraries beside it, and under
// qemu-user the root it runs on, into dir, which every user may then read,
// and makes *options run that copy: a program run as another user must be
// found by that user, wherever the build folder is.
void copy_program_for_all(const std::string& dir, run_options* options);

// The program's C library's words for an errno value, which are this
// runner's own but where the program runs on musl under an emulator.
std::string program_strerror(int error);

// Text as the program writes it to its console: a Windows program ends its
// lines in CR LF.
std::string console_text(const std::string& text);

// Starts the program under test with standard input empty; a POSIX program
// gets TMPDIR set to tmpdir. With a fault, the preload libraries are put
// under it and told which fault to inject.
void start_program(running_program* run, const std::string& tmpdir,
                   const run_options& options = {});
program_result finish_program(running_program* run);

program_result run_program(const std::string& tmpdir,
                           const run_options& options = {});
program_result run_program(const std::string& tmpdir, const char* fault);

// The program's exit status for "could not run the check".
const int status_not_judged = 255;

#endif
