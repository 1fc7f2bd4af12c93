#ifndef NSPR_LARGEFILE_CHECK_HEX_TEXT_H
#define NSPR_LARGEFILE_CHECK_HEX_TEXT_H

#include <cstdint>
#include <cstdio>
#include <string>

// A value as the program's lines write it: "0x", then upper-case hexadecimal
// digits, at least `digits` of them.
inline std::string hex_text(std::uint64_t value, int digits = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*llX", digits,
                static_cast<unsigned long long>(value));
  return text;
}

#endif
