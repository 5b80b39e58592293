# Fails when an object of the DOS build holds what the .COM cannot support:
# vtables or typeinfo (virtual functions, RTTI), static constructors or
# destructors, unwind tables.
# Inputs: OBJECTS (paths joined by "|"), NM, OBJDUMP.
string(REPLACE "|" ";" objects "${OBJECTS}")
set(problems)
foreach(object ${objects})
  execute_process(COMMAND ${NM} ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE sections
                  RESULT_VARIABLE objdump_result)
  if(NOT nm_result EQUAL 0 OR NOT objdump_result EQUAL 0)
    list(APPEND problems "${object}: cannot be read")
    continue()
  endif()
  string(REGEX MATCHALL "[^ \n]*(_ZTV|_ZTI|_GLOBAL__sub_I_|_GLOBAL__sub_D_)[^ \n]*" found
         "${symbols}")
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
