# Shared by the Windows targets: Debian's mingw-w64 for ${triplet}. The POSIX
# thread model gives the C++ thread library that GoogleTest needs; linking
# statically keeps its DLL out of the programs.
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_RC_COMPILER ${triplet}-windres)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
