/*
 * Runs the program under test as a child process and collects its exit status and output.
 * take_program_arguments must come first, as it stores the paths the rest relies on. run_program
 * then builds the arguments and environment, forks, sends both output streams to files in a
 * scratch directory, waits and reads them back. An empty runner means a native program; with one,
 * the helpers switch to Wine's paths and line ends.
 */
#include "run_program.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "scratch.h"

extern char** environ;

namespace {

std::string program, preload, runner;

// A file that cannot be opened reads as empty text.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Under Wine, TMPDIR is left as it is: Wine keeps its server's files there.
std::vector<std::string> child_environment(const std::string& tmpdir,
                                           const char* fault) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Inherited values are dropped even when no fault is asked for, so the child gets only those
    // added below.
    const bool set_here = starts_with(entry, "LD_PRELOAD=") ||
                          starts_with(entry, "FAULT=") ||
                          (posix_program() && starts_with(entry, "TMPDIR="));
    if (!set_here)
      env.push_back(entry);
  }
  if (posix_program())
    env.push_back("TMPDIR=" + tmpdir);
  if (fault) {
    // Without the library the run would go on with no fault injected, and its result would mean
    // nothing.
    if (preload.empty())
      throw std::runtime_error("no --preload=PATH to inject " +
                               std::string(fault));
    env.push_back("LD_PRELOAD=" + preload);
    env.push_back(std::string("FAULT=") + fault);
  }
  return env;
}

// The pointers lead into strings, which must outlive the result and stay unchanged. The closing
// null tells execvpe where the list ends.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings)
    p.push_back(&s[0]);
  p.push_back(nullptr);
  return p;
}

}  // namespace

// Unknown arguments are passed over, and of a repeated option the last one counts.
void take_program_arguments(int argc, char** argv) {
  const std::pair<std::string, std::string*> options[] = {
      {"--program=", &program}, {"--preload=", &preload}, {"--runner=", &runner}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    for (const auto& option : options)
      if (starts_with(arg, option.first))
        *option.second = arg.substr(option.first.size());
  }
}

bool posix_program() { return runner.empty(); }

// Gives one directory in two spellings, the host's path and the Windows one; only the second ends
// in a separator. On false both outputs are left untouched.
bool fixed_temp_dir(std::string* host_dir, std::string* shown_dir) {
  if (posix_program())
    return false;
  const char* prefix = std::getenv("WINEPREFIX");
  const struct passwd* user = getpwuid(geteuid());
  if (!prefix || !user)
    throw std::runtime_error("under Wine, WINEPREFIX and the user must be known");
  *host_dir = std::string(prefix) + "/drive_c/users/" + user->pw_name + "/Temp";
  *shown_dir = std::string("C:\\users\\") + user->pw_name + "\\Temp\\";
  return true;
}

// Under Wine "ok\n" becomes "ok\r\n", so expected texts can be written with plain newlines.
std::string console_text(const std::string& text) {
  if (posix_program())
    return text;
  std::string crlf;
  for (const char c : text) {
    if (c == '\n')
      crlf += '\r';
    crlf += c;
  }
  return crlf;
}

program_result run_program(const std::string& tmpdir, const char* fault) {
  if (program.empty())
    throw std::runtime_error("no --program=PATH to run");
  std::vector<std::string> argv{program};
  if (!runner.empty())
    argv.insert(argv.begin(), runner);
  std::vector<std::string> env = child_environment(tmpdir, fault);
  // Built before the fork, so that the child need not allocate memory, which could hang if another
  // thread held the allocator's lock.
  std::vector<char*> argv_p = pointers(argv), env_p = pointers(env);
  const std::string outputs = make_scratch_dir();
  const std::string out_path = outputs + "/out", err_path = outputs + "/err";

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT, 0600);
    // A failed redirection or exec shows up as status 127, not as an exception. _exit skips the
    // exit handlers and the buffered output copied from the parent.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0)
      _exit(127);
    execvpe(argv_p[0], argv_p.data(), env_p.data());
    _exit(127);
  }
  int wait_status = 0;
  if (pid < 0 || waitpid(pid, &wait_status, 0) != pid)
    throw std::runtime_error("cannot run " + argv[0]);

  program_result result;
  // An exit status keeps only its low 8 bits, so -1 arrives as 255; death by signal 9 gives 137.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                         : 128 + WTERMSIG(wait_status);
  result.out = slurp(out_path);
  result.err = slurp(err_path);
  remove_tree(outputs);
  return result;
}
