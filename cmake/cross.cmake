# Debian's cross compiler for the triplet of TARGET_NAME's row of targets.txt,
# which keeps the target's libraries in /usr/<triplet>; nothing of the host's
# is to be found. Its programs run under the row's emulator, on the root of
# the release its NSPR comes from (emulator.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
target_column(${TARGET_NAME} triplet triplet)
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${triplet})
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
include(${CMAKE_CURRENT_LIST_DIR}/cross_libraries.cmake)
# An NSPR of a newer Debian release than the cross compiler's needs a newer C
# library than it links against: only the program's own needs count here,
# and the emulator runs it on that release's.
target_column(${TARGET_NAME} nspr nspr)
execute_process(COMMAND sh -c ". /etc/os-release && echo $VERSION_CODENAME"
  OUTPUT_VARIABLE host_release OUTPUT_STRIP_TRAILING_WHITESPACE)
if(nspr MATCHES "^debian " AND NOT nspr STREQUAL "debian ${host_release}")
  set(CMAKE_EXE_LINKER_FLAGS_INIT -Wl,--allow-shlib-undefined)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/emulator.cmake)
