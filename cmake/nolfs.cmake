# Linux x86-64 with NSPR built as its sources choose for a C library they do
# not know (_PR_NO_LARGE_FILES): it refuses seeks past 2 GiB.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# The suite is the verdict the program must give on that NSPR.
set(NSPR_KIND seek_refused)
