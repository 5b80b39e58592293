# Fails when a function that the seam declares has no caller in the core: a
# service that both trees implement and test, but that the program never
# uses. A declaration is a line at the top level of the header that names a
# function ("DosResult dos_open_file(const char* path, uint8_t access);"); a
# caller is the name followed by "(" in the core's code, comments left out.
# Inputs: HEADER (src/dos/dos.h), CORE (the core's folders, joined by "|").
cmake_policy(VERSION 3.20)

file(STRINGS ${HEADER} lines)
set(names)
foreach(line IN LISTS lines)
  if(line MATCHES "^[^ /#][^(=]*[ *&]([A-Za-z_][A-Za-z0-9_]*)\\(")
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT names)
  message(FATAL_ERROR "${HEADER}: no function declarations found")
endif()

string(REPLACE "|" ";" folders "${CORE}")
set(code "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources ${folder}/*.cpp ${folder}/*.h)
  foreach(source IN LISTS sources)
    file(READ ${source} text)
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(APPEND code "\n${text}")
  endforeach()
endforeach()

set(unused)
foreach(name IN LISTS names)
  if(NOT code MATCHES "[^A-Za-z0-9_]${name}\\(")
    list(APPEND unused ${name})
  endif()
endforeach()
if(unused)
  list(JOIN unused "\n  " text)
  message(FATAL_ERROR "${HEADER}: declarations with no caller in the core "
                      "(remove them from the seam and both trees):\n  ${text}")
endif()
