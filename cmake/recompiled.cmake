# The recompiler and the recompiled routines.
#
# quorvel_recompile is a host tool, built before anything it translates. It
# reads a ROM set with the program's own loaders and writes the routines and
# the entry table into the build tree (never into the sources).
#
# quorvel_recompiled_routines(TARGET <object library> (ROMSET <our set's target> | ROM_DIR <dir>)
#                             [BIOS_DIR <dir>] [MISSES <file>] [FILES <n>])
#   runs the recompiler on a ROM set and compiles its output into an object
#   library: link it in place of src/recompiled/entry_table_empty.cpp.
#
# Cache variables for the `quorvel` program:
#   QUORVEL_RECOMPILE_ROM_DIR a directory holding a ROM set to translate (yours);
#                             empty: one of our own sets, as below
#   QUORVEL_RECOMPILE_BIOS_DIR its system files, when elsewhere
#   QUORVEL_RECOMPILE_ROMSET  our own set to translate when no directory is
#                             given: a romset_* target; empty picks the demo set
#                             when it exists, else the minimal set; NONE links
#                             no routines (every run interpreted)
#   QUORVEL_MISS_LIST         a --dump-misses file of an earlier run, fed back
#   QUORVEL_ROUTINE_FILES     how many files the routines are spread over
# Routines fit only the set they were made from: on any other, quorvel warns
# and runs everything in the interpreter.

file(GLOB recompiler_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/recompiler/*.cpp)
list(FILTER recompiler_sources EXCLUDE REGEX "recompiler_main\\.cpp$")
add_library(quorvel_recompiler STATIC ${recompiler_sources})
target_include_directories(quorvel_recompiler PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools/recompiler)
target_link_libraries(quorvel_recompiler PUBLIC m68k_kit)

add_executable(quorvel_recompile
  ${PROJECT_SOURCE_DIR}/tools/recompiler/recompiler_main.cpp
  ${PROJECT_SOURCE_DIR}/src/app/rom_loading.cpp
  ${PROJECT_SOURCE_DIR}/src/app/game_description.cpp
  ${PROJECT_SOURCE_DIR}/src/recompiled/rom_fingerprint.cpp)
target_link_libraries(quorvel_recompile PRIVATE quorvel_recompiler quorvel_common)

set(QUORVEL_ROUTINE_FILES 16 CACHE STRING
  "Number of files the recompiled routines are spread over (compiled in parallel)")

function(quorvel_recompiled_routines)
  cmake_parse_arguments(ARG "" "TARGET;ROMSET;ROM_DIR;BIOS_DIR;MISSES;FILES" "" ${ARGN})
  if(NOT ARG_FILES)
    set(ARG_FILES ${QUORVEL_ROUTINE_FILES})
  endif()
  set(out ${PROJECT_BINARY_DIR}/recompiled/${ARG_TARGET})
  set(depends quorvel_recompile)
  if(ARG_ROMSET)
    get_property(rom_dir GLOBAL PROPERTY QUORVEL_ROMSET_DIR_${ARG_ROMSET})
    get_property(rom_stamp GLOBAL PROPERTY QUORVEL_ROMSET_STAMP_${ARG_ROMSET})
    if(NOT rom_dir)
      message(FATAL_ERROR "quorvel_recompiled_routines: no ROM set named ${ARG_ROMSET}")
    endif()
    list(APPEND depends ${ARG_ROMSET} ${rom_stamp})
  else()
    set(rom_dir ${ARG_ROM_DIR})
    # Another set's files: rerun when they change.
    file(GLOB rom_files ${rom_dir}/*)
    list(APPEND depends ${rom_files})
  endif()
  set(arguments --rom-path ${rom_dir} --out ${out} --files ${ARG_FILES})
  if(ARG_BIOS_DIR)
    list(APPEND arguments --bios-path ${ARG_BIOS_DIR})
  endif()
  if(ARG_MISSES)
    list(APPEND arguments --misses ${ARG_MISSES})
    list(APPEND depends ${ARG_MISSES})
  endif()

  set(generated ${out}/entry_table.cpp)
  math(EXPR last "${ARG_FILES} - 1")
  foreach(i RANGE 0 ${last})
    string(LENGTH "${i}" digits)
    if(digits LESS 2)
      set(i "0${i}")
    endif()
    list(APPEND generated ${out}/routines_${i}.cpp)
  endforeach()

  # The recompiler rewrites only files whose text changed; the stamp tells
  # the build that it ran.
  set(stamp ${out}/generated.stamp)
  add_custom_command(OUTPUT ${stamp}
    BYPRODUCTS ${generated}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND quorvel_recompile ${arguments}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${depends}
    COMMENT "Recompiling the 68000 code of ${rom_dir}" VERBATIM)
  add_custom_target(${ARG_TARGET}_generate DEPENDS ${stamp})

  add_library(${ARG_TARGET} OBJECT ${generated})
  add_dependencies(${ARG_TARGET} ${ARG_TARGET}_generate)
  target_include_directories(${ARG_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  # Routines contain no computed jump, and whole-program optimisation of the
  # generated code would only lengthen the link.
  target_compile_options(${ARG_TARGET} PRIVATE -fno-jump-tables)
  set_target_properties(${ARG_TARGET} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
endfunction()

# --- the routines of `quorvel` ---

set(QUORVEL_RECOMPILE_ROM_DIR "" CACHE PATH "Directory of a ROM set to translate for quorvel (empty: one of ours)")
set(QUORVEL_RECOMPILE_BIOS_DIR "" CACHE PATH "Its system files, when not in the same directory")
set(QUORVEL_RECOMPILE_ROMSET "" CACHE STRING
  "Our own ROM set (romset_* target) to translate for quorvel; empty: the demo set, else the minimal set; NONE: none")
set(QUORVEL_MISS_LIST "" CACHE FILEPATH "A --dump-misses file of an earlier run for the recompiler")

if(QUORVEL_RECOMPILE_ROM_DIR)
  set(quorvel_translate_arguments ROM_DIR ${QUORVEL_RECOMPILE_ROM_DIR})
elseif(QUORVEL_RECOMPILE_ROMSET STREQUAL "NONE")
  set(quorvel_translate_arguments "")
elseif(QUORVEL_RECOMPILE_ROMSET)
  set(quorvel_translate_arguments ROMSET ${QUORVEL_RECOMPILE_ROMSET})
elseif(TARGET romset_demo)
  set(quorvel_translate_arguments ROMSET romset_demo)
else()
  set(quorvel_translate_arguments ROMSET romset_minimal)
endif()
if(quorvel_translate_arguments)
  if(QUORVEL_RECOMPILE_BIOS_DIR)
    list(APPEND quorvel_translate_arguments BIOS_DIR ${QUORVEL_RECOMPILE_BIOS_DIR})
  endif()
  if(QUORVEL_MISS_LIST)
    list(APPEND quorvel_translate_arguments MISSES ${QUORVEL_MISS_LIST})
  endif()
  quorvel_recompiled_routines(TARGET quorvel_routines ${quorvel_translate_arguments})
  target_link_libraries(quorvel PRIVATE quorvel_routines)
else()
  target_sources(quorvel PRIVATE ${PROJECT_SOURCE_DIR}/src/recompiled/entry_table_empty.cpp)
endif()
