# Fails when an object of the DOS build holds what the .COM cannot support:
# vtables or typeinfo (virtual functions, RTTI), static constructors or
# destructors, unwind tables; or a function whose arguments would travel on
# the stack, which its 16-bit calls cannot reach (src/dos/real/code16.s).
# -mregparm=3 passes three in registers: a function may take at most three,
# a member function's `this` counted, and none may be variadic. The
# parameters are read from each defined function's demangled name in the
# object's own symbol table (objdump: nm reads the LTO symbol table of these
# fat objects, which leaves out functions local to their file). A function
# of C linkage has no parameter list there: each must be one of
# known_c_functions, whose parameters are known.
# Inputs: OBJECTS (paths joined by "|"), OBJDUMP.
cmake_policy(VERSION 3.20)

# com_main takes nothing (src/dos/real/start.cpp); the block-memory
# functions (src/dos/real/memory_functions.cpp) take three.
set(known_c_functions com_main memcpy memset memmove memcmp)

# parameter_count(SIGNATURE OUT): the number of parameters in a demangled
# signature ("f(int, bool (*)(char, char)) const [clone .isra.0]"), `this`
# included for a qualified name (a function of a named namespace is counted
# as a member: it errs on the safe side); -1 when it is variadic, "" when it
# has no parameter list (C linkage), "?" when its brackets cannot be read.
function(parameter_count signature out)
  string(REPLACE "(anonymous namespace)::" "" text "${signature}")
  string(REGEX REPLACE "( \\[clone [^]]*\\])+$" "" text "${text}")
  string(REGEX REPLACE "\\)( const| volatile| &| &&| noexcept)+$" ")" text "${text}")
  if(NOT text MATCHES "\\)$")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  # Collapse the innermost bracketed groups (template arguments, the
  # parameters of a function-pointer parameter) until the last group, the
  # parameter list, holds none; its commas then separate the parameters.
  set(parameters)
  foreach(round RANGE 64)
    if(text MATCHES "^(.*)\\(([^][()<>]*)\\)$")
      set(name "${CMAKE_MATCH_1}")
      set(parameters "${CMAKE_MATCH_2}")
      break()
    endif()
    string(REGEX REPLACE "[[(<][^][()<>]*[])>](.)" "_\\1" text "${text}")
  endforeach()
  if(NOT DEFINED parameters)
    set(${out} ? PARENT_SCOPE)
    return()
  endif()
  if(parameters MATCHES "\\.\\.\\.")
    set(${out} -1 PARENT_SCOPE)
    return()
  endif()
  set(count 0)
  if(NOT parameters STREQUAL "")
    string(REGEX MATCHALL "," commas "${parameters}")
    list(LENGTH commas count)
    math(EXPR count "${count} + 1")
  endif()
  if(name MATCHES "::")
    math(EXPR count "${count} + 1")
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" objects "${OBJECTS}")
set(problems)
set(call_problems)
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

  # Defined functions: "<value> <flags> F <section>\t<size> <name>".
  string(REGEX MATCHALL "\n[0-9a-f]+ [^\t\n]* F [^\t\n]+\t[0-9a-f]+ [^\n]+" functions "${symbols}")
  foreach(function ${functions})
    string(REGEX REPLACE "^\n[^\t]*\t[0-9a-f]+ (\\.hidden )?" "" name "${function}")
    if(name MATCHES "^_GLOBAL__")
      continue()
    endif()
    parameter_count("${name}" count)
    if(count STREQUAL "")
      if(NOT name IN_LIST known_c_functions)
        list(APPEND call_problems "${object}: ${name} (C linkage, parameters unknown)")
      endif()
    elseif(count STREQUAL "?")
      list(APPEND call_problems "${object}: ${name} (parameters unreadable)")
    elseif(count EQUAL -1)
      list(APPEND call_problems "${object}: ${name} (variadic)")
    elseif(count GREATER 3)
      list(APPEND call_problems "${object}: ${name} (${count} parameters)")
    endif()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "DOS objects with vtables, typeinfo, static constructors or unwind tables:\n  ${text}")
endif()
if(call_problems)
  list(JOIN call_problems "\n  " text)
  message(FATAL_ERROR "DOS functions that would take arguments on the stack (at most three, "
                      "`this` included, none variadic):\n  ${text}")
endif()
