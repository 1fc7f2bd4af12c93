// TAP: a test point for each check, a YAML block with what a failed one got,
// a check that could not be judged skipped with its reason, the deletion
// notice as a comment, and the plan at the end; a run that could not judge
// what it must bails out with its reason in place of the plan. The stream
// uses only what TAP 13 and 14 share, and says version 13: harnesses of TAP
// 14 read that, while older ones (prove of Perl before 5.38) refuse a
// version 14. Every text from outside
// (a path in a name, a reason) is kept to its one line.

#include "exit_status.h"
#include "hex_text.h"
#include "report_writers.h"
#include "standard_output.h"

namespace {

// The length of the UTF-8 sequence at text[i], or 0 where none starts.
std::size_t utf8_length(const std::string& text, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3
                                     : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > text.size())
    return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
      return 0;
  return n;
}

// Text for a TAP line: control characters and bytes that are no UTF-8 as
// \xHH, line breaks and tabs as \n, \r and \t, a backslash doubled, and `#`
// as \# so that it starts no directive.
std::string tap_text(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8_length(text, i);
    if (c == '\n' || c == '\r' || c == '\t')
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
    else if (c == '\\' || c == '#')
      out += std::string("\\") + static_cast<char>(c);
    else if (n == 0 || c < 0x20 || c == 0x7F)
      out += "\\x" + hex_text(c, 2).substr(2);
    else {
      out += text.substr(i, n);
      i += n;
      continue;
    }
    ++i;
  }
  return out;
}

// A YAML scalar on one line: in single quotes, which hold anything but a
// quote (doubled), as long as it has no character that needs an escape;
// else in double quotes with YAML's escapes.
std::string yaml_scalar(const std::string& text) {
  bool plain = true;
  for (std::size_t i = 0; i < text.size() && plain; ++i)
    plain = utf8_length(text, i) != 0 && static_cast<unsigned char>(text[i]) >= 0x20 &&
            text[i] != 0x7F;
  std::string q;
  if (plain) {
    for (const char c : text)
      q += c == '\'' ? std::string("''") : std::string(1, c);
    return "'" + q + "'";
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\')
      q += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20 || c == 0x7F || (c >= 0x80 && utf8_length(text, i) == 0))
      q += "\\x" + hex_text(c, 2).substr(2);
    else
      q += static_cast<char>(c);
  }
  return "\"" + q + "\"";
}

void yaml(const char* key, const std::string& value) {
  if (!value.empty())
    put_out(std::string("  ") + key + ": " + yaml_scalar(value) + "\n");
}

void comment(const std::string& text) { put_out("# " + tap_text(text) + "\n"); }

void flush() {
  int unused = 0;
  flush_out(&unused);
}

// Which of NSPR's known bugs the failure is, with its cause and patches, or
// that it is news.
void known_lines(const check_record& check) {
  const known_failure* known = known_failure_of(check);
  if (!known)
    return yaml("new", new_failure_words);
  std::string patches;
  for (const std::string& patch : known->patches)
    patches += (patches.empty() ? "" : " ") + patch;
  yaml("known", known->cause);
  yaml("cause", known->why);
  yaml("patches", patches);
}

void failure_block(const check_record& check) {
  put_out("  ---\n");
  if (!check.findings.empty()) {
    const finding& f = check.findings.front();
    yaml("message", std::string("Error, ") + f.what + " offset " +
                        hex_text(static_cast<std::uint64_t>(f.offset)));
    yaml("got", f.got);
    yaml("expected", f.expected);
  } else {
    yaml("got", check.failure);
  }
  if (check.position_known)
    yaml("position", hex_text(static_cast<std::uint64_t>(check.position)));
  yaml("nspr_error", check.nspr_error);
  yaml("system_error", check.system_error);
  known_lines(check);
  put_out("  ...\n");
}

std::string known(const std::string& text) { return text.empty() ? "unknown" : text; }

std::string known(long number) { return number > 0 ? std::to_string(number) : "unknown"; }

// The JSON report's platform, on one line.
std::string platform_line(const platform_facts& p) {
  std::string line = "Platform: build " + p.build + ", C library " + known(p.c_library);
  if (!p.c_library.empty())
    line += " " + known(p.c_library_version);
  line += ", kernel " + known(p.kernel_system) + " " + known(p.kernel_release) + " " +
          known(p.kernel_machine);
  if (!p.wine_version.empty())
    line += ", Wine " + p.wine_version + " on " + known(p.wine_host);
  return line + ", pointers " + known(p.pointer_bits) + " bits, file offsets " +
         known(p.offset_bits) + " bits, page size " + known(p.page_size) +
         ", map alignment " + known(p.map_alignment);
}

void tap_begin(const run_record& run) {
  put_out("TAP version 13\n");
  comment(platform_line(run.platform));
  flush();
}

void tap_check(const run_record& run, const check_record& check) {
  if (!check.heading.empty())
    comment(check.heading);
  const std::string point = std::to_string(run.checks.size()) + " - " + tap_text(check.name);
  if (check.result == check_passed) {
    put_out("ok " + point + "\n");
  } else if (check.result == check_not_judged) {
    put_out("ok " + point + " # SKIP " + tap_text(cause_line(check.why)) + "\n");
  } else {
    put_out("not ok " + point + "\n");
    failure_block(check);
  }
  flush();
}

// A run that could not judge what it must (its status -1) bails out in
// place of the plan, so that no harness takes its passed points for a pass,
// whatever it makes of the status.
void tap_end(const run_record& run, const run_outcome& outcome) {
  if (!run.notice_path.empty())
    comment("Please delete file " + run.notice_path);
  if (outcome.status == status_not_judged) {
    put_out("Bail out! " + tap_text(run.not_judged.empty() ? "not judged" : run.not_judged) +
            "\n");
    return flush();
  }
  // What left the run short is said as JSON's not_judged says it, though
  // the status stands.
  if (!run.not_judged.empty())
    comment("Not judged: " + run.not_judged);
  put_out("1.." + std::to_string(run.checks.size()) + "\n");
  flush();
}

}  // namespace

const report_writer tap_writer = {tap_begin, tap_check, tap_end};
