# Fails when an argument of the linked DOS program travels on the stack,
# which its 16-bit calls cannot reach (src/dos/real/code16.s): a function
# would look for it past a return address of four bytes where the call
# pushed two. -mregparm=3 passes three registers of arguments: each
# argument takes ceil(size / 4) of them, scalars and aggregates alike, and
# `this` and a hidden return pointer one each; what does not fit, and every
# argument of a variadic function, goes on the stack.
# The judge is the compiler's own record of the link: its RTL as first
# generated (-fdump-rtl-expand), for every function the link compiled,
# clones included, whose parameters are their own and not those their
# symbol's name shows (IPA-SRA can replace a pointer with what it points
# to). Refused: a function that reads its incoming arguments from the stack
# (virtual-incoming-args), and a call that pushes arguments (the byte count
# of the call). Functions written in assembly are not in the record.
# Inputs: DUMPS (the folder of the link's *.expand dumps), CXXFILT.
cmake_policy(VERSION 3.20)

file(GLOB dumps ${DUMPS}/*.expand)
if(NOT dumps)
  message(FATAL_ERROR "${DUMPS}: no RTL dumps of the link (-fdump-rtl-expand)")
endif()

set(functions)
set(problems)
foreach(dump ${dumps})
  file(READ ${dump} text)
  # CMake lists split at ";" outside brackets: neither is left in the text.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  # A call's byte count of arguments begins the line after its address.
  string(REGEX REPLACE "(\\(call \\(mem:QI [^\n]*)\n *\\(const_int ([0-9]+)" "\\1 @count \\2"
         text "${text}")
  string(REGEX MATCHALL "\n,, Function [^\n]*|[^\n]*(virtual-incoming-args|\\(call \\(mem:QI )[^\n]*"
         lines "\n${text}")
  set(function "")
  foreach(line ${lines})
    if(line MATCHES "^\n,, Function [^ ]+ \\(([^,)]+)")
      set(function ${CMAKE_MATCH_1})
      list(APPEND functions ${function})
    elseif(function STREQUAL "")
      list(APPEND problems "a line outside any function: ${line}")
    elseif(line MATCHES "virtual-incoming-args")
      list(APPEND problems "${function}: reads arguments from the stack")
    elseif(line MATCHES " @count ([0-9]+)")
      if(NOT CMAKE_MATCH_1 EQUAL 0)
        set(bytes ${CMAKE_MATCH_1})
        set(callee "a function pointer")
        if(line MATCHES "symbol_ref:SI \\(\"([^\"]+)\"\\)")
          set(callee ${CMAKE_MATCH_1})
        endif()
        list(APPEND problems "${function}: calls ${callee} with ${bytes} bytes on the stack")
      endif()
    else()
      list(APPEND problems "${function}: a call whose arguments cannot be read: ${line}")
    endif()
  endforeach()
endforeach()
if(NOT functions)
  message(FATAL_ERROR "${DUMPS}: the RTL dumps name no function")
endif()
if(problems)
  list(REMOVE_DUPLICATES problems)
  list(JOIN problems "\n  " text)
  # The names as the source spells them.
  file(WRITE ${DUMPS}/refused.txt "${text}")
  execute_process(COMMAND ${CXXFILT} INPUT_FILE ${DUMPS}/refused.txt OUTPUT_VARIABLE readable
                  RESULT_VARIABLE result)
  if(result EQUAL 0)
    set(text "${readable}")
  endif()
  message(FATAL_ERROR "DOS functions whose arguments travel on the stack (three registers "
                      "of them at most, nothing variadic):\n  ${text}")
endif()
