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
#   [DEPENDS ...] [INCLUDE_DIRS ...])
#   packs a complete ROM set under the game description's file names into DIR:
#   program and system ROMs as little-endian words padded to their sizes, the
#   Z80 programs as flat binaries. Files not given are made empty (sprites,
#   samples, fix) or filled by quorvel_romtool's defaults (system fix, zoom).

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

function(quorvel_m68k_binary)
  cmake_parse_arguments(ARG "" "OUTPUT;SOURCE;BASE" "DEPENDS;INCLUDE_DIRS" ${ARGN})
  set(object ${ARG_OUTPUT}.o)
  set(elf ${ARG_OUTPUT}.elf)
  quorvel_include_options(includes ${ARG_INCLUDE_DIRS})
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${M68K_AS} -m68000 --register-prefix-optional ${includes}
            --MD ${object}.d -o ${object} ${ARG_SOURCE}
    COMMAND ${M68K_LD} -Ttext=${ARG_BASE} -e 0 -o ${elf} ${object}
    COMMAND ${M68K_OBJCOPY} -O binary ${elf} ${ARG_OUTPUT}
    DEPENDS ${ARG_SOURCE} ${ARG_DEPENDS}
    DEPFILE ${object}.d
    COMMENT "Assembling 68000 ${ARG_SOURCE}" VERBATIM)
endfunction()

function(quorvel_z80_binary)
  cmake_parse_arguments(ARG "" "OUTPUT;SOURCE" "DEPENDS;INCLUDE_DIRS" ${ARGN})
  set(object ${ARG_OUTPUT}.o)
  set(linked ${ARG_OUTPUT}.coff)
  quorvel_include_options(includes ${ARG_INCLUDE_DIRS})
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${Z80_AS} ${includes} --MD ${object}.d
            -o ${object} ${ARG_SOURCE}
    COMMAND ${Z80_LD} -Ttext=0 -e 0 -o ${linked} ${object}
    COMMAND ${Z80_OBJCOPY} -O binary ${linked} ${ARG_OUTPUT}
    DEPENDS ${ARG_SOURCE} ${ARG_DEPENDS}
    DEPFILE ${object}.d
    COMMENT "Assembling Z80 ${ARG_SOURCE}" VERBATIM)
endfunction()

function(quorvel_romset)
  cmake_parse_arguments(ARG ""
    "NAME;DIR;PROGRAM;BANKED;SYSTEM;SOUND;SYSTEM_SOUND;FIX;SYSTEM_FIX;ZOOM"
    "SPRITES;SAMPLES;DEPENDS;INCLUDE_DIRS" ${ARGN})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.work)
  set(dir ${ARG_DIR})
  set(romtool $<TARGET_FILE:quorvel_romtool>)
  set(outputs "")
  set(commands "")

  quorvel_m68k_binary(OUTPUT ${work}/p1.bin SOURCE ${ARG_PROGRAM} BASE 0 DEPENDS ${ARG_DEPENDS}
    INCLUDE_DIRS ${ARG_INCLUDE_DIRS})
  list(APPEND commands COMMAND ${romtool} words ${work}/p1.bin ${dir}/417-p1.p1 1048576)
  set(inputs ${work}/p1.bin)

  if(ARG_BANKED)
    quorvel_m68k_binary(OUTPUT ${work}/sp2.bin SOURCE ${ARG_BANKED} BASE 0x200000 DEPENDS ${ARG_DEPENDS}
    INCLUDE_DIRS ${ARG_INCLUDE_DIRS})
    list(APPEND commands COMMAND ${romtool} words ${work}/sp2.bin ${dir}/417-sp2.sp2 2097152)
    list(APPEND inputs ${work}/sp2.bin)
  else()
    list(APPEND commands COMMAND ${romtool} fill ${dir}/417-sp2.sp2 2097152 255)
  endif()

  quorvel_m68k_binary(OUTPUT ${work}/sys.bin SOURCE ${ARG_SYSTEM} BASE 0xC00000 DEPENDS ${ARG_DEPENDS}
    INCLUDE_DIRS ${ARG_INCLUDE_DIRS})
  list(APPEND commands COMMAND ${romtool} words ${work}/sys.bin ${dir}/sysrom-e2.bin 131072)
  list(APPEND inputs ${work}/sys.bin)

  foreach(role SOUND SYSTEM_SOUND)
    if(role STREQUAL "SOUND")
      set(file 417-m1.m1)
    else()
      set(file syssnd.bin)
    endif()
    if(ARG_${role})
      quorvel_z80_binary(OUTPUT ${work}/${file}.bin SOURCE ${ARG_${role}} DEPENDS ${ARG_DEPENDS}
    INCLUDE_DIRS ${ARG_INCLUDE_DIRS})
      list(APPEND commands COMMAND ${romtool} pad ${work}/${file}.bin ${dir}/${file} 131072)
      list(APPEND inputs ${work}/${file}.bin)
    else()
      # A Z80 program that only halts: DI; HALT.
      list(APPEND commands COMMAND ${romtool} halt ${dir}/${file} 131072)
    endif()
  endforeach()

  if(ARG_FIX)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${ARG_FIX} ${dir}/417-s1.s1)
    list(APPEND inputs ${ARG_FIX})
  else()
    list(APPEND commands COMMAND ${romtool} fill ${dir}/417-s1.s1 131072 0)
  endif()
  if(ARG_SYSTEM_FIX)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${ARG_SYSTEM_FIX} ${dir}/sysglyph.bin)
    list(APPEND inputs ${ARG_SYSTEM_FIX})
  else()
    list(APPEND commands COMMAND ${romtool} fill ${dir}/sysglyph.bin 131072 0)
  endif()
  if(ARG_ZOOM)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${ARG_ZOOM} ${dir}/syszoom.bin)
    list(APPEND inputs ${ARG_ZOOM})
  else()
    list(APPEND commands COMMAND ${romtool} zoom ${dir}/syszoom.bin)
  endif()

  set(sprite_names 417-c1.c1 417-c2.c2 417-c3.c3 417-c4.c4 417-c5.c5 417-c6.c6)
  foreach(index RANGE 0 5)
    list(GET sprite_names ${index} name)
    list(LENGTH ARG_SPRITES count)
    if(index LESS count)
      list(GET ARG_SPRITES ${index} source)
      list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${source} ${dir}/${name})
      list(APPEND inputs ${source})
    else()
      list(APPEND commands COMMAND ${romtool} fill ${dir}/${name} 0 0)
    endif()
  endforeach()

  set(sample_names 417-v1.v1 417-v2.v2 417-v3.v3)
  foreach(index RANGE 0 2)
    list(GET sample_names ${index} name)
    list(LENGTH ARG_SAMPLES count)
    if(index LESS count)
      list(GET ARG_SAMPLES ${index} source)
      list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${source} ${dir}/${name})
      list(APPEND inputs ${source})
    else()
      list(APPEND commands COMMAND ${romtool} fill ${dir}/${name} 0 0)
    endif()
  endforeach()

  set(stamp ${work}/romset.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    ${commands}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${inputs} quorvel_romtool ${ARG_DEPENDS}
    COMMENT "Packing ROM set ${ARG_NAME} into ${dir}" VERBATIM)
  add_custom_target(${ARG_NAME} ALL DEPENDS ${stamp})
  # Where the set lands and the file that says it is complete, for the recompiler.
  set_property(GLOBAL PROPERTY QUORVEL_ROMSET_DIR_${ARG_NAME} ${dir})
  set_property(GLOBAL PROPERTY QUORVEL_ROMSET_STAMP_${ARG_NAME} ${stamp})
  set_property(GLOBAL APPEND PROPERTY QUORVEL_ROMSETS ${ARG_NAME})
endfunction()
