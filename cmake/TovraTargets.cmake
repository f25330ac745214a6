# Small helpers so that each folder's CMakeLists stays a list of what it builds.

# Adds every direct child folder that has a CMakeLists.txt, in name order, so that a new
# module, test suite or benchmark folder needs no edit elsewhere.
function(tovra_add_child_directories)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# tovra_add_test(NAME n SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...] [TIMEOUT s])
# One ctest entry per GoogleTest case, so that `ctest -R` picks one case and `ctest -N` lists
# them; every case carries the label of its layer. The cases are listed when ctest runs, not
# at build time, so that a sanitizer build never runs its programs while it is being built.
function(tovra_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  weft_target_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    TOVRA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    TOVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_NAME}."
    TEST_LIST ${T_NAME}_CASES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # gtest_discover_tests flattens list-valued properties ("weft;conformance" would become a
  # label and a property name), so the labels and the environment are set by a script that
  # ctest includes right after the discovered cases, as bracket arguments that stay whole.
  set(_script "set_tests_properties(\${${T_NAME}_CASES} PROPERTIES LABELS [==[${T_LABELS}]==]")
  if(T_ENVIRONMENT)
    string(APPEND _script " ENVIRONMENT [==[${T_ENVIRONMENT}]==]")
  endif()
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
  file(GENERATE OUTPUT "${_file}"
    CONTENT "if(${T_NAME}_CASES)\n  ${_script})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_file}")
endfunction()

# tovra_add_benchmark(NAME n SOURCES ... [LIBS ...])
function(tovra_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  weft_target_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${B_NAME} PRIVATE
    TOVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY TOVRA_BENCHMARKS ${B_NAME})
endfunction()

# tovra_add_fuzzer(NAME n SOURCES ... [LIBS ...])
function(tovra_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY TOVRA_FUZZERS ${F_NAME})
endfunction()
