# Writes the host's figure for the DOS program's image: the paragraphs from
# the PSP to the stack, __stack_start / 16 in the link map of CERTMENU.COM
# (a .COM's stack segment is PSP + that). Without a map (the DOS build is
# off) the figure is program_image_paragraphs_limit of src/dos/layouts.h,
# which that link refuses to pass.
# The file is rewritten only when the figure changes, so that a relink that
# moves nothing rebuilds nothing on the host.
# Inputs: OUTPUT (the .cpp to write), MAP (optional).
set(paragraphs program_image_paragraphs_limit)
if(MAP)
  file(STRINGS ${MAP} stack_line REGEX "0x[0-9a-f]+ +__stack_start = \\.")
  if(NOT stack_line MATCHES "(0x[0-9a-f]+) +__stack_start")
    message(FATAL_ERROR "${MAP}: no __stack_start")
  endif()
  math(EXPR paragraphs "${CMAKE_MATCH_1} / 16" OUTPUT_FORMAT HEXADECIMAL)
endif()
set(text "// Written by cmake/write_image_figure.cmake from the DOS link map.
#include \"dos/layouts.h\"
#include \"host/dos/controls.h\"

const uint16_t program_image_paragraphs = ${paragraphs};
const uint16_t host_least_block_paragraphs = program_image_paragraphs + stack_paragraphs;
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old_text)
endif()
if(NOT old_text STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
