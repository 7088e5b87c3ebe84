# Test suites built on files we did not write (the 68000 single-step vectors,
# the Z80 exercisers, the reference YM2610 model). Each is registered only when
# its folder is there, so a checkout without them would pass with fewer tests
# and nothing to show for it. Every suite says which way it went in one line,
# at configure time and in external_suites.txt of the build directory, which
# tools/run-tests.sh prints after the results.
#
# quorvel_external_suite(NAME <what> VARIABLE <cache variable naming the folder>
#                        FOUND <bool> [FILE <the file looked for in the folder>])

set(QUORVEL_EXTERNAL_SUITES_FILE ${PROJECT_BINARY_DIR}/external_suites.txt)
file(WRITE ${QUORVEL_EXTERNAL_SUITES_FILE} "")

function(quorvel_external_suite)
  cmake_parse_arguments(ARG "" "NAME;VARIABLE;FOUND;FILE" "" ${ARGN})
  cmake_path(NORMAL_PATH ${ARG_VARIABLE} OUTPUT_VARIABLE folder)
  if(ARG_FOUND)
    set(line "external suite ${ARG_NAME}: registered, from ${folder} (${ARG_VARIABLE})")
  else()
    set(looked_for ${folder})
    if(ARG_FILE)
      cmake_path(APPEND looked_for ${ARG_FILE})
    endif()
    set(line "external suite ${ARG_NAME}: skipped, ${looked_for} not found (set ${ARG_VARIABLE} to its folder)")
  endif()
  message(STATUS ${line})
  file(APPEND ${QUORVEL_EXTERNAL_SUITES_FILE} "${line}\n")
endfunction()
