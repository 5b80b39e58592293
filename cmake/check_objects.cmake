# Fails when an object of the DOS build holds what the .COM cannot support:
# vtables or typeinfo (virtual functions, RTTI), static constructors or
# destructors, unwind tables. Arguments that would travel on the stack are
# the link's to judge (cmake/check_arguments.cmake): only its code is the
# image's, clones and cross-object inlining included.
# Inputs: OBJECTS (paths joined by "|"), OBJDUMP.
cmake_policy(VERSION 3.20)

string(REPLACE "|" ";" objects "${OBJECTS}")
set(problems)
foreach(object ${objects})
  execute_process(COMMAND ${OBJDUMP} -t -C ${object} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE symbols_result)
  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE sections
                  RESULT_VARIABLE sections_result)
  if(NOT symbols_result EQUAL 0 OR NOT sections_result EQUAL 0)
    list(APPEND problems "${object}: cannot be read")
    continue()
  endif()
  string(REGEX MATCHALL "\t[0-9a-f]+ [^\n]*(vtable for|typeinfo for|typeinfo name for|_GLOBAL__sub_[ID]_)[^\n]*"
         found "${symbols}")
  string(REGEX MATCHALL "\\.(init_array|fini_array|ctors|dtors|eh_frame)[^ \n]*" found_sections
         "${sections}")
  if(found OR found_sections)
    list(APPEND problems "${object}: ${found} ${found_sections}")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "DOS objects with vtables, typeinfo, static constructors or unwind tables:\n  ${text}")
endif()
