# One sample through the steps that make a .COM (compile, the object check,
# the link, the arguments check, the image check), stopping at the first
# that refuses it; fails unless that step is STEP and its output holds each
# of TEXT ("a|b"), or, when STEP is empty, unless every step passes.
# Inputs: SAMPLE, WORK (a folder for its files), STEP, TEXT, COMPILE and LINK
# (commands joined by "|"), DUMP (the link's options that write its RTL into
# the folder that follows them, joined by "|"), LAYER (the real DOS layer's
# objects, joined by "|"), OBJDUMP, CXXFILT, CHECKS (the folder of the
# check_*.cmake scripts).
string(REPLACE "|" ";" compile "${COMPILE}")
string(REPLACE "|" ";" link "${LINK}")
string(REPLACE "|" ";" dump "${DUMP}")
string(REPLACE "|" ";" layer "${LAYER}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(object ${WORK}/sample.o)
set(image ${WORK}/sample.elf)
set(rtl ${WORK}/rtl)
file(MAKE_DIRECTORY ${rtl})

# run_step(NAME COMMAND...): runs it unless a step has refused already.
macro(run_step name)
  if(NOT refused)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
      set(refused ${name})
      set(output "${out}${err}")
    endif()
  endif()
endmacro()

set(refused "")
run_step(compile ${compile} -c ${SAMPLE} -o ${object})
run_step(objects ${CMAKE_COMMAND} "-DOBJECTS=${object}|${LAYER}" -DOBJDUMP=${OBJDUMP}
         -P ${CHECKS}/check_objects.cmake)
run_step(link ${link} ${dump} ${rtl}/ -o ${image} ${object} ${layer})
run_step(arguments ${CMAKE_COMMAND} -DDUMPS=${rtl} -DCXXFILT=${CXXFILT}
         -P ${CHECKS}/check_arguments.cmake)
run_step(image ${CMAKE_COMMAND} -DIMAGE=${image} -DOBJDUMP=${OBJDUMP} -P ${CHECKS}/check_image.cmake)

if(NOT refused STREQUAL STEP)
  if(STEP STREQUAL "")
    message(FATAL_ERROR "${SAMPLE}: refused by the ${refused} step, which should pass it:\n${output}")
  elseif(refused STREQUAL "")
    message(FATAL_ERROR "${SAMPLE}: passed every step; the ${STEP} step should refuse it")
  endif()
  message(FATAL_ERROR "${SAMPLE}: refused by the ${refused} step, not ${STEP}:\n${output}")
endif()
# CMake's messages wrap long lines: compare the output with its white space
# run together.
string(REGEX REPLACE "[ \t\n]+" " " flat "${output}")
string(REPLACE "|" ";" texts "${TEXT}")
foreach(text ${texts})
  string(FIND "${flat}" "${text}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "${SAMPLE}: the ${STEP} step refused it without \"${text}\":\n${output}")
  endif()
endforeach()
