# `make run` and `make test` on a build folder that cmake configured by hand
# for another generator (Makefiles, cmake's default): the folder is configured
# again for Ninja, with its QUORVEL_ settings, instead of stopping with CMake's
# generator mismatch. The package check (deps) is left out: a test installs
# nothing.
#   cmake -DSOURCE=<project> -DWORK=<scratch folder> -P make_other_generator.cmake
file(REMOVE_RECURSE ${WORK})
set(build "${WORK}/old build")
set(rom_dir "${WORK}/my set")  # only configured, never read
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B "${build}" -G "Unix Makefiles"
    -DCMAKE_BUILD_TYPE=Release "-DQUORVEL_RECOMPILE_ROM_DIR=${rom_dir}" -DQUORVEL_ROUTINE_FILES=3
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring for Makefiles: exit ${result}\n${err}")
endif()

# Settings of an outer `make test` must not reach this make.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
    make -s -C ${SOURCE} -o deps configure "BUILD=${build}" CMAKE_ARGS=
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make on a Makefiles build folder: exit ${result}\n${out}${err}")
endif()
if(NOT out STREQUAL "${build} was configured for Unix Makefiles, not Ninja: configuring it again for Ninja, keeping its QUORVEL_ settings\n")
  message(FATAL_ERROR "make did not say what it does:\n${out}${err}")
endif()

file(READ "${build}/CMakeCache.txt" cache)
foreach(expected "\nCMAKE_GENERATOR:INTERNAL=Ninja\n" "\nQUORVEL_RECOMPILE_ROM_DIR:PATH=${rom_dir}\n"
                 "\nQUORVEL_ROUTINE_FILES:STRING=3\n")
  string(FIND "${cache}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the cache lacks ${expected}")
  endif()
endforeach()
if(NOT EXISTS "${build}/build.ninja")
  message(FATAL_ERROR "no build.ninja in the build folder")
endif()
if(EXISTS "${build}/kept-settings.cmake")
  message(FATAL_ERROR "the settings' script is left in the build folder")
endif()
