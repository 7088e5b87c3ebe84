# `make run ROMS="my roms"` with a build folder whose name has a blank too:
# each path reaches the commands as one word. cmake is a stand-in on PATH that
# writes its arguments down, one [word] each; the build folder is a link to
# this build, whose program then runs a copy of the minimal set. The package
# check (deps) is left out: a test installs nothing.
#   cmake -DSOURCE=<project> -DBUILD=<this build> -DWORK=<scratch folder> -P make_paths_with_blanks.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)
set(build "${WORK}/my build")
set(roms "${WORK}/my roms")
file(CREATE_LINK ${BUILD} "${build}" SYMBOLIC)
file(COPY ${BUILD}/roms/minimal/ DESTINATION "${roms}")
file(WRITE ${WORK}/bin/cmake
  "#!/bin/sh\nfor word in \"$@\"; do printf '[%s]' \"$word\"; done >> '${WORK}/cmake-calls'\necho >> '${WORK}/cmake-calls'\n")
file(CHMOD ${WORK}/bin/cmake PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Settings of an outer `make test` must not reach this make.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
    "PATH=${WORK}/bin:$ENV{PATH}"
    make -s -C ${SOURCE} -o deps run "BUILD=${build}" "ROMS=${roms}" "ARGS=--headless --frames 2" CMAKE_ARGS= JOBS=1
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make run ROMS=\"${roms}\": exit ${result}\n${out}${err}")
endif()
if(NOT err MATCHES "\\[quorvel\\] bwbrawl3: [0-9]+ recompiled entry points")
  message(FATAL_ERROR "make run did not run the set in \"${roms}\":\n${err}")
endif()

file(READ ${WORK}/cmake-calls calls)
foreach(expected "[-B][${build}][-G][Ninja]" "[--build][${build}][-j][1][--target]")
  string(FIND "${calls}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "cmake was not called with ${expected}:\n${calls}")
  endif()
endforeach()
