/*
 * Compares what a probe got with what it should have got, and prints only when they differ. A
 * failing check calls begin_report first, which writes the first line and leaves the second open
 * after "Got"; the check then ends that line and adds the "Should be" line. The three steps share
 * the formatting state of std::cout, so their order matters.
 */
#include "byte_check.h"

#include <iomanip>
#include <iostream>
#include <prerror.h>

#include "test_pattern.h"

namespace {

// The probes' offsets are never negative.
unsigned expected_at(PRInt64 offset) {
  return pattern_byte(static_cast<std::uint64_t>(offset));
}

// The first line keeps whatever letter case earlier reports left behind.
void begin_report(const char* what, PRInt64 offset) {
  std::cout << "Error, " << what << " offset 0x" << std::hex << offset
            << std::endl;
  // Base, case and fill stay set for the lines that follow; setw holds for one value only, so each
  // byte sets it again.
  std::cout << "Got " << std::uppercase << std::setfill('0') << std::hex;
}

void report_expected_byte(PRInt64 offset) {
  std::cout << "Should be 0x" << std::setw(2) << expected_at(offset)
            << std::endl;
}

void report_nspr_error() {
  const PRErrorCode code = PR_GetError();
  const char* name = PR_ErrorToName(code);
  std::cout << "error ";
  // A code without a name is printed in decimal, since NSPR's codes are negative; hexadecimal is
  // then restored for the "Should be" line.
  if (name)
    std::cout << name << std::endl;
  else
    std::cout << std::dec << code << std::hex << std::endl;
}

}  // namespace

bool check_byte(unsigned char value, PRInt64 offset) {
  if (value == expected_at(offset))
    return true;
  begin_report("not the expected value at", offset);
  // Without the conversion to unsigned the stream would print a character; 5 comes out as 0x05.
  std::cout << "0x" << std::setw(2) << unsigned{value} << std::endl;
  report_expected_byte(offset);
  return false;
}

bool check_read(PRInt32 result, PRInt64 offset) {
  if (result == 1)
    return true;
  begin_report("could not read the byte at", offset);
  if (result == 0)
    std::cout << "end of file" << std::endl;
  else
    report_nspr_error();
  report_expected_byte(offset);
  return false;
}

bool check_seek(PRInt64 answer, PRInt64 position, PRInt64 offset) {
  if (answer == offset && position == offset)
    return true;
  begin_report("could not seek to", offset);
  // When the seek did not fail, the wrong one of the two values is shown, the position first:
  // asked for 0x10000000F but left at 0xF, it prints "position 0xF".
  if (answer == -1)
    report_nspr_error();
  else
    std::cout << "position 0x" << (position != offset ? position : answer)
              << std::endl;
  std::cout << "Should be 0x" << offset << std::endl;
  return false;
}

bool check_advance(PRInt64 position, PRInt64 expected, PRInt64 offset) {
  if (position == expected)
    return true;
  begin_report("the read did not advance the position by one at", offset);
  std::cout << "position 0x" << position << std::endl;
  std::cout << "Should be 0x" << expected << std::endl;
  return false;
}
