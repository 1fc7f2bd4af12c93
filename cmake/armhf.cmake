# 32-bit ARM (hard float) Linux, run here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(triplet arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/${triplet})
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
# The column of tests/verdict_table.cpp that its NSPR is held to with --all.
set(CALL_VERDICTS debian_32bit)
