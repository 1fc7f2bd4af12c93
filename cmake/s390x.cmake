# 64-bit big-endian IBM Z Linux, run here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(triplet s390x-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/${triplet})
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
# The column of tests/verdict_table.cpp that its NSPR is held to with --all.
set(CALL_VERDICTS debian_64bit)
