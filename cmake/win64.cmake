# 64-bit Windows console program (PE32+), run here under 64-bit Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
# NSPR's headers know x86-64 Windows only by the macro MSVC defines.
set(CMAKE_CXX_FLAGS_INIT -D_AMD64_)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
# The column of tests/verdict_table.cpp that its NSPR is held to with --all.
set(CALL_VERDICTS windows)
