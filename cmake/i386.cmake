# 32-bit x86 Linux, run directly on the x86-64 host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triplet i686-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
# The column of tests/verdict_table.cpp that its NSPR is held to with --all.
set(CALL_VERDICTS debian_32bit)
