#include "pattern_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "progress.h"
#include "safe_file.h"

const char test_file_name[] = "testlargefile.txt";

namespace {

const std::size_t pattern_period = 256;
// Handed to the stream a megabyte at a time, through a buffer of the same
// size, so that the writing goes at the file system's own pace. A whole
// number of periods, so that a piece may start at any offset in the pattern.
const std::size_t piece_size = 1 << 20;

// The errno of a failed stream call; some C libraries leave it unset.
int stream_error() { return errno ? errno : EIO; }

// Writes the pattern from offset `from` up to `to` and closes out. After a
// first, shorter piece that reaches the next multiple of 256, every piece
// starts at the pattern's start. Returns 0, or the errno that stopped it.
int append_pattern(std::FILE* out, std::uint64_t from, std::uint64_t to,
                   progress* shown) {
  std::vector<char> buffer(piece_size), piece(piece_size);
  std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
  for (std::size_t i = 0; i < piece_size; ++i)
    piece[i] = static_cast<char>(i % pattern_period);

  std::uint64_t at = from;
  int error = 0;
  while (at < to) {
    const std::size_t start = static_cast<std::size_t>(at % pattern_period);
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(piece_size - start, to - at));
    errno = 0;
    // A failed write (a full disk, a file size limit) will not mend itself:
    // stop, and let the reads report what is missing.
    if (std::fwrite(piece.data() + start, 1, count, out) != count) {
      error = stream_error();
      break;
    }
    at += count;
    advance_progress(shown, at);
  }
  errno = 0;
  if (!error && std::fflush(out) != 0)
    error = stream_error();
  if (error)
    length_of(out, &at);
  errno = 0;
  if (std::fclose(out) != 0 && !error)
    error = stream_error();
  end_progress(shown, at, error);
  return error;
}

}  // namespace

preparation prepare_test_file(const std::string& path, bool show_progress,
                              std::uint64_t length) {
  found_file found;
  if (const char* refusal = refusal_at(path, &found))
    return preparation{file_refused, refusal, false, found.id};
  preparation ready{file_ready, "", false, found.id};
  if (found.exists && found.length >= length)
    return ready;
  const char* refusal = nullptr;
  std::string failure;
  std::FILE* out = open_for_append(path, &refusal, &failure);
  if (refusal)
    return preparation{file_refused, refusal, false, found.id};
  if (!out)
    return preparation{file_not_opened, failure, found.exists, found.id};
  if (!lock_for_writing(out, false)) {
    show_waiting(show_progress, path);
    // Without locks on this file system the writing goes ahead unguarded.
    lock_for_writing(out, true);
  }
  std::uint64_t current = 0;
  // Another run may have written the file while this one waited.
  if (!id_of(out, &ready.id) || !length_of(out, &current) ||
      current >= length) {
    std::fclose(out);
    return ready;
  }
  progress shown = start_progress(show_progress, path, current, length);
  const int error = append_pattern(out, current, length, &shown);
  if (error)
    ready.outcome = error == EFBIG ? writing_limited : writing_stopped;
  return ready;
}
