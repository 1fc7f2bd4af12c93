# Shared by the Zig targets: Zig's compilers for the triplet of TARGET_NAME's
# row of targets.txt, as scripts/install-zig keeps them in the cache beside
# the NSPR builds (it has them in place already, and only names their folder
# here). Zig links its own libc++ into every C++ program.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
target_column(${TARGET_NAME} triplet triplet)
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/install-zig ${triplet}
  OUTPUT_VARIABLE zig_wrappers OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
set(CMAKE_C_COMPILER ${zig_wrappers}/${triplet}-cc)
set(CMAKE_CXX_COMPILER ${zig_wrappers}/${triplet}-c++)
set(CMAKE_AR ${zig_wrappers}/${triplet}-ar)
set(CMAKE_RANLIB ${zig_wrappers}/${triplet}-ranlib)
set(ZIG_TARGET ON)
# GoogleTest is built from its sources for the target.
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)
