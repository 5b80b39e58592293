# The DOS build: the machine's own g++ in 16-bit mode, linked by ld into a
# flat .COM image at offset 100h.
set(dos_output_dir ${CMAKE_BINARY_DIR}/dos)
set(dos_linker_script ${CMAKE_SOURCE_DIR}/src/dos/real/com.ld)
set(dos_flags -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
              -fno-asynchronous-unwind-tables -fno-stack-protector -mgeneral-regs-only
              -nostdlib -nostdinc -nostdinc++ -isystem ${compiler_include}
              -fno-threadsafe-statics -freg-struct-return -fno-builtin
              -ffunction-sections -fdata-sections)

file(GLOB dos_real_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/dos/real/*.cpp)

# The platform layer alone, shared by the program and the DOS test programs.
add_library(dos_real OBJECT ${dos_real_sources})
add_library(dos_core OBJECT ${core_sources})
foreach(target dos_real dos_core)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${warning_flags} ${dos_flags})
  # The host's sanitizer flags must not reach the 16-bit objects.
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS ${warning_flags} ${dos_flags})
endforeach()

# add_dos_com(NAME OBJECT_LIBRARIES...): links the objects into NAME (a .COM
# in build/dos) and prints its size.
function(add_dos_com name)
  set(output ${dos_output_dir}/${name})
  set(objects)
  foreach(library ${ARGN})
    list(APPEND objects $<TARGET_OBJECTS:${library}>)
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dos_output_dir}
    COMMAND ld -m elf_i386 -T ${dos_linker_script} --gc-sections -nostdlib
            -Map=${output}.map -o ${output} ${objects}
    COMMAND ${CMAKE_COMMAND} -DFILE=${output} -P ${CMAKE_SOURCE_DIR}/cmake/print_size.cmake
    DEPENDS ${ARGN} ${dos_linker_script} COMMAND_EXPAND_LISTS
    COMMENT "Linking ${name}")
  string(MAKE_C_IDENTIFIER ${name} target_name)
  add_custom_target(${target_name} ALL DEPENDS ${output})
endfunction()

add_dos_com(CERTMENU.COM dos_core dos_real)
