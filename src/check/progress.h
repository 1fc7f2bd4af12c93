#ifndef NSPR_LARGEFILE_CHECK_PROGRESS_H
#define NSPR_LARGEFILE_CHECK_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <string>

// What a person at a terminal sees while the test file is written: one line
// on standard error that fits the terminal's width, rewritten a few times a
// second, and then a last line that
// says how the writing ended. When not shown, only a writing that stopped
// short says so, in that same last line, so that a log tells why. The live
// line is the one line the program writes outside the report (report.h),
// which says the rest.

using progress_clock = std::chrono::steady_clock;

struct progress {
  bool shown;
  std::string path;
  std::uint64_t from, to;   // the file offsets the writing goes between
  std::uint64_t next_look;  // where to look at the clock again
  progress_clock::time_point started, drawn;
  std::size_t drawn_width;  // of the line now on the terminal
};

progress start_progress(bool shown, const std::string& path,
                        std::uint64_t from, std::uint64_t to);

void redraw_progress(progress* p, std::uint64_t at);

// Called for every piece written; cheap unless a redraw may be due.
inline void advance_progress(progress* p, std::uint64_t at) {
  if (p->shown && at >= p->next_look)
    redraw_progress(p, at);
}

// why is empty when the writing reached p->to, else what stopped it at offset
// at: the system's words for the error or the signal.
void end_progress(progress* p, std::uint64_t at, const std::string& why);

// The same with the last line given: "" when the writing reached p->to.
void end_progress_with(progress* p, std::uint64_t at, const std::string& stopped);

// Says that another process holds the file's lock and this one waits for it.
void show_waiting(bool shown, const std::string& path);

// The lines themselves. A writing line fits into `width` columns (0 for no
// limit) by shortening the path in its middle, or dropping it; fit_line()
// makes any line fit by cutting its end. Either leaves the last column free,
// where a terminal would wrap the line.
std::string writing_line(const std::string& path, std::uint64_t at,
                         std::uint64_t to, double bytes_per_second,
                         unsigned width = 0);
std::string fit_line(const std::string& line, unsigned width);
std::string wrote_line(std::uint64_t bytes, double seconds);
std::string stopped_line(std::uint64_t at, std::uint64_t to,
                         const std::string& why);
// Where the file system's largest file stopped the writing, exactly.
std::string limit_line(std::uint64_t at, std::uint64_t to, const std::string& limit);
// Bytes as every line gives them: in GiB with one decimal, and below 1 GiB
// in whole MiB, so that a short writing never shows as 0.0 GiB.
std::string size_text(std::uint64_t bytes);
// The number of GiB alone, with one decimal.
std::string gib_number(std::uint64_t bytes);

#endif
