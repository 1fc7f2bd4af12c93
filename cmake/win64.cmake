# 64-bit Windows console program (PE32+), run here under 64-bit Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# NSPR's headers know x86-64 Windows only by the macro MSVC defines.
set(CMAKE_CXX_FLAGS_INIT -D_AMD64_)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
