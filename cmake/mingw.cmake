# Shared by the Windows targets: Debian's mingw-w64 for the triplet of
# TARGET_NAME's row of targets.txt. The POSIX thread model gives the C++
# thread library that GoogleTest needs; linking statically keeps its DLL out
# of the programs.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
target_column(${TARGET_NAME} triplet triplet)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_RC_COMPILER ${triplet}-windres)
include(${CMAKE_CURRENT_LIST_DIR}/cross_libraries.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/emulator.cmake)
