# Helpers shared by every module's CMakeLists.

set(OSR_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")

# osr_add_program(<name> SOURCES ... LIBS ...)
# A deliverable executable in bin/ that carries the suite's file version block.
function(osr_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(version_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_fileversion.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/fileversion.cpp.in ${version_source} @ONLY)
  add_executable(${name} ${ARG_SOURCES} ${version_source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# osr_add_test(<name> SOURCES ... LIBS ...)
# A GoogleTest binary whose cases CTest lists one by one. Tests run in the build's bin/
# folder layout: the working folder is the binary folder of the test.
function(osr_add_test name)
  if(NOT OSR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  set(version_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_fileversion.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/fileversion.cpp.in ${version_source} @ONLY)
  add_executable(${name} ${ARG_SOURCES} ${version_source})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock osr_test_main)
  target_compile_definitions(${name} PRIVATE
    OSR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    OSR_BIN_DIR="${OSR_BIN_DIR}"
    OSR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
endfunction()

# osr_add_benchmark(<name> SOURCES ... LIBS ...): built, never run by CTest.
function(osr_add_benchmark name)
  if(NOT OSR_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE OSR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OSR_BIN_DIR="${OSR_BIN_DIR}")
endfunction()
