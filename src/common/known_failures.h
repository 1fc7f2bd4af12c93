#ifndef NSPR_LARGEFILE_CHECK_KNOWN_FAILURES_H
#define NSPR_LARGEFILE_CHECK_KNOWN_FAILURES_H

#include <string>
#include <vector>

// NSPR's known large-file failures, from the table known-failures.txt that
// is compiled in: a failed check whose name and words match a row is that
// row's known bug, on whatever platform; one that matches none is new.
struct known_failure {
  std::string cause;    // the row's short name: "seek-cut"
  std::string check;    // patterns, where "*" stands for any text
  std::string failure;
  std::string why;      // the cause in a sentence
  std::vector<std::string> patches;   // numbers of nspr-patches/, none where
                                      // NSPR's build is at fault
  std::vector<std::string> found_on;  // kinds of NSPR that show it
};

const std::vector<known_failure>& known_failures();

// The row that explains a check of this name that failed with these words,
// or null: the failure is new.
const known_failure* known_failure_of(const std::string& check, const std::string& failure);

// Whether text is pattern, where each "*" in it stands for any text.
bool matches_pattern(const std::string& pattern, const std::string& text);

// What a failure no row explains is, where and with what to report it.
extern const char new_failure_words[];

// What a FAIL line ends with: "[known: seek-cut]", or "[new: ...]" with
// new_failure_words.
std::string failure_mark(const known_failure* known);

#endif
