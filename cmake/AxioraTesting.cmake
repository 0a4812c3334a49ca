# Test helpers: GoogleTest programs registered with CTest, one CTest entry per
# program. A program runs all its cases in one process: starting a sanitized
# process per case cost four times the cases' own time.
find_package(GTest REQUIRED)

set(AXIORA_TEST_BIN ${CMAKE_BINARY_DIR}/tests-bin)

# axiora_add_gtest(<name> SOURCES <src>... [LIBS <lib>...] [SERIAL] [NO_MAIN])
# The program knows the deliverables' folder as AXIORA_OUT_DIR and its own as AXIORA_TEST_BIN_DIR.
# SERIAL keeps the program from running beside other tests (use only for real contention).
# NO_MAIN: the program brings its own main (GUI tests do, to start Qt offscreen).
function(axiora_add_gtest name)
  cmake_parse_arguments(T "SERIAL;NO_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} axiora_test_support GTest::gtest GTest::gmock)
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    AXIORA_OUT_DIR="${AXIORA_OUT}" AXIORA_TEST_BIN_DIR="${AXIORA_TEST_BIN}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${AXIORA_TEST_BIN}
    BUILD_RPATH "${AXIORA_OUT}")
  set(props TIMEOUT 600)
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ${props})
endfunction()
