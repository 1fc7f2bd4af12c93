# The native build with AddressSanitizer and UndefinedBehaviorSanitizer; any
# report ends the process that made it with a failure.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(sanitize "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS_INIT "${sanitize}")
set(CMAKE_CXX_FLAGS_INIT "${sanitize}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${sanitize}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${sanitize}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${sanitize}")
# A library preloaded under a sanitized program must come after this runtime.
execute_process(COMMAND g++ -print-file-name=libasan.so
  OUTPUT_VARIABLE SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
