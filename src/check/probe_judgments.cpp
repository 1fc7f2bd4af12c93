/*
 * Judges one probe result per call: a match returns true and leaves *f untouched, a mismatch
 * replaces *f with the offset, what was got and what was expected.
 */
#include "probe_judgments.h"

#include <string>

#include "nspr_error.h"
#include "hex_text.h"
#include "pattern.h"

namespace {

// The probes' offsets are never negative.
unsigned expected_at(PRInt64 offset) {
  return pattern_byte(static_cast<std::uint64_t>(offset));
}

// A byte as two hexadecimal digits, as the reports' second and third lines
// have it.
std::string byte_text(unsigned value) { return hex_text(value, 2); }

std::string nspr_error_text() { return "error " + nspr_error_name(); }

}  // namespace

bool check_byte(unsigned char value, PRInt64 offset, finding* f) {
  if (value == expected_at(offset))
    return true;
  *f = finding{"not the expected value at", offset, byte_text(value),
               byte_text(expected_at(offset))};
  return false;
}

bool check_read(PRInt32 result, PRInt64 offset, finding* f) {
  // 0 is the end of the file, not an NSPR error, so it gets words of its own.
  if (result == 1)
    return true;
  *f = finding{"could not read the byte at", offset,
               result == 0 ? "end of file" : nspr_error_text(),
               byte_text(expected_at(offset))};
  return false;
}

bool check_seek(PRInt64 answer, PRInt64 position, PRInt64 offset, finding* f) {
  // Both must match. For offset 0x1000F, answer 0x1000F with position 0xF reports 0xF; the answer
  // is named only when the position is right.
  if (answer == offset && position == offset)
    return true;
  *f = finding{"could not seek to", offset,
               answer == -1 ? nspr_error_text()
                            : "position " + hex_text(position != offset ? position : answer),
               hex_text(offset)};
  return false;
}

bool check_advance(PRInt64 position, PRInt64 expected, PRInt64 offset, finding* f) {
  // read_probe passes the position before the read plus one, so a read begun at the wrong place
  // can still pass here.
  if (position == expected)
    return true;
  *f = finding{"the read did not advance the position by one at", offset,
               "position " + hex_text(position), hex_text(expected)};
  return false;
}
