# Fails when the linked DOS image holds a function that takes arguments on
# the stack. Its calls are 16-bit (src/dos/real/code16.s): a return address
# of two bytes, where the compiled code would look for its stack arguments
# past one of four. With -mrtd such a function returns with "ret N".
# Inputs: IMAGE (the linked ELF), OBJDUMP.
execute_process(COMMAND ${OBJDUMP} -d -M i8086 ${IMAGE} OUTPUT_VARIABLE code RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${IMAGE}: cannot be read")
endif()
string(REGEX MATCHALL "\n[^\n]*\tret[lw]? +\\$[^\n]*" found "${code}")
if(found)
  message(FATAL_ERROR "${IMAGE}: functions that take arguments on the stack:${found}")
endif()
