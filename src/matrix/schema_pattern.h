#ifndef NSPR_LARGEFILE_CHECK_SCHEMA_PATTERN_H
#define NSPR_LARGEFILE_CHECK_SCHEMA_PATTERN_H

#include <string>
#include <utility>
#include <vector>

// The regular expressions of JSON Schema's "pattern" (ECMA-262's syntax),
// searched for in time linear in the text and with no recursion on it, so
// that a report's huge field can neither hang the matrix nor overflow its
// stack. The part of the syntax that a search needs no backtracking for is
// taken: literals and escapes, ".", classes, \d \w \s and their negations,
// "^" and "$", groups, "|", and the quantifiers "*", "+", "?" and "{n,m}",
// greedy or lazy (which finds the same). Back-references, look-arounds, word
// boundaries and Unicode properties are refused when the pattern is read,
// never taken for something else.

enum pattern_op { op_char_class, op_split, op_jump, op_begin, op_end, op_match };

struct pattern_step {
  pattern_op op;
  int next = 0;   // op_split: the second way; op_jump: where to
  int klass = 0;  // op_char_class: which class of compiled_pattern
};

struct char_class {
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

struct compiled_pattern {
  std::vector<pattern_step> steps;
  std::vector<char_class> classes;
};

// False, with *why saying what is not taken ("uses a look-ahead, which this
// validator does not implement"), where the pattern is not one this reads.
bool compile_pattern(const std::string& pattern, compiled_pattern* out, std::string* why);

// Whether the pattern matches anywhere in text, which is UTF-8.
bool pattern_found(const compiled_pattern& pattern, const std::string& text);

#endif
