#ifndef NSPR_LARGEFILE_CHECK_BYTE_CHECK_H
#define NSPR_LARGEFILE_CHECK_BYTE_CHECK_H

#include <prtypes.h>

// The byte check and the probes' reports: each judges what a probe got
// against the test file's pattern or the position it should have, returns
// true when the probe passed, and otherwise writes a three-line report to
// standard output.
//
// The reports leave standard output in upper-case hexadecimal with fill '0',
// so the offset in the first line of every report after the first one is
// written in upper case. That is the report's expected form, kept on
// purpose: the first report's offset is in lower case, later ones are not.

// value is the byte read from offset.
bool check_byte(unsigned char value, PRInt64 offset);

// result is what PR_Read returned for a one-byte read at offset.
bool check_read(PRInt32 result, PRInt64 offset);

// answer is what PR_Seek64 returned when asked for offset from the start, and
// position the file's own position after it (answer itself when that cannot
// be told). The report names the file's position where that is wrong.
bool check_seek(PRInt64 answer, PRInt64 position, PRInt64 offset);

// position is the file's own position after a one-byte read at offset that
// should have left it at expected.
bool check_advance(PRInt64 position, PRInt64 expected, PRInt64 offset);

#endif
