# x86-64 Linux with glibc 2.17 or later, built with Zig for the release
# archive: its program needs no glibc symbol newer than GLIBC_2.17.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
