#include "exit_status.h"

int exit_status(const run_result& r) {
  if (r.probes.on_nspr || r.calls.on_nspr || r.size_limited)
    return status_failed;
  if (!r.made || r.writing_stopped || r.probes.unjudged || r.calls.unjudged ||
      r.output_lost)
    return status_not_judged;
  return status_passed;
}
