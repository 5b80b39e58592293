# The DOS build: the machine's own g++ in 16-bit mode, linked (through g++,
# for the cross-object optimization) with a linker script into an ELF image
# at offset 100h, from which objcopy makes the flat .COM.
set(dos_output_dir ${CMAKE_BINARY_DIR}/dos)
set(dos_linker_script ${CMAKE_SOURCE_DIR}/src/dos/real/com.ld)
# The most bytes a .COM may have: com.ld refuses a bigger image, and each
# link prints its size against it (build/dos/<NAME>.size, for `make bench`).
set(dos_size_target 6978)
# Figures named once in src/dos/layouts.h that com.ld needs: the stack's
# size (the symbol __stack_bytes) and the most paragraphs CERTMENU.COM's
# image may take (__image_paragraphs_limit, see add_dos_com).
set(dos_layouts ${CMAKE_SOURCE_DIR}/src/dos/layouts.h)
function(read_layouts_figure name out)
  file(STRINGS ${dos_layouts} line REGEX "^constexpr uint16_t ${name} = 0x[0-9A-Fa-f]+;")
  if(NOT line MATCHES "= (0x[0-9A-Fa-f]+)")
    message(FATAL_ERROR "${dos_layouts}: no line \"constexpr uint16_t ${name} = 0x...;\"")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
read_layouts_figure(stack_bytes dos_stack_bytes)
read_layouts_figure(program_image_paragraphs_limit dos_image_paragraphs_limit)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dos_layouts})
# For a small image: -mregparm=3 passes the first three arguments in
# registers (all DOS objects use it, memcpy and friends included), the frame
# pointer is omitted, the stack and data keep only the alignment the ABI
# needs, and the link optimizes across objects (-flto; fat objects keep
# plain code too, for the object check).
# g++ writes 32-bit code (-m32) that src/dos/real/code16.s, assembled ahead
# of it, turns into 16-bit code: what -m16 does, but with 16-bit near calls
# and returns (see that file). The link checks what that requires
# (cmake/check_objects.cmake, check_arguments.cmake, check_image.cmake):
# -mrtd makes a function that takes arguments on the stack and returns end
# in "ret N", which the image check refuses too, and a VLA, whose frame
# pointer leave would restore, does not compile (-Werror=vla).
# -Oz and the tuning for partial-register stalls choose shorter forms (16-bit
# moves, which need no operand-size prefix in 16-bit code); ESI and EDI are
# left to callers to save, which saves more pushes and pops than it costs.
# Measured on CERTMENU.COM, each of these passes makes it smaller: points-to
# analysis across the link (-fipa-pta), no dominator optimizations (whose
# jump threading copies blocks), no caller saves (a value live across a call
# takes a register the call keeps, rather than one saved and restored around
# each call), no shrink-wrapping (one prologue in place of partial ones), no
# if-conversion (the set-on-condition and mask sequences it makes are longer
# than the jumps they replace) and no tail merging of GIMPLE blocks (the
# later cross-jumping merges them better here).
set(dos_flags -m32 -Wa,${CMAKE_SOURCE_DIR}/src/dos/real/code16.s -mrtd
              -march=i386 -Oz -mtune-ctrl=partial_reg_stall -fcall-used-esi -fcall-used-edi
              -fipa-pta -fno-tree-dominator-opts -fno-caller-saves -fno-shrink-wrap
              -fno-if-conversion -fno-tree-tail-merge
              -ffreestanding -fno-exceptions -fno-rtti -fno-pic
              -fno-asynchronous-unwind-tables -fno-stack-protector -mgeneral-regs-only
              -nostdlib -nostdinc -nostdinc++ -isystem ${compiler_include}
              -fno-threadsafe-statics -freg-struct-return -fno-builtin
              -ffunction-sections -fdata-sections -mregparm=3 -fomit-frame-pointer
              -mpreferred-stack-boundary=2 -malign-data=abi -flto -ffat-lto-objects
              -Werror=vla)
# The link of every .COM, before its map, output and objects.
set(dos_link_options ${warning_flags} ${dos_flags} -nostartfiles -static
                     -Wl,-T,${dos_linker_script} -Wl,--defsym=__image_size_target=${dos_size_target}
                     -Wl,--defsym=__stack_bytes=${dos_stack_bytes}
                     -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none)
# The link also writes the compiler's first RTL of every function it
# compiles (into the folder that follows these options), for the arguments
# check (cmake/check_arguments.cmake); c++filt gives its names as the
# source spells them.
set(dos_link_dump_options -fdump-rtl-expand -dumpdir)
get_filename_component(binutils_dir ${CMAKE_OBJDUMP} DIRECTORY)
find_program(dos_cxxfilt NAMES c++filt HINTS ${binutils_dir} REQUIRED)

# dos_flags_only(): in the calling directory, the DOS objects get the DOS
# flags and nothing else. CMake puts CMAKE_CXX_FLAGS and those of the build
# type (RelWithDebInfo's -O2 -g -DNDEBUG) ahead of a target's own options,
# and reads them per directory, so each directory with DOS objects clears
# them for itself.
macro(dos_flags_only)
  set(CMAKE_CXX_FLAGS "")
  foreach(config Debug Release RelWithDebInfo MinSizeRel ${CMAKE_BUILD_TYPE} ${CMAKE_CONFIGURATION_TYPES})
    string(TOUPPER ${config} config)
    set(CMAKE_CXX_FLAGS_${config} "")
  endforeach()
endmacro()

# The core without src/setup (for test programs with their own
# program_entry), and src/setup alone.
set(dos_core_base_sources ${core_sources})
list(FILTER dos_core_base_sources EXCLUDE REGEX "/src/setup/")
set(dos_setup_sources ${core_sources})
list(FILTER dos_setup_sources INCLUDE REGEX "/src/setup/")
file(GLOB dos_real_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/dos/real/*.cpp)

# add_dos_objects(TARGET SOURCES...): an object library compiled for DOS, in
# a directory that calls dos_flags_only().
function(add_dos_objects target)
  add_library(${target} OBJECT ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  # Set outright, so that the host's sanitizer flags never reach 16-bit code.
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS ${warning_flags} ${dos_flags})
endfunction()

# add_dos_com(NAME [IMAGE_PARAGRAPHS LIMIT] OBJECT_LIBRARIES...): links the
# objects into NAME (a .COM in build/dos, with NAME.map, NAME.elf and the
# link's RTL in NAME.rtl beside it) and prints its size. The objects are
# first checked for vtables, typeinfo, static constructors and unwind
# tables, the link for arguments on the stack, the linked image for
# instructions that break its 16-bit calls. com.ld refuses an image whose
# paragraphs from the PSP to the stack pass LIMIT (without it: the whole
# segment). The target is NAME as a C identifier (CERTMENU_COM).
function(add_dos_com name)
  cmake_parse_arguments(PARSE_ARGV 1 com "" IMAGE_PARAGRAPHS "")
  set(limit_option)
  if(DEFINED com_IMAGE_PARAGRAPHS)
    set(limit_option -Wl,--defsym=__image_paragraphs_limit=${com_IMAGE_PARAGRAPHS})
  endif()
  set(output ${dos_output_dir}/${name})
  set(objects)
  foreach(library ${com_UNPARSED_ARGUMENTS})
    list(APPEND objects $<TARGET_OBJECTS:${library}>)
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dos_output_dir}
    COMMAND ${CMAKE_COMMAND} "-DOBJECTS=$<JOIN:${objects},|>" -DOBJDUMP=${CMAKE_OBJDUMP}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_objects.cmake
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${output}.rtl
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output}.rtl
    COMMAND ${CMAKE_CXX_COMPILER} ${dos_link_options} ${limit_option} ${dos_link_dump_options}
            ${output}.rtl/ -Wl,-Map=${output}.map -o ${output}.elf
            ${objects}
    COMMAND ${CMAKE_COMMAND} -DDUMPS=${output}.rtl -DCXXFILT=${dos_cxxfilt}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_arguments.cmake
    COMMAND ${CMAKE_COMMAND} -DIMAGE=${output}.elf -DOBJDUMP=${CMAKE_OBJDUMP}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_image.cmake
    COMMAND ${CMAKE_OBJCOPY} -O binary ${output}.elf ${output}
    COMMAND ${CMAKE_COMMAND} -DFILE=${output} -DTARGET=${dos_size_target}
            -P ${CMAKE_SOURCE_DIR}/cmake/print_size.cmake
    DEPENDS ${com_UNPARSED_ARGUMENTS} ${objects} ${dos_linker_script} ${CMAKE_SOURCE_DIR}/cmake/check_objects.cmake
            ${CMAKE_SOURCE_DIR}/cmake/check_arguments.cmake ${CMAKE_SOURCE_DIR}/cmake/check_image.cmake
    COMMAND_EXPAND_LISTS VERBATIM
    COMMENT "Linking ${name}")
  string(MAKE_C_IDENTIFIER ${name} target_name)
  add_custom_target(${target_name} ALL DEPENDS ${output})
endfunction()

# The program's objects and CERTMENU.COM, in a directory of their own.
add_subdirectory(${CMAKE_SOURCE_DIR}/src/dos/real ${CMAKE_BINARY_DIR}/dos_objects)
add_dependencies(host_image CERTMENU_COM)
