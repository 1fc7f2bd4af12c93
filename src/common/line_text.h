#ifndef NSPR_LARGEFILE_CHECK_LINE_TEXT_H
#define NSPR_LARGEFILE_CHECK_LINE_TEXT_H

#include <string>

#include "hex_text.h"

// Text kept to the one line it is written on, as every line on standard
// error is, whatever a name from outside holds: a line break or tab as \n,
// \r or \t, any other control character as \xHH. A harness that reads the
// stream line by line (TAP's, merged) sees no line the program did not
// write.
inline std::string one_line(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n' || c == '\r' || c == '\t')
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
    else if (c < 0x20 || c == 0x7F)
      out += "\\x" + hex_text(c, 2).substr(2);
    else
      out += ch;
  }
  return out;
}

// The line for a refusal of path, after "Error, ".
inline std::string will_not_use(const std::string& path, const std::string& why) {
  return "will not use " + path + ": " + why;
}

#endif
