# The DOS build: the machine's own g++ in 16-bit mode, linked (through g++,
# for the cross-object optimization) with a linker script into an ELF image
# at offset 100h, from which objcopy makes the flat .COM.
set(dos_output_dir ${CMAKE_BINARY_DIR}/dos)
set(dos_linker_script ${CMAKE_SOURCE_DIR}/src/dos/real/com.ld)
# For a small image: -mregparm=3 passes the first three arguments in
# registers (all DOS objects use it, memcpy and friends included), the frame
# pointer is omitted, the stack and data keep only the alignment the ABI
# needs, and the link optimizes across objects (-flto; fat objects keep
# plain code too, for the object check).
set(dos_flags -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
              -fno-asynchronous-unwind-tables -fno-stack-protector -mgeneral-regs-only
              -nostdlib -nostdinc -nostdinc++ -isystem ${compiler_include}
              -fno-threadsafe-statics -freg-struct-return -fno-builtin
              -ffunction-sections -fdata-sections -mregparm=3 -fomit-frame-pointer
              -mpreferred-stack-boundary=2 -malign-data=abi -flto -ffat-lto-objects)

# The core without src/setup (for test programs with their own
# program_entry), and src/setup alone.
set(dos_core_base_sources ${core_sources})
list(FILTER dos_core_base_sources EXCLUDE REGEX "/src/setup/")
set(dos_setup_sources ${core_sources})
list(FILTER dos_setup_sources INCLUDE REGEX "/src/setup/")
file(GLOB dos_real_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/dos/real/*.cpp)

# add_dos_objects(TARGET SOURCES...): an object library compiled for DOS.
function(add_dos_objects target)
  add_library(${target} OBJECT ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  # Set outright, so that the host's sanitizer flags never reach 16-bit code.
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS ${warning_flags} ${dos_flags})
endfunction()

add_dos_objects(dos_real ${dos_real_sources})
add_dos_objects(dos_core_base ${dos_core_base_sources})
add_dos_objects(dos_setup ${dos_setup_sources})

# add_dos_com(NAME OBJECT_LIBRARIES...): links the objects into NAME (a .COM
# in build/dos, with NAME.map and NAME.elf beside it) and prints its size.
# The objects are first checked for vtables, typeinfo and static
# constructors. The target is NAME as a C identifier (CERTMENU_COM).
function(add_dos_com name)
  set(output ${dos_output_dir}/${name})
  set(objects)
  foreach(library ${ARGN})
    list(APPEND objects $<TARGET_OBJECTS:${library}>)
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dos_output_dir}
    COMMAND ${CMAKE_COMMAND} "-DOBJECTS=$<JOIN:${objects},|>" -DNM=${CMAKE_NM}
            -DOBJDUMP=${CMAKE_OBJDUMP} -P ${CMAKE_SOURCE_DIR}/cmake/check_objects.cmake
    COMMAND ${CMAKE_CXX_COMPILER} ${warning_flags} ${dos_flags} -nostartfiles -static
            -Wl,-T,${dos_linker_script} -Wl,--gc-sections -Wl,--no-warn-rwx-segments
            -Wl,--build-id=none -Wl,-Map=${output}.map -o ${output}.elf ${objects}
    COMMAND ${CMAKE_OBJCOPY} -O binary ${output}.elf ${output}
    COMMAND ${CMAKE_COMMAND} -DFILE=${output} -P ${CMAKE_SOURCE_DIR}/cmake/print_size.cmake
    DEPENDS ${ARGN} ${objects} ${dos_linker_script} ${CMAKE_SOURCE_DIR}/cmake/check_objects.cmake
    COMMAND_EXPAND_LISTS VERBATIM
    COMMENT "Linking ${name}")
  string(MAKE_C_IDENTIFIER ${name} target_name)
  add_custom_target(${target_name} ALL DEPENDS ${output})
endfunction()

add_dos_com(CERTMENU.COM dos_core_base dos_setup dos_real)
