/*
 * Words the lines that follow a writing and keeps the live one up to date on standard error.
 * start_progress() fixes the offsets and the start time; redraw_progress(), reached through
 * advance_progress(), passes writing_line()'s text to draw(); end_progress() or
 * end_progress_with() closes that line with its outcome. The progress struct carries the state
 * between these calls, and the functions that word a line keep none.
 */
#include "progress.h"

#include <cstdarg>
#include <cstdio>

#include "console.h"
#include "line_text.h"
#include "report.h"

namespace {

const double gib = 1024.0 * 1024 * 1024;
const double mib = 1024.0 * 1024;
const auto redraw_interval = std::chrono::milliseconds(250);
// Looking at the clock once a megabyte costs nothing beside the writing.
const std::uint64_t look_interval = 1 << 20;
// sizeof counts the closing zero as well, so it is 4 for three dots; fit_line() uses that extra
// one as the free last column.
const char ellipsis[] = "...";
// A path cut shorter than this says too little to be worth showing.
const std::size_t shortest_path = 12;

std::string format(const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

std::string rate_text(double bytes_per_second) {
  return format("%.0f MiB/s", bytes_per_second / mib);
}

// m:ss, or h:mm:ss from an hour on. (Rounded here, not by the maths
// library, which a later run would otherwise load for this alone.)
std::string duration_text(double seconds) {
  const long total = static_cast<long>(seconds + 0.5);
  if (total >= 3600)
    return format("%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return format("%ld:%02ld", total / 60, total % 60);
}

double seconds_since(progress_clock::time_point start) {
  return std::chrono::duration<double>(progress_clock::now() - start).count();
}

// The path's start and end, with the middle left out, in `room` characters.
std::string shortened(const std::string& path, std::size_t room) {
  // Needs a room of at least 3, or the subtraction wraps; writing_line() calls this only from 12
  // up. A room of 12 keeps 9 characters, 4 from the start and 5 from the end.
  const std::size_t kept = room - (sizeof ellipsis - 1);
  const std::size_t head = kept / 2;
  return path.substr(0, head) + ellipsis + path.substr(path.size() - (kept - head));
}

// Replaces the line on the terminal, blanking what is left of a longer one.
// Every line fits the terminal, so the blanks never wrap onto another line.
void draw(progress* p, std::string line, const char* end) {
  line = fit_line(one_line(line), terminal_width(standard_error));
  const std::size_t blanks =
      p->drawn_width > line.size() ? p->drawn_width - line.size() : 0;
  std::fprintf(stderr, "\r%s%*s%s", line.c_str(), static_cast<int>(blanks), "",
               end);
  p->drawn_width = line.size();
}

}  // namespace

progress start_progress(bool shown, const std::string& path,
                        std::uint64_t from, std::uint64_t to) {
  const progress_clock::time_point now =
      shown ? progress_clock::now() : progress_clock::time_point();
  return progress{shown, path, from, to, from + look_interval, now, now, 0};
}

void redraw_progress(progress* p, std::uint64_t at) {
  // Moved on even when nothing is drawn, so that the clock is read again only after another 1 MiB.
  p->next_look = at + look_interval;
  const progress_clock::time_point now = progress_clock::now();
  // drawn starts equal to started, so the first line too waits 250 ms, and the rate below never
  // divides by zero seconds.
  if (now - p->drawn < redraw_interval)
    return;
  p->drawn = now;
  const double rate = static_cast<double>(at - p->from) / seconds_since(p->started);
  draw(p, writing_line(p->path, at, p->to, rate, terminal_width(standard_error)), "");
}

void end_progress_with(progress* p, std::uint64_t at, const std::string& stopped) {
  if (p->shown)
    draw(p, !stopped.empty() ? stopped : wrote_line(at - p->from, seconds_since(p->started)),
         "\n");
  else if (!stopped.empty())
    report_note(stopped);
}

void end_progress(progress* p, std::uint64_t at, const std::string& why) {
  end_progress_with(p, at, why.empty() ? "" : stopped_line(at, p->to, why));
}

void show_waiting(bool shown, const std::string& path) {
  if (shown)
    report_note("Waiting for the process that holds the lock on " + path +
                        " to finish writing it");
}

std::string writing_line(const std::string& path, std::uint64_t at,
                         std::uint64_t to, double bytes_per_second,
                         unsigned width) {
  // The percentage is rounded down, so 100% shows only once at reaches to: 1.5 of 4.0 GiB is 37%.
  // A to of zero counts as 100% instead of dividing by zero.
  std::string rest = ": " + (at >= gib ? gib_number(at) : size_text(at)) + " of " +
                     size_text(to) + " (" +
                     std::to_string(to ? at * 100 / to : 100) + "%)";
  // Without a rate there is no time left to work out. to - at is unsigned, so at must not be past
  // to.
  if (bytes_per_second > 0)
    rest += ", " + rate_text(bytes_per_second) + ", " +
            duration_text(static_cast<double>(to - at) / bytes_per_second) +
            " left";
  const std::string start = "Writing";
  const std::size_t used = start.size() + 1 + rest.size();
  // With a width of 80 and 58 characters used, 21 are left for the path and the last column stays
  // free.
  const std::size_t room = width > used ? width - 1 - used : 0;
  if (width == 0 || path.size() <= room)
    return start + " " + path + rest;
  if (room >= shortest_path)
    return start + " " + shortened(path, room) + rest;
  return fit_line(start + rest, width);
}

std::string fit_line(const std::string& line, unsigned width) {
  if (width == 0 || line.size() < width)
    return line;
  if (width <= sizeof ellipsis)
    return line.substr(0, width - 1);
  // At a width of 80 this keeps 76 characters and adds three dots, 79 in all.
  return line.substr(0, width - sizeof ellipsis) + ellipsis;
}

std::string wrote_line(std::uint64_t bytes, double seconds) {
  std::string line =
      "Wrote " + size_text(bytes) + " in " + duration_text(seconds);
  if (seconds > 0)
    line += " (" + rate_text(static_cast<double>(bytes) / seconds) + ")";
  return line;
}

std::string stopped_line(std::uint64_t at, std::uint64_t to,
                         const std::string& why) {
  return "Writing stopped at " + size_text(at) + " of " + size_text(to) + ": " + why;
}

// Gives whole bytes because size_text() would hide a small difference: 4294967295 and 4294967296
// bytes both read 4.0 GiB there.
std::string limit_line(std::uint64_t at, std::uint64_t to, const std::string& limit) {
  return "Writing stopped at " + std::to_string(at) + " bytes of " + std::to_string(to) +
         ": " + limit;
}

std::string gib_number(std::uint64_t bytes) {
  return format("%.1f", static_cast<double>(bytes) / gib);
}

std::string size_text(std::uint64_t bytes) {
  // The shift rounds down, so one byte below 1 GiB reads 1023 MiB, and less than 1 MiB reads 0
  // MiB.
  return bytes >= gib ? gib_number(bytes) + " GiB" : std::to_string(bytes >> 20) + " MiB";
}
