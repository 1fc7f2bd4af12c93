#ifndef NSPR_LARGEFILE_CHECK_PROBE_JUDGMENTS_H
#define NSPR_LARGEFILE_CHECK_PROBE_JUDGMENTS_H

#include <prtypes.h>

#include "run_record.h"

// The byte check and the probes' other judgments: each judges what a probe
// got against the test file's pattern or the position it should have,
// returns true when the probe passed, and otherwise fills *f with the
// three-line report the text form writes.

// value is the byte read from offset.
bool check_byte(unsigned char value, PRInt64 offset, finding* f);

// result is what PR_Read returned for a one-byte read at offset.
bool check_read(PRInt32 result, PRInt64 offset, finding* f);

// answer is what PR_Seek64 returned when asked for offset from the start, and
// position the file's own position after it (answer itself when that cannot
// be told). The report names the file's position where that is wrong.
bool check_seek(PRInt64 answer, PRInt64 position, PRInt64 offset, finding* f);

// position is the file's own position after a one-byte read at offset that
// should have left it at expected.
bool check_advance(PRInt64 position, PRInt64 expected, PRInt64 offset, finding* f);

#endif
