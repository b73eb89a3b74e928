# Installation: both libraries, the module's exported headers and the platform headers (mirroring
# the source layout under include/), and the CMake package LUMPublishCommon.
include(CMakePackageConfigHelpers)

install(TARGETS KORPlatform LUMPublishCommon EXPORT LUMPublishCommonTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/LUMPublishCommon/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/LUMPublishCommon
  FILES_MATCHING PATTERN "*.h")

install(EXPORT LUMPublishCommonTargets
  NAMESPACE LUMPublishCommon::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/LUMPublishCommon)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/LUMPublishCommonConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/LUMPublishCommonConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/LUMPublishCommon)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/LUMPublishCommonConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LUMPublishCommonConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/LUMPublishCommonConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/LUMPublishCommon)

# The frame's resources, where the installed library looks for them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/msgcatalog ${PROJECT_SOURCE_DIR}/resources/components
  DESTINATION ${CMAKE_INSTALL_DATADIR}/LUMPublishCommon/resources)
