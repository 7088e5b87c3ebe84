# Two boundary tests of the bus area, each built from some of the area's own
# sources with recording stand-ins for everything they call across the boundary:
#   test_bus_decode: bus entry points, slow paths and recorder (with the real map)
#     against stand-ins of the video registers, the palette and the I/O ports;
#   test_bus_ports: I/O ports, system latch and clock chip against stand-ins of
#     the memory map switches, video, sound, the watchdog and the 68000 state.
set(bus_sources ${PROJECT_SOURCE_DIR}/src/bus)

file(GLOB bus_decode_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/decode/*.cpp)
add_executable(test_bus_decode ${bus_decode_tests}
  ${bus_sources}/bus.cpp ${bus_sources}/access_recorder.cpp ${bus_sources}/memory_map.cpp
  ${PROJECT_SOURCE_DIR}/src/exec/cpu_state.cpp)
target_include_directories(test_bus_decode PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(test_bus_decode PRIVATE GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_bus_decode PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)

file(GLOB bus_ports_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ports/*.cpp)
add_executable(test_bus_ports ${bus_ports_tests}
  ${bus_sources}/io_ports.cpp ${bus_sources}/system_latch.cpp ${bus_sources}/clock_chip.cpp)
target_include_directories(test_bus_ports PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(test_bus_ports PRIVATE quorvel_common GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_bus_ports PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
