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
