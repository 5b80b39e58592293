# Fails when the linked DOS image holds an instruction that breaks its 16-bit
# calls (src/dos/real/code16.s): every call pushes a return address of two
# bytes and every return pops two, so that the code's stack offsets hold.
# Refused, matched on the instruction's bytes (objdump's text for them
# varies: "66 ff d2" reads "call *%edx"):
#   c2 (ret N)        a function that takes arguments on the stack (with
#                     -mrtd it returns with "ret N"), which it would look
#                     for past a return address of four bytes
#   c8, c9            enter and leave: a frame pointer (a VLA, alloca) that
#                     leave may restore with the wrong width
#   66 e8, 66 ff /2   calls that push a return address of four bytes
#   66 c3             a return that pops four
# Prefixes (segment, address size, operand size) may come first in any order.
# Inputs: IMAGE (the linked ELF), OBJDUMP.
execute_process(COMMAND ${OBJDUMP} -d -M i8086 ${IMAGE} OUTPUT_VARIABLE code RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${IMAGE}: cannot be read")
endif()
# One instruction line: "  addr:\t<bytes>\t<text>".
set(line "\n +[0-9a-f]+:\t")
set(prefix "(26|2e|36|3e|64|65|66|67|f0|f2|f3) ")
# Pairs: what is refused, then the bytes that show it.
set(rules
    "functions that take arguments on the stack (ret N)" "(${prefix})*c2 "
    "leave or enter (a frame pointer)" "(${prefix})*c[89] "
    "32-bit calls" "(${prefix})*66 (${prefix})*(e8 |ff [159d][0-7] )"
    "32-bit returns" "(${prefix})*66 (${prefix})*c3 ")
set(problems)
list(LENGTH rules count)
math(EXPR last "${count} - 1")
foreach(index RANGE 0 ${last} 2)
  math(EXPR bytes_index "${index} + 1")
  list(GET rules ${index} what)
  list(GET rules ${bytes_index} bytes)
  string(REGEX MATCHALL "${line}${bytes}[^\n]*" found "${code}")
  if(found)
    string(REPLACE ";" "" found "${found}")
    list(APPEND problems "${what}:${found}")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${IMAGE}: instructions that break the 16-bit calls:\n${text}")
endif()
