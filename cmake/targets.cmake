# The toolchain files read their target's row: try_compile's projects need
# its name too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARGET_NAME)

# Reads a column of a target's row of targets.txt, the table of every build,
# into VARIABLE; fails the configuration when the target has no row.
function(target_column target column variable)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../targets.txt lines REGEX "^[^#]")
  list(POP_FRONT lines header)
  string(REPLACE "|" ";" header "${header}")
  list(FIND header ${column} at)
  if(at EQUAL -1)
    message(FATAL_ERROR "targets.txt has no column ${column}")
  endif()
  foreach(line IN LISTS lines)
    string(REPLACE "|" ";" row "${line}")
    list(GET row 0 name)
    if(name STREQUAL target)
      list(GET row ${at} value)
      set(${variable} "${value}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "targets.txt has no target ${target}")
endfunction()
