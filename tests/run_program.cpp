#include "run_program.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "scratch.h"

extern char** environ;

namespace {

std::string program, preload, runner;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> child_environment(const std::string& tmpdir,
                                           const char* fault) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if ((entry.rfind("TMPDIR=", 0) != 0 || !posix_program()) &&
        entry.rfind("LD_PRELOAD=", 0) != 0 &&
        entry.rfind("FAULT=", 0) != 0)
      env.push_back(entry);
  }
  if (posix_program())
    env.push_back("TMPDIR=" + tmpdir);
  if (fault) {
    if (preload.empty())
      throw std::runtime_error("no --preload=PATH to inject " +
                               std::string(fault));
    env.push_back("LD_PRELOAD=" + preload);
    env.push_back(std::string("FAULT=") + fault);
  }
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings)
    p.push_back(&s[0]);
  p.push_back(nullptr);
  return p;
}

}  // namespace

void take_program_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--program=", 0) == 0)
      program = arg.substr(10);
    else if (arg.rfind("--preload=", 0) == 0)
      preload = arg.substr(10);
    else if (arg.rfind("--runner=", 0) == 0)
      runner = arg.substr(9);
  }
}

bool posix_program() { return runner.empty(); }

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
  std::vector<char*> argv_p = pointers(argv), env_p = pointers(env);
  const std::string outputs = make_scratch_dir();
  const std::string out_path = outputs + "/out", err_path = outputs + "/err";

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT, 0600);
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
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                         : 128 + WTERMSIG(wait_status);
  result.out = slurp(out_path);
  result.err = slurp(err_path);
  remove_tree(outputs);
  return result;
}
