# x86-64 Linux with musl, built with Zig and run directly: Debian's musl
# package gives the loader, /lib/ld-musl-x86_64.so.1.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
set(C_LIBRARY musl)
# NSPR as its sources build it for musl has no large files.
set(AS_BUILT_NSPR_KIND seek_refused)
set(AS_BUILT_CALL_VERDICTS no_large_files_64bit)
