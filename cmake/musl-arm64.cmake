# 64-bit ARM Linux with musl, built with Zig and run here under qemu-user,
# which finds the loader that Debian's musl:arm64 puts in /lib.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# Zig has no objdump: the GNU one for the same architecture reads it.
set(CMAKE_OBJDUMP aarch64-linux-gnu-objdump)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/emulator.cmake)
set(C_LIBRARY musl)
# NSPR as its sources build it for musl has no large files.
set(AS_BUILT_NSPR_KIND seek_refused)
set(AS_BUILT_CALL_VERDICTS no_large_files_64bit)
