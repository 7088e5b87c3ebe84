# Building ROM sets from our own sources.
#
# quorvel_m68k_binary(OUTPUT <file.bin> SOURCE <file.s> BASE <address> [DEPENDS ...]
#   [INCLUDE_DIRS ...])
#   assembles one 68000 source for the plain 68000 and links it at BASE into a
#   flat big-endian binary.
# quorvel_z80_binary(OUTPUT <file.bin> SOURCE <file.s> [DEPENDS ...] [INCLUDE_DIRS ...])
#   assembles one Z80 source linked at address 0 into a flat binary.
# Sources include from demo/include, their own folder and INCLUDE_DIRS (for
# files that the build generates, such as sample addresses).
# quorvel_romset(NAME <target> DIR <directory>
#   PROGRAM <p1.s> [BANKED <sp2.s>] SYSTEM <sys.s> [SOUND <m1.s>] [SYSTEM_SOUND <snd.s>]
#   [FIX <file>] [SYSTEM_FIX <file>] [ZOOM <file>] [SPRITES <c1> <c2> ...] [SAMPLES <v1> ...]
#   [MISSES <file>] [DEPENDS ...] [INCLUDE_DIRS ...])
#   packs a complete ROM set under the game description's file names into DIR:
#   program and system ROMs as little-endian words padded to their sizes, the
#   Z80 programs as flat binaries. Files not given are made empty (sprites,
#   samples, fix) or filled by quorvel_romtool's defaults (system fix, zoom).
#   MISSES names the set's own miss list (a --dump-misses file), which the
#   recompiler reads whenever it translates the set.

set(QUORVEL_INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/demo/include)

add_executable(quorvel_romtool ${PROJECT_SOURCE_DIR}/tools/romtool/romtool.cpp)

# -I options for the include folders of one source.
function(quorvel_include_options variable)
  set(options -I ${QUORVEL_INCLUDE_DIRS} -I ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(directory ${ARGN})
    list(APPEND options -I ${directory})
  endforeach()
  set(${variable} ${options} PARENT_SCOPE)
endfunction()

# The assembler's dependency file names the object it writes, so the object is
# a step of its own; linking and flattening follow from the object alone.
function(quorvel_m68k_binary)
  cmake_parse_arguments(ARG "" "OUTPUT;SOURCE;BASE" "DEPENDS;INCLUDE_DIRS" ${ARGN})
  set(object ${ARG_OUTPUT}.o)
  set(elf ${ARG_OUTPUT}.elf)
  quorvel_include_options(includes ${ARG_INCLUDE_DIRS})
  add_custom_command(OUTPUT ${object}
    COMMAND ${M68K_AS} -m68000 --register-prefix-optional ${includes}
            --MD ${object}.d -o ${object} ${ARG_SOURCE}
    DEPENDS ${ARG_SOURCE} ${ARG_DEPENDS}
    DEPFILE ${object}.d
    COMMENT "Assembling 68000 ${ARG_SOURCE}" VERBATIM)
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    BYPRODUCTS ${elf}
    COMMAND ${M68K_LD} -Ttext=${ARG_BASE} -e 0 -o ${elf} ${object}
    COMMAND ${M68K_OBJCOPY} -O binary ${elf} ${ARG_OUTPUT}
    DEPENDS ${object}
    COMMENT "Linking 68000 ${ARG_OUTPUT}" VERBATIM)
endfunction()

function(quorvel_z80_binary)
  cmake_parse_arguments(ARG "" "OUTPUT;SOURCE" "DEPENDS;INCLUDE_DIRS" ${ARGN})
  set(object ${ARG_OUTPUT}.o)
  set(linked ${ARG_OUTPUT}.coff)
  quorvel_include_options(includes ${ARG_INCLUDE_DIRS})
  add_custom_command(OUTPUT ${object}
    COMMAND ${Z80_AS} ${includes} --MD ${object}.d -o ${object} ${ARG_SOURCE}
    DEPENDS ${ARG_SOURCE} ${ARG_DEPENDS}
    DEPFILE ${object}.d
    COMMENT "Assembling Z80 ${ARG_SOURCE}" VERBATIM)
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    BYPRODUCTS ${linked}
    COMMAND ${Z80_LD} -Ttext=0 -e 0 -o ${linked} ${object}
    COMMAND ${Z80_OBJCOPY} -O binary ${linked} ${ARG_OUTPUT}
    DEPENDS ${object}
    COMMENT "Linking Z80 ${ARG_OUTPUT}" VERBATIM)
endfunction()

# One file of a set, made by COMMAND from INPUTS alone: a change to one source
# rewrites only the files made from it.
function(quorvel_rom_file output)
  cmake_parse_arguments(ARG "" "" "INPUTS;COMMAND" ${ARGN})
  get_filename_component(dir ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${ARG_COMMAND}
    DEPENDS ${ARG_INPUTS}
    COMMENT "Packing ${output}" VERBATIM)
endfunction()

function(quorvel_romset)
  cmake_parse_arguments(ARG ""
    "NAME;DIR;PROGRAM;BANKED;SYSTEM;SOUND;SYSTEM_SOUND;FIX;SYSTEM_FIX;ZOOM;MISSES"
    "SPRITES;SAMPLES;DEPENDS;INCLUDE_DIRS" ${ARGN})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.work)
  set(dir ${ARG_DIR})
  set(romtool $<TARGET_FILE:quorvel_romtool>)

  quorvel_m68k_binary(OUTPUT ${work}/p1.bin SOURCE ${ARG_PROGRAM} BASE 0 DEPENDS ${ARG_DEPENDS}
    INCLUDE_DIRS ${ARG_INCLUDE_DIRS})
  quorvel_rom_file(${dir}/417-p1.p1 INPUTS ${work}/p1.bin quorvel_romtool
    COMMAND ${romtool} words ${work}/p1.bin ${dir}/417-p1.p1 1048576)

  if(ARG_BANKED)
    quorvel_m68k_binary(OUTPUT ${work}/sp2.bin SOURCE ${ARG_BANKED} BASE 0x200000 DEPENDS ${ARG_DEPENDS}
      INCLUDE_DIRS ${ARG_INCLUDE_DIRS})
    quorvel_rom_file(${dir}/417-sp2.sp2 INPUTS ${work}/sp2.bin quorvel_romtool
      COMMAND ${romtool} words ${work}/sp2.bin ${dir}/417-sp2.sp2 2097152)
  else()
    quorvel_rom_file(${dir}/417-sp2.sp2 INPUTS quorvel_romtool
      COMMAND ${romtool} fill ${dir}/417-sp2.sp2 2097152 255)
  endif()

  quorvel_m68k_binary(OUTPUT ${work}/sys.bin SOURCE ${ARG_SYSTEM} BASE 0xC00000 DEPENDS ${ARG_DEPENDS}
    INCLUDE_DIRS ${ARG_INCLUDE_DIRS})
  quorvel_rom_file(${dir}/sysrom-e2.bin INPUTS ${work}/sys.bin quorvel_romtool
    COMMAND ${romtool} words ${work}/sys.bin ${dir}/sysrom-e2.bin 131072)
  set(files ${dir}/417-p1.p1 ${dir}/417-sp2.sp2 ${dir}/sysrom-e2.bin)

  foreach(role SOUND SYSTEM_SOUND)
    if(role STREQUAL "SOUND")
      set(file 417-m1.m1)
    else()
      set(file syssnd.bin)
    endif()
    if(ARG_${role})
      quorvel_z80_binary(OUTPUT ${work}/${file}.bin SOURCE ${ARG_${role}} DEPENDS ${ARG_DEPENDS}
        INCLUDE_DIRS ${ARG_INCLUDE_DIRS})
      quorvel_rom_file(${dir}/${file} INPUTS ${work}/${file}.bin quorvel_romtool
        COMMAND ${romtool} pad ${work}/${file}.bin ${dir}/${file} 131072)
    else()
      # A Z80 program that only halts: DI; HALT.
      quorvel_rom_file(${dir}/${file} INPUTS quorvel_romtool COMMAND ${romtool} halt ${dir}/${file} 131072)
    endif()
    list(APPEND files ${dir}/${file})
  endforeach()

  # Copied when given, else made by romtool: (role, file name, romtool's stand-in).
  foreach(item "FIX;417-s1.s1;fill;131072;0" "SYSTEM_FIX;sysglyph.bin;fill;131072;0" "ZOOM;syszoom.bin;zoom")
    list(GET item 0 role)
    list(GET item 1 file)
    list(SUBLIST item 2 -1 stand_in)
    if(ARG_${role})
      quorvel_rom_file(${dir}/${file} INPUTS ${ARG_${role}}
        COMMAND ${CMAKE_COMMAND} -E copy ${ARG_${role}} ${dir}/${file})
    else()
      list(POP_FRONT stand_in how)
      quorvel_rom_file(${dir}/${file} INPUTS quorvel_romtool
        COMMAND ${romtool} ${how} ${dir}/${file} ${stand_in})
    endif()
    list(APPEND files ${dir}/${file})
  endforeach()

  # Sprite and sample files: copies of those given, the rest empty.
  foreach(kind SPRITES SAMPLES)
    if(kind STREQUAL "SPRITES")
      set(names 417-c1.c1 417-c2.c2 417-c3.c3 417-c4.c4 417-c5.c5 417-c6.c6)
    else()
      set(names 417-v1.v1 417-v2.v2 417-v3.v3)
    endif()
    list(LENGTH ARG_${kind} given)
    set(index 0)
    foreach(name ${names})
      if(index LESS given)
        list(GET ARG_${kind} ${index} source)
        quorvel_rom_file(${dir}/${name} INPUTS ${source} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${dir}/${name})
      else()
        quorvel_rom_file(${dir}/${name} INPUTS quorvel_romtool COMMAND ${romtool} fill ${dir}/${name} 0 0)
      endif()
      list(APPEND files ${dir}/${name})
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()

  add_custom_target(${ARG_NAME} ALL DEPENDS ${files})
  # Where the set lands, and the files the recompiler reads from it: the
  # program region and the system ROM.
  set_property(GLOBAL PROPERTY QUORVEL_ROMSET_DIR_${ARG_NAME} ${dir})
  set_property(GLOBAL PROPERTY QUORVEL_ROMSET_CODE_FILES_${ARG_NAME}
    ${dir}/417-p1.p1 ${dir}/417-sp2.sp2 ${dir}/sysrom-e2.bin)
  set_property(GLOBAL PROPERTY QUORVEL_ROMSET_MISSES_${ARG_NAME} ${ARG_MISSES})
  set_property(GLOBAL APPEND PROPERTY QUORVEL_ROMSETS ${ARG_NAME})
endfunction()
