#include "verdict.h"

#include <cstdio>
#include <prinit.h>

#include "console.h"
#include "file_system.h"
#include "nspr_library.h"

std::string judged_nspr(const std::string& dir) {
  const std::string library = nspr_library_file();
  return std::string("NSPR ") + PR_GetVersion() +
         (library.empty() ? "" : " (" + library + ")") + " on " +
         file_system_type(dir);
}

std::string verdict_words(int failed_checks) {
  return failed_checks == 0 ? "passed"
                            : "failed " + std::to_string(failed_checks) +
                                  (failed_checks == 1 ? " check" : " checks");
}

void tell_verdict(int failed_checks, const std::string& dir) {
  if (stderr_is_terminal())
    std::fprintf(stderr, "%s: %s\n", verdict_words(failed_checks).c_str(),
                 judged_nspr(dir).c_str());
}
