#include "pattern_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "file_system.h"
#include "ending_signals.h"
#include "line_text.h"
#include "native_file.h"
#include "os_error.h"
#include "progress.h"
#include "safe_file.h"

const char test_file_name[] = "testlargefile.txt";

namespace {

// Handed to the stream a megabyte at a time, through a buffer of the same
// size, so that the writing goes at the file system's own pace. A whole
// number of periods, so that a piece may start at any offset in the pattern.
const std::size_t piece_size = 1 << 20;
// What is looked at of a short file before it is completed: its first and its
// last mebibyte, enough to tell a file of the user's from one left by a run.
const std::uint64_t looked_at = 1 << 20;
const auto lock_poll_interval = std::chrono::milliseconds(100);
// The writing goes behind in steps: each is put on its way to the disk as
// the next is written, and dropped from the system's cache once it is there,
// so that a file no one reads again does not push the user's data out of it.
const std::uint64_t write_behind_step = 64 << 20;

// From malloc, whose failure the run meets as it is, without drawing on the
// memory kept for the report.
struct free_memory {
  void operator()(char* p) const { std::free(p); }
};
using buffer = std::unique_ptr<char[], free_memory>;

struct buffers {
  buffer stream;  // the stream's, and for reading the file
  buffer piece;   // the pattern from offset 0 on
};

bool allocate(buffers* b) {
  b->stream.reset(static_cast<char*>(std::malloc(piece_size)));
  b->piece.reset(static_cast<char*>(std::malloc(piece_size)));
  if (!b->stream || !b->piece)
    return false;
  for (std::size_t i = 0; i < piece_size; ++i)
    b->piece[i] = static_cast<char>(pattern_byte(i));
  return true;
}

preparation not_prepared(const std::string& why) {
  preparation refused;
  refused.why = why;
  return refused;
}

// The errno of a failed stream call; some C libraries leave it unset.
int stream_error() { return errno ? errno : EIO; }

// The directory the file at path is in, ending in its separator.
std::string dir_of(const std::string& path) {
  return path.substr(0, path.find_last_of("/\\") + 1);
}

// Why the file system cannot take `needed` more bytes; empty when it can, or
// when its free space cannot be told.
std::string room_shortfall(const std::string& path, std::uint64_t needed) {
  const std::string dir = dir_of(path);
  const std::string read_only = read_only_reason(dir);
  if (!read_only.empty())
    return "could not write " + path + ": " + read_only;
  std::uint64_t free = 0;
  if (!free_space(dir, &free) || free >= needed)
    return "";
  return "there is no room for " + path + ": " + size_text(needed) + " to write, " +
         size_text(free) + " free";
}

enum content { holds_pattern, breaks_pattern, unreadable };

content look_at_range(std::int64_t handle, std::uint64_t from, std::uint64_t to,
                      const buffers& b, int* error) {
  for (std::uint64_t at = from; at < to;) {
    const std::size_t start = static_cast<std::size_t>(at % pattern_period);
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(piece_size - start, to - at));
    const std::int64_t n = read_at(handle, at, b.stream.get(), count);
    if (n < 0) {
      *error = last_os_error();
      return unreadable;
    }
    if (n == 0 || std::memcmp(b.stream.get(), b.piece.get() + start,
                              static_cast<std::size_t>(n)) != 0)
      return breaks_pattern;
    at += static_cast<std::uint64_t>(n);
  }
  return holds_pattern;
}

// Why the bytes already in the file must not be completed; empty when they
// are the pattern.
std::string content_refusal(std::FILE* file, const std::string& path,
                            const buffers& b) {
  std::uint64_t length = 0;
  length_of(file, &length);
  const std::int64_t handle = native_handle_of(file);
  const std::uint64_t head = std::min(length, looked_at);
  int error = 0;
  content c = look_at_range(handle, 0, head, b, &error);
  if (c == holds_pattern)
    c = look_at_range(handle, std::max(head, length - std::min(length, looked_at)),
                      length, b, &error);
  if (c == unreadable)
    return "could not read " + path + " to see what it holds: " +
           os_error_text(error);
  if (c == breaks_pattern)
    return will_not_use(path,
                        "it is shorter than a test file and does not hold its "
                        "pattern");
  return "";
}

// A holder that writes makes the file grow; one that does not, writes a
// byte now and then, or only lengthens the file by holes, may hold the lock
// for ever: each window must see the wait's growth written.
lock_result wait_for_lock(std::FILE* file, lock_wait wait) {
  using clock = std::chrono::steady_clock;
  std::uint64_t window_start_length = 0;
  written_of(file, &window_start_length);
  clock::time_point window_start = clock::now();
  for (;;) {
    std::this_thread::sleep_for(lock_poll_interval);
    const lock_result lock = try_lock_for_writing(file);
    if (lock != lock_held)
      return lock;
    if (clock::now() - window_start < wait.window)
      continue;
    std::uint64_t now = window_start_length;
    written_of(file, &now);
    if (now < window_start_length + wait.growth)
      return lock_held;
    window_start_length = now;
    window_start = clock::now();
  }
}

std::string growth_text(std::uint64_t bytes) {
  return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                : std::to_string(bytes) + " bytes";
}

// The line that ends a writing stopped by error at `at`: in the file
// system's own words where its largest file is what stopped it.
std::string stopped_words(int error, std::uint64_t at, std::uint64_t to,
                          const std::string& path) {
  if (!error)
    return "";
  const std::string type = error == EFBIG ? file_system_type(dir_of(path)) : "";
  const std::uint64_t largest = error == EFBIG ? largest_file(type) : 0;
  if (largest != 0 && at >= largest)
    return limit_line(at, to, largest_file_words(type));
  return stopped_line(at, to, std::strerror(error));
}

// Ends the writing and then the process, as the signal asks.
[[noreturn]] void stop_for(int sig, progress* shown, std::uint64_t at) {
  end_progress(shown, at, signal_text(sig));
  end_by_signal(sig);
}

// The steps written so far, [from, at): the last one started is on its way,
// and the one before it is waited for and dropped.
struct write_behind {
  std::int64_t handle;
  std::uint64_t step_start, started_start;
};

void write_behind_to(write_behind* w, std::FILE* out, std::uint64_t at) {
  if (at - w->step_start < write_behind_step || std::fflush(out) != 0)
    return;
  start_write_out(w->handle, w->step_start, at - w->step_start);
  if (w->started_start < w->step_start)
    end_write_out(w->handle, w->started_start, w->step_start - w->started_start);
  w->started_start = w->step_start;
  w->step_start = at;
}

// The writing ends on the disk, and none of it stays in the cache.
int sync_written(const write_behind& w, std::uint64_t from, std::uint64_t at) {
  errno = 0;
  if (!sync_data(w.handle))
    return stream_error();
  end_write_out(w.handle, from, at - from);
  return 0;
}

// Writes the pattern from offset *at up to `to`, behind in steps, and syncs
// and closes out, leaving *at where the writing ended. After a first,
// shorter piece that reaches the next multiple of 256, every piece starts at
// the pattern's start. Returns 0, or the errno that stopped it.
int append_pattern(std::FILE* out, std::uint64_t* at, std::uint64_t to,
                   progress* shown, const buffers& b) {
  std::setvbuf(out, b.stream.get(), _IOFBF, piece_size);
  catch_stop_signals();
  const std::uint64_t from = *at;
  write_behind behind{native_handle_of(out), from, from};
  int error = 0;
  while (*at < to && !stop_signal()) {
    const std::size_t start = static_cast<std::size_t>(*at % pattern_period);
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(piece_size - start, to - *at));
    errno = 0;
    // A failed write (a full disk, a file size limit) will not mend itself:
    // stop, and let the reads report what is missing.
    if (std::fwrite(b.piece.get() + start, 1, count, out) != count) {
      error = stream_error();
      break;
    }
    *at += count;
    advance_progress(shown, *at);
    write_behind_to(&behind, out, *at);
  }
  errno = 0;
  if (!error && std::fflush(out) != 0)
    error = stream_error();
  if (!error && !stop_signal())
    error = sync_written(behind, from, *at);
  if (error || stop_signal())
    length_of(out, at);
  errno = 0;
  if (std::fclose(out) != 0 && !error)
    error = stream_error();
  release_stop_signals();
  if (const int sig = stop_signal())
    stop_for(sig, shown, *at);
  end_progress_with(shown, *at, stopped_words(error, *at, shown->to, shown->path));
  return error;
}

// Opens the file to be written: created, or a short one of the program's own
// to be completed, or replaced where others may have opened it. Returns why
// it cannot be, or "" with *out set.
std::string open_to_write(const std::string& path, bool exists, const buffers& b,
                          std::FILE** out) {
  const char* refusal = nullptr;
  std::string failure;
  *out = open_for_append(path, &refusal, &failure);
  if (refusal)
    return will_not_use(path, refusal);
  if (!*out)
    return (exists ? "could not open " + path + " to complete it"
                   : "could not create " + path) +
           ": " + failure;
  const std::string why = content_refusal(*out, path, b);
  if (!why.empty()) {
    std::fclose(*out);
    return why;
  }
  // A descriptor or a lock taken on the old file does not reach a new one.
  if (others_may_have_opened(*out) && !(*out = replace_file(path, *out, &failure)))
    return "could not replace " + path + ": " + failure;
  return "";
}

// Takes the file's lock, waiting while another process that holds it writes.
// Without locks on this file system the writing goes ahead unguarded.
std::string take_lock(std::FILE* out, const std::string& path, bool show_progress,
                      lock_wait wait) {
  if (try_lock_for_writing(out) != lock_held)
    return "";
  show_waiting(show_progress, path);
  if (wait_for_lock(out, wait) != lock_held)
    return "";
  std::fclose(out);
  return "gave up waiting for the lock on " + path +
         ": the data written into it has not grown by " + growth_text(wait.growth) + " in " +
         std::to_string(wait.window.count()) + " seconds";
}

}  // namespace

preparation prepare_test_file(const std::string& path, bool show_progress,
                              std::uint64_t length,
                              lock_wait wait) {
  found_file found;
  if (const char* refusal = refusal_at(path, &found))
    return not_prepared(will_not_use(path, refusal));
  preparation ready;
  ready.outcome = file_ready;
  if (found.exists && found.length >= length) {
    ready.id = found.id;
    ready.length = found.length;
    return ready;
  }
  std::string why = room_shortfall(path, length - found.length);
  buffers b;
  if (why.empty() && !allocate(&b))
    why = "could not write " + path + ": not enough memory for its buffers";
  std::FILE* out = nullptr;
  if (why.empty() && (why = open_to_write(path, found.exists, b, &out)).empty())
    why = take_lock(out, path, show_progress, wait);
  if (!why.empty())
    return not_prepared(why);

  if (!id_of(out, &ready.id) || !length_of(out, &ready.length)) {
    why = "could not tell what " + path + " is: " + os_error_text(last_os_error());
    std::fclose(out);
    return not_prepared(why);
  }
  // Another run may have written the file while this one waited.
  if (ready.length >= length) {
    std::fclose(out);
    return ready;
  }
  progress shown = start_progress(show_progress, path, ready.length, length);
  const std::uint64_t from = ready.length;
  const auto start = std::chrono::steady_clock::now();
  const int error = append_pattern(out, &ready.length, length, &shown, b);
  ready.written = ready.length - from;
  ready.how = ready.written == 0 ? found_complete : from > 0 ? completed : written;
  ready.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (error) {
    ready.outcome = error == EFBIG ? writing_limited : writing_stopped;
    ready.why = stopped_line(ready.length, length, std::strerror(error));
  }
  return ready;
}
