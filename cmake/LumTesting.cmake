# One test executable per subsystem: lum_add_test(<name> SOURCES ... [LIBS ...]).
# Every test executable links the shared test main, which fails any test that leaves a counted
# host object alive.
function(lum_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  lum_target_warnings(${name})
  target_link_libraries(${name} PRIVATE lum_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
