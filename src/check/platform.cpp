/*
 * Combines build-time facts with NSPR's map alignment, then has add_system_facts fill in what the
 * system tells.
 */
#include "platform.h"

#include <prio.h>

platform_facts this_platform() {
  platform_facts facts;
  facts.build = BUILD_TRIPLET;
  facts.pointer_bits = static_cast<int>(sizeof(void*) * 8);
  const PRInt32 alignment = PR_GetMemMapAlignment();
  facts.map_alignment = alignment > 0 ? alignment : 0;
  add_system_facts(&facts);
  return facts;
}
