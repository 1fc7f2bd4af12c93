# 64-bit ARM Linux with glibc 2.17 or later, built with Zig for the release
# archive, and run here under qemu-user on Debian's arm64 runtime.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/emulator.cmake)
