/*
 * Runs the program under test as a child process, directly or through an emulator, and collects
 * its exit status and output. take_program_arguments() fills the file-scope settings that the rest
 * reads, so it comes before a run. start_program() builds arguments and environment and forks;
 * exec_child() then sets up descriptors, limits and identity and executes the program.
 * finish_program() waits, reads back the output and removes the scratch directory. A successful
 * start needs its finish, which also joins the terminal's reader thread, and the running_program
 * must stay in place between the two.
 */
#include "run_program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <grp.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <prinit.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "scratch.h"

extern char** environ;

namespace {

// Written by take_program_arguments(); a setting whose option is absent keeps the value given
// here.
std::string program, preload, nspr = "large_files", calls = "debian_64bit",
            libc = "glibc", recorded, version, build;
// Empty means the program is executed directly.
std::vector<std::string> emulator;
bool sanitized = false;

// A file that cannot be opened reads as "", which finish_program() relies on when standard output
// did not go to a file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// compare() clips to the text's length, so a text shorter than the prefix is just unequal: "FA"
// does not start with "FAULT=".
bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Splits on white space alone. Quotes mean nothing here, so a path with a space in it cannot be
// one word.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> list;
  for (std::string word; in >> word;)
    list.push_back(word);
  return list;
}

// The variables that tell the preload library what to do. An emulated POSIX
// program is run by qemu-user, which takes its guest's variables with -E: in
// its own environment they would act on qemu itself.
std::vector<std::string> program_variables(const run_options& options) {
  std::vector<std::string> env = options.env;
  if (!options.fault)
    return env;
  // Without a library the program would run with no fault injected, and a test would judge the
  // wrong run.
  if (preload.empty())
    throw std::runtime_error("no --preload=PATH to inject " +
                             std::string(options.fault));
  env.push_back("LD_PRELOAD=" + preload);
  env.push_back(std::string("FAULT=") + options.fault);
  return env;
}

// Under Wine, TMPDIR is left as it is: Wine keeps its server's files there.
std::vector<std::string> child_environment(const std::string& tmpdir,
                                           const run_options& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The runner's own preload and fault must not reach the program, and an inherited TMPDIR would
    // stand beside the one added below, leaving two entries of one name.
    const bool set_here = starts_with(entry, "LD_PRELOAD=") ||
                          starts_with(entry, "FAULT=") ||
                          (posix_program() && starts_with(entry, "TMPDIR="));
    if (!set_here)
      env.push_back(entry);
  }
  if (posix_program())
    env.push_back("TMPDIR=" + tmpdir);
  // With an emulator these same variables travel as -E words instead, added by child_arguments().
  if (emulator.empty())
    for (const std::string& v : program_variables(options))
      env.push_back(v);
  return env;
}

// The root qemu-user runs the program on: the word after -L.
std::string emulator_root() {
  // Stops one word short of the end, so a trailing "-L" with nothing after it gives "" and not a
  // read past the list. Only the separate form counts: "-L /r" gives "/r", "-L/r" gives "".
  for (std::size_t i = 0; i + 1 < emulator.size(); ++i)
    if (emulator[i] == "-L")
      return emulator[i + 1];
  return "";
}

// The emulator's words, with a root of the options' own in place of its.
std::vector<std::string> emulator_for(const run_options& options) {
  std::vector<std::string> words = emulator;
  const std::string root = emulator_root();
  if (options.runtime.empty() || root.empty())
    return words;
  // Replaces the root wherever it occurs, so library paths below it move too: with root /r and
  // runtime /t, "LD_LIBRARY_PATH=/r/lib" becomes "LD_LIBRARY_PATH=/t/lib". The search resumes
  // after the inserted text; otherwise a runtime whose path contains the root would be replaced
  // again without end.
  for (std::string& word : words)
    for (std::size_t at = word.find(root); at != std::string::npos;
         at = word.find(root, at + options.runtime.size()))
      word.replace(at, root.size(), options.runtime);
  return words;
}

// A library path the emulator's words give its guest, which keeps qemu-user
// from falling back to this machine's libraries, stays behind one a test
// gives: the later -E would replace it.
std::string with_emulator_library_path(const std::string& variable,
                                       const std::vector<std::string>& words) {
  const std::string name = "LD_LIBRARY_PATH=";
  if (!starts_with(variable, name))
    return variable;
  // The words come from emulator_for(), so a replaced root is already in them. A test's
  // "LD_LIBRARY_PATH=/a" with the emulator's "LD_LIBRARY_PATH=/r/lib" gives
  // "LD_LIBRARY_PATH=/a:/r/lib", and /a is searched first.
  for (const std::string& word : words)
    if (starts_with(word, name))
      return variable + ":" + word.substr(name.size());
  return variable;
}

// The -E pairs must stand before the program, since what follows it belongs to the guest. Emulator
// "qemu -L /r", variable A=1, program p and argument x give: qemu -L /r -E A=1 p x.
std::vector<std::string> child_arguments(const run_options& options) {
  const std::vector<std::string> words = emulator_for(options);
  std::vector<std::string> argv = words;
  if (!emulator.empty())
    for (const std::string& v : program_variables(options)) {
      argv.push_back("-E");
      argv.push_back(with_emulator_library_path(v, words));
    }
  argv.push_back(options.program.empty() ? program : options.program);
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  return argv;
}

// The null-terminated array exec wants. It points into the strings themselves, so the vector must
// outlive it and not be changed meanwhile.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings)
    p.push_back(&s[0]);
  p.push_back(nullptr);
  return p;
}

// A pseudo-terminal in raw mode, so that what the program writes arrives as
// written, of the width given. Returns the master side; *slave gets the other.
int open_terminal(int* slave, unsigned short columns) {
  // O_NOCTTY keeps the terminal from becoming the tests' controlling one; O_CLOEXEC keeps this
  // descriptor out of programs started later.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    throw std::runtime_error("cannot open a pseudo-terminal");
  *slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  struct termios mode;
  if (*slave < 0 || tcgetattr(*slave, &mode) != 0)
    throw std::runtime_error("cannot open a pseudo-terminal");
  // Outside raw mode the terminal would turn each "\n" written into "\r\n".
  cfmakeraw(&mode);
  tcsetattr(*slave, TCSANOW, &mode);
  // With 0 columns the size is left unset, which is how a program meets a width it cannot tell.
  if (columns) {
    struct winsize size = {};
    size.ws_row = 24;
    size.ws_col = columns;
    ioctl(*slave, TIOCSWINSZ, &size);
  }
  return master;
}

// A descriptor for the program's standard output.
int open_output(output_to where, const std::string& outputs) {
  // A result of -1 makes exec_child() leave with 127. The terminal case is settled there, before
  // this is called.
  switch (where) {
    case to_file:
      return open((outputs + "/out").c_str(), O_WRONLY | O_CREAT, 0600);
    case to_closed:
      return open("/dev/null", O_RDONLY);  // closed once it is in place
    case to_null_device:
      return open("/dev/null", O_WRONLY);
    case to_full_device:
      return open("/dev/full", O_WRONLY);
    case to_broken_pipe: {
      int ends[2];
      if (pipe(ends) != 0)
        return -1;
      // With no reader left, a write raises SIGPIPE, or fails with EPIPE where that signal is
      // ignored.
      close(ends[0]);  // nobody will ever read it
      return ends[1];
    }
    case to_terminal:
      break;
  }
  return -1;
}

// Above every descriptor the runner holds.
const int open_files_before_exec = 1024;

// Runs in the forked child and never returns. A failed step ends in _exit(127), the shell's status
// for a command it could not run; unlike exit(), that neither runs the tests' exit handlers nor
// flushes their copied stdio buffers.
[[noreturn]] void exec_child(std::vector<char*>& argv, std::vector<char*>& env,
                             const std::string& outputs, int err_terminal,
                             const run_options& options) {
  const int in = open("/dev/null", O_RDONLY);
  // to_terminal needs stderr_on_terminal as well: without it err_terminal is -1 and the child
  // leaves with 127.
  const int out = options.out == to_terminal ? err_terminal : open_output(options.out, outputs);
  // The output files are opened before the umask, the limits and the user change below, so none of
  // those affects opening them.
  const int err = err_terminal >= 0
                      ? err_terminal
                      : open((outputs + "/err").c_str(), O_WRONLY | O_CREAT, 0600);
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
      dup2(err, 2) < 0)
    _exit(127);
  // The program starts with its standard streams alone, as from a shell, so
  // that a limit on descriptors is the limit it meets.
  for (int fd = 3; fd < open_files_before_exec; ++fd)
    close(fd);
  // Closed only now because dup2() above needed a valid descriptor to put in place.
  if (options.out == to_closed)
    close(1);
  // Whatever the tests' own process does with SIGPIPE, the program starts
  // as a shell would start it.
  signal(SIGPIPE, SIG_DFL);
  // Comes after the SIGPIPE reset, so that SIGPIPE itself can be the ignored signal. An ignored
  // signal stays ignored across exec.
  if (options.ignored_signal)
    signal(options.ignored_signal, SIG_IGN);
  // 0 is a real umask, hence a negative value for "leave it".
  if (options.umask >= 0)
    umask(static_cast<mode_t>(options.umask));
  // Soft and hard limit get the same value, so an unprivileged program cannot raise its own again.
  // A value of 0 skips the call.
  const std::pair<int, std::uint64_t> limits[] = {
      {RLIMIT_FSIZE, options.file_size_limit},
      {RLIMIT_AS, options.memory_limit},
      {RLIMIT_NOFILE, options.open_files_limit}};
  for (const auto& l : limits) {
    const struct rlimit limit = {l.second, l.second};
    if (l.second && setrlimit(l.first, &limit) != 0)
      _exit(127);
  }
  // Entered with the tests' own rights, before the user changes.
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
    _exit(127);
  // The order matters: after setuid() the process may no longer have the privilege to change its
  // groups.
  if (options.uid >= 0 &&
      (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.gid)) != 0 ||
       setuid(static_cast<uid_t>(options.uid)) != 0))
    _exit(127);
  // An argv[0] without a slash is looked up in PATH, so the emulator can be named by its command
  // alone.
  execvpe(argv[0], argv.data(), env.data());
  _exit(127);
}

}  // namespace

bool pseudo_terminals() {
  // Tried once and remembered for later calls.
  static const bool can = [] {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
      return false;
    // The slave is really opened, because the master can succeed where /dev/pts is missing.
    const bool opened = grantpt(master) == 0 && unlockpt(master) == 0 && [&] {
      const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
      return slave >= 0 && close(slave) == 0;
    }();
    close(master);
    return opened;
  }();
  return can;
}

void take_program_arguments(int argc, char** argv) {
  std::string emulator_words;
  // Each name includes its "=", so "--nspr=" does not also match "--nspr-version=2". A repeated
  // option keeps its last value, and an unknown one is ignored.
  const std::pair<std::string, std::string*> options[] = {
      {"--program=", &program},
      {"--preload=", &preload},
      {"--emulator=", &emulator_words},
      {"--nspr=", &nspr},
      {"--calls=", &calls},
      {"--libc=", &libc},
      {"--build=", &build},
      {"--recorded=", &recorded},
      {"--nspr-version=", &version}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    for (const auto& option : options)
      if (starts_with(arg, option.first))
        *option.second = arg.substr(option.first.size());
    sanitized = sanitized || arg == "--sanitized";
  }
  emulator = words(emulator_words);
}

const std::string& nspr_kind() { return nspr; }

const std::string& call_verdicts() { return calls; }

const std::string& recorded_dir() { return recorded; }

const std::string& build_triplet() { return build; }

const std::string& c_library() { return libc; }

std::string nspr_version() { return version.empty() ? PR_GetVersion() : version; }

const std::string& program_under_test() { return program; }

const std::string& fault_preload() { return preload; }

bool emulated() { return !emulator.empty(); }

bool sanitized_program() { return sanitized; }

bool limits_reach_the_program() {
  return posix_program() && !emulated() && !sanitized_program();
}

bool posix_program() {
  // The length is checked first because the subtraction would wrap around for a name shorter than
  // ".exe".
  const std::string exe = ".exe";
  return program.size() < exe.size() ||
         program.compare(program.size() - exe.size(), exe.size(), exe) != 0;
}

bool fixed_temp_dir(std::string* host_dir, std::string* shown_dir) {
  // On false neither output is touched.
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

void copy_program_for_all(const std::string& dir, run_options* options) {
  namespace fs = std::filesystem;
  // Made absolute so that a bare file name still has a parent directory to list.
  const fs::path own = fs::absolute(program);
  // ".so" may stand anywhere in the name, so versioned libraries such as libx.so.1 are copied too.
  for (const fs::directory_entry& e : fs::directory_iterator(own.parent_path()))
    if (e.is_regular_file() && (e.path() == own ||
                                e.path().filename().string().find(".so") !=
                                    std::string::npos))
      fs::copy_file(e.path(), fs::path(dir) / e.path().filename(),
                    fs::copy_options::overwrite_existing);
  if (!emulator_root().empty()) {
    // emulator_for() puts this copy in place of the original root when the command is built.
    options->runtime = (fs::path(dir) / "runtime").string();
    fs::copy(emulator_root(), options->runtime,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  options->program = (fs::path(dir) / own.filename()).string();
}

std::string program_strerror(int error) {
  // Where musl's words differ from glibc's, for the errors the cases meet.
  const std::pair<int, const char*> musl_words[] = {
      {EIO, "I/O error"}, {EOVERFLOW, "Value too large for data type"}, {ENOMEM, "Out of memory"}};
  // Errors not in the table use the runner's own words, under musl as well.
  if (libc == "musl")
    for (const auto& w : musl_words)
      if (w.first == error)
        return w.second;
  return std::strerror(error);
}

// "a\nb\n" becomes "a\r\nb\r\n" for a Windows program and is unchanged for a POSIX one.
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

void start_program(running_program* run, const std::string& tmpdir,
                   const run_options& options) {
  if (program.empty())
    throw std::runtime_error("no --program=PATH to run");
  // Built before the fork, so that an exception for a missing preload library reaches the caller
  // and not a child process.
  std::vector<std::string> argv = child_arguments(options);
  std::vector<std::string> env = child_environment(tmpdir, options);
  std::vector<char*> argv_p = pointers(argv), env_p = pointers(env);
  run->outputs = make_scratch_dir();
  // A program that runs past its time hung: it is killed, and its case fails
  // by its name. Under an emulator on a loaded machine a first run's 5 GiB
  // took over 6 minutes: the time is the same there.
  run->seconds = options.seconds;
  // Left at -1, it tells exec_child() to send standard error to a file.
  int slave = -1;
  run->terminal = options.stderr_on_terminal
                      ? open_terminal(&slave, options.terminal_columns)
                      : -1;

  run->pid = fork();
  if (run->pid == 0)
    exec_child(argv_p, env_p, run->outputs, slave, options);
  if (run->pid < 0)
    throw std::runtime_error("cannot run " + argv[0]);
  if (run->terminal >= 0) {
    // While the runner held the slave open, the master would never report its end, and the reader
    // thread could not finish.
    close(slave);
    // Read as it comes, so that a full terminal never holds the program up.
    run->terminal_reader = std::thread([run] {
      char buffer[4096];
      ssize_t n;
      // Ends on 0 or an error: Linux reports EIO once the last slave descriptor is closed.
      while ((n = read(run->terminal, buffer, sizeof buffer)) > 0)
        run->terminal_text.append(buffer, static_cast<std::size_t>(n));
    });
  }
}

program_result finish_program(running_program* run) {
  program_result result;
  result.timed_out = false;
  // The time counts from this call, not from the start of the program.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(run->seconds);
  int wait_status = 0;
  pid_t waited;
  // waitpid() gives 0 while the child still runs. After the kill the loop goes on until the child
  // is reaped; timed_out keeps the kill and the message to one.
  while ((waited = waitpid(run->pid, &wait_status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() >= deadline && !result.timed_out) {
      kill(run->pid, SIGKILL);
      result.timed_out = true;
      std::fprintf(stderr, "%s ran past %d s and was killed\n", program.c_str(),
                   run->seconds);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (waited != run->pid)
    throw std::runtime_error("cannot wait for " + program);
  // As a shell reports it: exit(3) gives 3, and death by SIGKILL gives 128 + 9 = 137.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                         : 128 + WTERMSIG(wait_status);
  result.out = slurp(run->outputs + "/out");
  if (run->terminal >= 0) {
    // Joined before terminal_text is read, since the thread appends to it until the terminal ends.
    // With to_terminal this text holds both streams and out stays empty.
    run->terminal_reader.join();
    close(run->terminal);
    result.err = run->terminal_text;
  } else {
    result.err = slurp(run->outputs + "/err");
  }
  // Last, because the outputs above are read from this directory.
  remove_tree(run->outputs);
  return result;
}

program_result run_program(const std::string& tmpdir,
                           const run_options& options) {
  running_program run;
  start_program(&run, tmpdir, options);
  return finish_program(&run);
}

program_result run_program(const std::string& tmpdir, const char* fault) {
  run_options options;
  // A null fault means a plain run with nothing preloaded.
  options.fault = fault;
  return run_program(tmpdir, options);
}
