# 32-bit x86 Linux with NSPR built without large-file support: with a 32-bit
# off_t it cannot open a file of 5 GiB at all.
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
# The suite is the verdict the program must give on that NSPR.
set(NSPR_KIND open_refused)
