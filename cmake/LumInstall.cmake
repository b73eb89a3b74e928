# Installation: both libraries, the host contract's headers (its include folder as it is), the
# module headers a consumer compiles against, and the CMake package LUMPublishCommon.
include(CMakePackageConfigHelpers)

install(TARGETS KORPlatformContract KORPlatform LUMPublishCommon EXPORT LUMPublishCommonTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The libraries find one another from where they lie, so the installed tree needs no library
# path (korhost, installed with host/app, finds them the same way).
set_target_properties(KORPlatform LUMPublishCommon PROPERTIES INSTALL_RPATH "$ORIGIN")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The classes other modules call or derive from (the version script's list) and what their
# headers include; the module's inner classes stay out of the installed tree. The reference
# (LumReference.cmake) documents the same list.
set(LUM_INSTALLED_MODULE_HEADERS LUMPublishCommonExport.h
    classic/KORLUMPublishCmd.h
    modelprep/KORLUMModelPreparation.h
    registration/KORLUMQoloTrace.h
    settings/KORLUMPublishServices.h
    webclient/KORILUMQoLoServicesCB.h
    webclient/KORLUMQoLoServices.h
    webclient/KORLUMQoLoServicesCBAdaptor.h)
foreach(header ${LUM_INSTALLED_MODULE_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/LUMPublishCommon/${header}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/LUMPublishCommon/${folder})
endforeach()

install(FILES ${LUM_GENERATED_INCLUDE_DIR}/LUMPublishCommon/LUMPublishCommonVersion.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/LUMPublishCommon)

# The same for pkg-config; the file finds the prefix from where it lies, so the tree can move.
file(RELATIVE_PATH LUM_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/LUMPublishCommon.pc.in ${CMAKE_CURRENT_BINARY_DIR}/LUMPublishCommon.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LUMPublishCommon.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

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
