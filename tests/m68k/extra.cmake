# The 68000 kit's own programs, linked with the kit alone and callbacks of
# their own over a flat test memory (not the system's page tables).

# External single-step vectors: m68k_vectors DIR runs every file of DIR.
add_executable(m68k_vectors ${PROJECT_SOURCE_DIR}/tools/m68k_vectors/main.cpp)
target_link_libraries(m68k_vectors PRIVATE m68k_kit)

set(QUORVEL_M68K_VECTORS ${PROJECT_SOURCE_DIR}/../shared/tests/m68000 CACHE PATH
  "Directory of the external 68000 single-step vectors")
set(m68k_vector_dir ${QUORVEL_M68K_VECTORS})
if(IS_DIRECTORY ${m68k_vector_dir})
  add_test(NAME m68k_vectors COMMAND m68k_vectors ${m68k_vector_dir})
  set_tests_properties(m68k_vectors PROPERTIES LABELS unit TIMEOUT 600)
  quorvel_external_suite(NAME "68000 single-step vectors (m68k_vectors)" VARIABLE QUORVEL_M68K_VECTORS FOUND ON)
else()
  quorvel_external_suite(NAME "68000 single-step vectors (m68k_vectors)" VARIABLE QUORVEL_M68K_VECTORS FOUND OFF)
endif()

# Kit tests that watch every bus call through recording callbacks.
file(GLOB m68k_kit_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/kit/*.cpp)
if(m68k_kit_test_sources)
  add_executable(test_m68k_kit ${m68k_kit_test_sources})
  target_link_libraries(test_m68k_kit PRIVATE m68k_kit GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_m68k_kit PRIVATE
    QUORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_m68k_kit PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endif()
