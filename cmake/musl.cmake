# x86-64 Linux with musl, built with Zig and run directly: Debian's musl
# package gives the loader, /lib/ld-musl-x86_64.so.1.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
