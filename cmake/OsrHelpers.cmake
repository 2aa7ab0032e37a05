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
  set_property(GLOBAL APPEND PROPERTY OSR_PROGRAM_TARGETS ${name})
endfunction()

# osr_add_shared_library(<name> [OUTPUT_DIR <dir>] [OUTPUT_NAME <file name>] <source>...)
# A shared library of the suite with its alias osr::<name>. It lands in bin/ beside the
# programs (OUTPUT_DIR for another folder, e.g. a plug-in's), where programs and plug-ins find
# it relative to themselves. OUTPUT_NAME keeps the file name "lib<file name>.so" where it
# differs from the target's name.
function(osr_add_shared_library name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR;OUTPUT_NAME" "" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${OSR_BIN_DIR})
  endif()
  add_library(${name} SHARED ${ARG_UNPARSED_ARGUMENTS})
  add_library(osr::${name} ALIAS ${name})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
endfunction()

# osr_add_shipped_data(<target>...): custom targets that make data files of bin/ (databases,
# templates, pages); the target "programs" builds them.
function(osr_add_shipped_data)
  set_property(GLOBAL APPEND PROPERTY OSR_DATA_TARGETS ${ARGN})
endfunction()

# osr_add_test(<name> SOURCES ... LIBS ... [STRINGS <table.txt>...] [PROPERTIES ...])
# A GoogleTest binary whose cases CTest lists one by one. Tests run in the build's bin/
# folder layout: the working folder is the binary folder of the test. OSR_ARTIFACT_DIR is
# where it keeps screenshots and other files to look at; STRINGS are string tables built
# into it (osr_add_builtin_strings).
function(osr_add_test name)
  if(NOT OSR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;STRINGS;PROPERTIES" ${ARGN})
  set(version_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_fileversion.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/fileversion.cpp.in ${version_source} @ONLY)
  add_executable(${name} ${ARG_SOURCES} ${version_source})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock osr_test_main)
  target_compile_options(${name} PRIVATE ${OSR_TEST_COMPILE_OPTIONS})
  # The test framework and the Qt headers every test includes, compiled once (osr_test_pch).
  if(OSR_PRECOMPILE_HEADERS)
    target_precompile_headers(${name} REUSE_FROM osr_test_pch)
  endif()
  target_compile_definitions(${name} PRIVATE
    OSR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    OSR_BIN_DIR="${OSR_BIN_DIR}"
    OSR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    OSR_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/test-artifacts")
  foreach(table IN LISTS ARG_STRINGS)
    osr_add_builtin_strings(${name} ${table})
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
endfunction()

# osr_add_test_program(<name> SOURCES ... LIBS ...)
# A program that tests start (a writer in a process of its own, a probe), in tests/.
function(osr_add_test_program name)
  if(NOT OSR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  osr_add_program(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# osr_add_build_tool(<name> SOURCES ... LIBS ...)
# A program the build runs (string modules, drawn bitmaps, SQL loading), in tools/; it never ships.
function(osr_add_build_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()

# osr_add_benchmark(<name> SOURCES ... LIBS ... [STRINGS <table.txt>...]): built, never run by
# CTest; STRINGS as for osr_add_test.
function(osr_add_benchmark name)
  if(NOT OSR_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;STRINGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE OSR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OSR_BIN_DIR="${OSR_BIN_DIR}")
  foreach(table IN LISTS ARG_STRINGS)
    osr_add_builtin_strings(${name} ${table})
  endforeach()
endfunction()

# osr_add_string_module(<program> <lang> <table.txt> [<table.txt>...] [OUTPUT_DIR <dir>])
# The language string module "<program>_<lang>.lng" (in bin/ unless told otherwise), built
# from string table texts joined in order (StringModule.h tells the format) and carrying
# the suite's version, so the program accepts it.
function(osr_add_string_module program lang source)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${OSR_BIN_DIR})
  endif()
  set(source_paths "")
  foreach(table IN LISTS source ARG_UNPARSED_ARGUMENTS)
    get_filename_component(table_path ${table} ABSOLUTE)
    list(APPEND source_paths ${table_path})
  endforeach()
  set(output ${ARG_OUTPUT_DIR}/${program}_${lang}.lng)
  add_custom_command(OUTPUT ${output}
    COMMAND osr_string_tool module ${OSR_VERSION_TEXT} ${source_paths} ${output}
    DEPENDS osr_string_tool ${source_paths}
    COMMENT "Building string module ${program}_${lang}.lng"
    VERBATIM)
  add_custom_target(${program}_strings_${lang} ALL DEPENDS ${output})
  if(ARG_OUTPUT_DIR STREQUAL OSR_BIN_DIR)
    osr_add_shipped_data(${program}_strings_${lang})
  endif()
  if(TARGET ${program})
    add_dependencies(${program} ${program}_strings_${lang})
  endif()
endfunction()

# osr_add_builtin_strings(<target> <table.txt>)
# Builds a string table text into the target: its strings join BuiltinStringTable() before
# main() runs.
function(osr_add_builtin_strings target source)
  get_filename_component(source_path ${source} ABSOLUTE)
  get_filename_component(name ${source} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_builtin.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND osr_string_tool builtin ${source_path} ${output}
    DEPENDS osr_string_tool ${source_path}
    COMMENT "Building the built-in strings of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_link_libraries(${target} PRIVATE osr::applib)
endfunction()

# osr_add_fuzz_target(<reader> SOURCES <entry.cpp> [reader sources...] LIBS ...
#                     [ITERATIONS n] [SECONDS s] [MAX_SIZE bytes] [SEEDS n...])
# Fuzzing of one file reader through its entry point LLVMFuzzerTestOneInput (FuzzTarget.h).
# Seeds, and every input that once failed, live in tests/data/fuzz/<reader>/; the tokens of the
# format in tests/data/fuzz/<reader>.dict (libFuzzer's dictionary form), if present.
# - fuzz_<reader>: the shared mutation driver around the entry, SOURCES compiled with the
#   address and undefined-behaviour sanitizers; CTest runs it for a short bounded while (test
#   fuzz_<reader>, label fuzz). Run longer by hand with --seconds N; a failing input lands in
#   fuzz-crashes/<reader> of the build folder. Each of SEEDS adds a run of its own that mutates
#   from that random seed (test fuzz_<reader>_seed<n>, half the seconds).
# - libfuzzer_<reader> (clang and OSR_BUILD_FUZZERS): the same entry under libFuzzer. It writes new
#   inputs into the first folder it is given: run it as
#   libfuzzer_<reader> -dict=<reader>.dict <scratch folder> tests/data/fuzz/<reader>
function(osr_add_fuzz_target reader)
  if(NOT OSR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "ITERATIONS;SECONDS;MAX_SIZE" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT ARG_ITERATIONS)
    set(ARG_ITERATIONS 4000)
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  if(NOT ARG_MAX_SIZE)
    set(ARG_MAX_SIZE 524288)
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/fuzz/${reader})
  set(dictionary ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/fuzz/${reader}.dict)
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "osr_add_fuzz_target(${reader}): no seed folder ${corpus}")
  endif()
  set(driver_arguments --iterations ${ARG_ITERATIONS} --seconds ${ARG_SECONDS} --max-size ${ARG_MAX_SIZE}
      --crash-dir ${CMAKE_BINARY_DIR}/fuzz-crashes/${reader})
  if(EXISTS ${dictionary})
    list(APPEND driver_arguments --dict ${dictionary})
  endif()

  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  # The driver (with main()) is compiled once for every fuzz target.
  if(NOT TARGET osr_fuzz_driver)
    add_library(osr_fuzz_driver STATIC ${PROJECT_SOURCE_DIR}/platform/tests/FuzzDriver.cpp)
    target_include_directories(osr_fuzz_driver PUBLIC ${PROJECT_SOURCE_DIR}/platform/tests)
    target_link_libraries(osr_fuzz_driver PUBLIC osr::platform)
    target_compile_options(osr_fuzz_driver PRIVATE ${sanitizers} -fno-omit-frame-pointer ${OSR_TEST_COMPILE_OPTIONS})
  endif()
  add_executable(fuzz_${reader} ${ARG_SOURCES})
  set_target_properties(fuzz_${reader} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(fuzz_${reader} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/tests)
  target_compile_options(fuzz_${reader} PRIVATE ${sanitizers} -fno-omit-frame-pointer ${OSR_TEST_COMPILE_OPTIONS})
  target_link_options(fuzz_${reader} PRIVATE ${sanitizers})
  target_link_libraries(fuzz_${reader} PRIVATE ${ARG_LIBS} osr_fuzz_driver)
  add_test(NAME fuzz_${reader} COMMAND fuzz_${reader} ${driver_arguments} ${corpus})
  set(fuzz_tests fuzz_${reader})
  math(EXPR seed_seconds "(${ARG_SECONDS} + 1) / 2")
  foreach(seed IN LISTS ARG_SEEDS)
    add_test(NAME fuzz_${reader}_seed${seed}
      COMMAND fuzz_${reader} ${driver_arguments} --seconds ${seed_seconds} --seed ${seed} ${corpus})
    list(APPEND fuzz_tests fuzz_${reader}_seed${seed})
  endforeach()
  # Memory is bounded by the sanitizer's limits: a small file must never cost gigabytes.
  set_tests_properties(${fuzz_tests} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:max_allocation_size_mb=1024:hard_rss_limit_mb=3072;UBSAN_OPTIONS=print_stacktrace=1"
    LABELS fuzz TIMEOUT 180)

  if(OSR_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(libfuzzer_${reader} ${ARG_SOURCES})
    set_target_properties(libfuzzer_${reader} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(libfuzzer_${reader} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/tests)
    target_compile_definitions(libfuzzer_${reader} PRIVATE OSR_LIBFUZZER)
    target_compile_options(libfuzzer_${reader} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
    target_link_options(libfuzzer_${reader} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(libfuzzer_${reader} PRIVATE ${ARG_LIBS})
  endif()
endfunction()
