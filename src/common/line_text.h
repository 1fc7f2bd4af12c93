#ifndef NSPR_LARGEFILE_CHECK_LINE_TEXT_H
#define NSPR_LARGEFILE_CHECK_LINE_TEXT_H

#include <string>

#include "hex_text.h"

// Text kept to the one line it is written on, and shown as text, whatever a
// name or a report from outside holds: a line break or tab as \n, \r or
// \t, any other C0 control or DEL as \xHH, and the C1 controls and the
// bidirectional ones that would reorder what a terminal or a page shows
// (U+0080-U+009F, U+202A-U+202E, U+2066-U+2069) as \uHHHH. Bytes are taken
// as UTF-8 only for those code points, so other text, UTF-8 or not, stays as
// it is. A harness that reads the stream line by line (TAP's, merged) sees
// no line the program did not write, and a terminal no sequence it obeys.
inline std::string one_line(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    const unsigned char last = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
    if (c == '\n' || c == '\r' || c == '\t') {
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x" + hex_text(c, 2).substr(2);
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += "\\u" + hex_text(next, 4).substr(2);
      i += 1;
    } else if (c == 0xE2 && ((next == 0x80 && last >= 0xAA && last <= 0xAE) ||
                             (next == 0x81 && last >= 0xA6 && last <= 0xA9))) {
      out += "\\u" + hex_text(0x2000u | ((next & 0x3Fu) << 6) | (last & 0x3Fu), 4).substr(2);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The line for a refusal of path, after "Error, ".
inline std::string will_not_use(const std::string& path, const std::string& why) {
  return "will not use " + path + ": " + why;
}

#endif
