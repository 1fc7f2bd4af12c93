# Shared by the cross targets: the toolchain for ${triplet} keeps the target's
# libraries in /usr/${triplet}, and nothing of the host's is to be found.
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# GoogleTest is built from its sources for the target.
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)
