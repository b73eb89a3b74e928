# The reference of the installed headers (docs/sdk/Doxyfile.in): the target sdk-reference writes
# it into build/sdk-reference/html; the test sdk_reference generates it and fails on any warning,
# so an undocumented public class, function, argument or result of an installed header fails CI.
find_program(LUM_DOXYGEN doxygen)

set(LUM_REFERENCE_DIR ${PROJECT_BINARY_DIR}/sdk-reference)
file(GLOB lum_platform_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/include/LUMPublishCommon/platform/*.h)
set(lum_reference_headers ${lum_platform_headers} ${LUM_GENERATED_INCLUDE_DIR}/LUMPublishCommon/LUMPublishCommonVersion.h)
foreach(header ${LUM_INSTALLED_MODULE_HEADERS})
  list(APPEND lum_reference_headers ${PROJECT_SOURCE_DIR}/LUMPublishCommon/${header})
endforeach()
list(JOIN lum_reference_headers " " LUM_REFERENCE_INPUT)
string(APPEND LUM_REFERENCE_INPUT " ${PROJECT_SOURCE_DIR}/docs/sdk.md")
configure_file(${PROJECT_SOURCE_DIR}/docs/sdk/Doxyfile.in ${LUM_REFERENCE_DIR}/Doxyfile @ONLY)

if(LUM_DOXYGEN)
  add_custom_target(sdk-reference
    COMMAND ${LUM_DOXYGEN} ${LUM_REFERENCE_DIR}/Doxyfile
    WORKING_DIRECTORY ${LUM_REFERENCE_DIR}
    COMMENT "Reference of the installed headers in ${LUM_REFERENCE_DIR}/html"
    VERBATIM)
endif()
if(LUM_BUILD_TESTS)
  if(LUM_DOXYGEN)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME sdk_reference
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/docs/check_reference.py ${LUM_DOXYGEN}
        ${LUM_REFERENCE_DIR}/Doxyfile ${lum_reference_headers})
  else()
    add_test(NAME sdk_reference COMMAND ${CMAKE_COMMAND} -E echo
      "doxygen is missing: scripts/setup installs it; the reference of the installed headers cannot be checked")
    set_tests_properties(sdk_reference PROPERTIES WILL_FAIL TRUE)
  endif()
endif()
