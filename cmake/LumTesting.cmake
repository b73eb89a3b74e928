# One test executable per subsystem: lum_add_test(<name> SOURCES ... [LIBS ...] [SHARDS N]).
# Every test executable links the shared test main, which fails any test that leaves a counted
# host object alive. SHARDS splits a long executable into N ctest entries (<name>_1 ... <name>_N)
# by googletest's own sharding, so ctest runs them side by side and each stays within the limit.
function(lum_add_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  lum_target_warnings(${name})
  target_link_libraries(${name} PRIVATE lum_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${name}_${number} COMMAND ${name})
    set_tests_properties(${name}_${number} PROPERTIES TIMEOUT 900
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
