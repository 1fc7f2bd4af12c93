# Clang with libc++, the compiler and C++ runtime of macOS and FreeBSD.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
# libc++ and its ABI library are linked in, as libstdc++ is in the GCC build.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++ -l:libc++abi.a")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-stdlib=libc++ -l:libc++abi.a")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-stdlib=libc++ -l:libc++abi.a")
# Debian's GoogleTest binaries are built for libstdc++: use its sources.
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)
