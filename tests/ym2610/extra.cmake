# The ADPCM encoder tool for our own sample ROMs (the demo's ROM-set rules may
# name it as $<TARGET_FILE:quorvel_adpcm_encode>), and a check that it runs.
add_executable(quorvel_adpcm_encode ${PROJECT_SOURCE_DIR}/tools/adpcm_encode/adpcm_encode.cpp)
target_link_libraries(quorvel_adpcm_encode PRIVATE ym2610_model)

add_test(NAME ym2610_adpcm_encode_tool
  COMMAND ${CMAKE_COMMAND}
    -DTOOL=$<TARGET_FILE:quorvel_adpcm_encode>
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/adpcm_encode_tool
    -P ${CMAKE_CURRENT_LIST_DIR}/adpcm_encode_tool.cmake)
set_tests_properties(ym2610_adpcm_encode_tool PROPERTIES LABELS unit)

# Differential test against the reference model, when its sources are here.
set(QUORVEL_YMFM_DIR ${PROJECT_SOURCE_DIR}/../shared/reference/ymfm CACHE PATH
  "Folder of the reference YM2610 model's sources (ymfm_opn.cpp ...) for the differential test")
if(EXISTS ${QUORVEL_YMFM_DIR}/ymfm_opn.cpp)
  # The reference is third-party code: built apart, without our warning rules.
  add_library(ym_reference STATIC
    ${QUORVEL_YMFM_DIR}/ymfm_opn.cpp ${QUORVEL_YMFM_DIR}/ymfm_adpcm.cpp ${QUORVEL_YMFM_DIR}/ymfm_ssg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reference/reference_chip.cpp)
  target_include_directories(ym_reference PRIVATE ${QUORVEL_YMFM_DIR})
  target_compile_options(ym_reference PRIVATE -w -Wno-error)

  file(GLOB ym_reference_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/reference/*.cpp)
  list(FILTER ym_reference_test_sources EXCLUDE REGEX "reference_chip\\.cpp$")
  add_executable(test_ym_reference ${ym_reference_test_sources})
  target_link_libraries(test_ym_reference PRIVATE ym_reference ym2610_model GTest::gtest GTest::gtest_main)
  target_include_directories(test_ym_reference PRIVATE ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR}/reference)
  gtest_discover_tests(test_ym_reference PROPERTIES LABELS reference DISCOVERY_TIMEOUT 60)
  quorvel_external_suite(NAME "YM2610 reference comparison (test_ym_reference)" VARIABLE QUORVEL_YMFM_DIR FOUND ON)
else()
  quorvel_external_suite(NAME "YM2610 reference comparison (test_ym_reference)" VARIABLE QUORVEL_YMFM_DIR
    FOUND OFF FILE ymfm_opn.cpp)
endif()
