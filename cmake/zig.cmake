# Shared by the Zig targets: Zig's compilers for ${triplet}, as
# scripts/install-zig keeps them in the cache beside the NSPR builds. Zig
# links its own libc++ into every C++ program.
if(DEFINED ENV{XDG_CACHE_HOME})
  set(zig_cache $ENV{XDG_CACHE_HOME})
else()
  set(zig_cache $ENV{HOME}/.cache)
endif()
set(zig_wrappers ${zig_cache}/nspr-largefile-check/zig-0.11.0/wrappers)
set(CMAKE_C_COMPILER ${zig_wrappers}/${triplet}-cc)
set(CMAKE_CXX_COMPILER ${zig_wrappers}/${triplet}-c++)
set(CMAKE_AR ${zig_wrappers}/${triplet}-ar)
set(CMAKE_RANLIB ${zig_wrappers}/${triplet}-ranlib)
set(ZIG_TARGET ON)
# GoogleTest is built from its sources for the target.
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)
