#ifndef NSPR_LARGEFILE_CHECK_MEMORY_RESERVE_H
#define NSPR_LARGEFILE_CHECK_MEMORY_RESERVE_H

// Memory put aside before the run, so that a run that runs out of it can
// still end its report whole, in every form: the first allocation that
// fails takes the first part of the reserve and goes on, and the run is
// not judged; the second part is for the report's end, after a failure
// that the first could not cover.

// Puts the reserve aside and has failed allocations draw on it; false when
// there is not even that much: the run must not start.
bool keep_memory_in_reserve();

// Whether an allocation has failed and drawn on the reserve.
bool memory_ran_out();

// Frees what is left of the reserve, for the report's end.
void release_memory_reserve();

#endif
