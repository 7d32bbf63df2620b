# The README's quick start on the terminal: scripts/demo.sh DIR ("VRN demo DIR"), a cash sale, the inventory master
# report, the menu after each. Included by tests/e2e/CMakeLists.txt.
add_executable(quickstart_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/test_quickstart_e2e.cpp)
target_include_directories(quickstart_e2e_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(quickstart_e2e_tests PRIVATE vrn_vrninc vrn_platform_testing GTest::gtest_main)
target_compile_definitions(quickstart_e2e_tests PRIVATE VRN_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
  VRN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
foreach(program VRN VRNTKT VRNREPT LAYAWAY)
  if(TARGET ${program})
    add_dependencies(quickstart_e2e_tests ${program})
  endif()
endforeach()
gtest_discover_tests(quickstart_e2e_tests DISCOVERY_TIMEOUT 60)
