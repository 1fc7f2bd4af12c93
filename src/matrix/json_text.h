#ifndef NSPR_LARGEFILE_CHECK_JSON_TEXT_H
#define NSPR_LARGEFILE_CHECK_JSON_TEXT_H

#include <nlohmann/json.hpp>
#include <string>

// JSON text read strictly into *document, as RFC 8259 has it and a reader
// that may be anyone's can take it: false, with *why saying what is wrong
// ("is not valid UTF-8 at byte 120", "has the key name twice, at
// checks/3"), where it holds invalid UTF-8, a number that no double can hold
// (1e400) or that JSON does not have (NaN, Infinity), a key twice in one
// object, or values nested deeper than any report is, or is no JSON at all.
bool read_json(const std::string& text, nlohmann::json* document, std::string* why);

#endif
