#ifndef NSPR_LARGEFILE_CHECK_PROBES_H
#define NSPR_LARGEFILE_CHECK_PROBES_H

#include <cstdint>
#include <string>

#include "run_record.h"

enum probes_outcome {
  probed,                // the probes ran, each a check of the record's
  refused_as_too_large,  // NSPR would not open the file: a failure on NSPR
  not_probed,            // another refusal, or another file at the path:
                         // said on standard error, and nothing judged
};

// Opens the run's file, as it was prepared (the file at its name then, and
// no other; its length then; a writing that stopped short, whose line said
// why the file may end below a probe), through NSPR, read-only, and runs the
// probe table on it:
// single bytes just past 64 KiB, then just past 4 GiB, each seek and read
// proven on the file's own position and each byte against the pattern, with
// a report on standard output for each probe that fails. A wrong byte that
// the file itself holds, or the end of a file cut short since it was
// prepared, is the file's fault; a read that fails without NSPR as well, the
// disk's; a read at a place that the probe before it got wrong judges
// nothing. Each probe is a check of the record's; a refusal that judges
// nothing is the run's reason. A file found complete whose bytes around the
// probes (8 KiB about those past 64 KiB and past 4 GiB), read without NSPR,
// break the pattern is no test file: it is refused unprobed.
probes_outcome run_probes(run_record* run);

#endif
