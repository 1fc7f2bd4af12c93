# The emulator of TARGET_NAME's row of targets.txt. qemu-user runs a program
# on the root of the release its NSPR comes from (TARGET_NSPR_PREFIX/root,
# scripts/fetch-nspr-debian), which the build copies as runtime/ where every
# user can read it: the loader and every library come from there, and the
# library path inside it keeps qemu from falling back to this machine's own
# libraries of that architecture.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
target_column(${TARGET_NAME} emulator emulator)
set(root ${CMAKE_BINARY_DIR}/runtime)
if(emulator MATCHES "^qemu-" AND EXISTS ${TARGET_NSPR_PREFIX}/root)
  target_column(${TARGET_NAME} arch arch)
  execute_process(COMMAND dpkg-architecture -a ${arch} -qDEB_HOST_MULTIARCH
    OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator} -L ${root}
    -E LD_LIBRARY_PATH=${root}/lib/${multiarch}:${root}/usr/lib/${multiarch})
elseif(NOT emulator STREQUAL "-")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator})
endif()
