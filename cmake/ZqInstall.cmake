# What `cmake --install` puts under the prefix: the shared library with its soname, the chief
# headers with every header of ours they include (under include/zqapi, the include root the
# headers expect), zqapi.pc for pkg-config and the CMake package that gives zqapi::zqapi.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The headers a host includes: the chief headers, and the header that declares the date parser's
# exports for C++ callers.
set(ZQ_PUBLIC_HEADERS api/zqi.h charset/charset.h convert/convert.h model/zqapi.h
    records/records.h rpcrt/rpcrt.h security/base64.h security/zqencrypt.h charset/datetime_icu.h)

function(zq_install)
  set(cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/zqapi)
  target_include_directories(zqapi INTERFACE
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/zqapi>)
  # rpcrt/rpcrt.h includes libtirpc's headers.
  target_link_libraries(zqapi INTERFACE $<INSTALL_INTERFACE:PkgConfig::ZQAPI_TIRPC>)
  install(TARGETS zqapi EXPORT zqapiTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT zqapiTargets NAMESPACE zqapi:: DESTINATION ${cmakedir})
  configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zqapiConfig.cmake.in
    ${CMAKE_BINARY_DIR}/zqapiConfig.cmake INSTALL_DESTINATION ${cmakedir})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/zqapiConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/zqapiConfig.cmake ${CMAKE_BINARY_DIR}/zqapiConfigVersion.cmake
    DESTINATION ${cmakedir})

  # The .pc file finds the prefix from where it lies, so any --prefix given at install time holds.
  file(RELATIVE_PATH ZQ_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" ZQ_PC_TO_PREFIX "${ZQ_PC_TO_PREFIX}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/zqapi.pc.in ${CMAKE_BINARY_DIR}/zqapi.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/zqapi.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

  # Which headers the chief headers include is known once the generated ones exist: the compiler
  # lists them at install time.
  install(CODE "
    set(ZQ_CXX \"${CMAKE_CXX_COMPILER}\")
    set(ZQ_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
    set(ZQ_GENERATED_DIR \"${CMAKE_BINARY_DIR}/generated\")
    set(ZQ_EXTRA_INCLUDES \"${TIRPC_INCLUDE_DIRS}\")
    set(ZQ_HEADERS \"${ZQ_PUBLIC_HEADERS}\")
    set(ZQ_STUB \"${CMAKE_BINARY_DIR}/zq_install_headers.cpp\")
    set(ZQ_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_INCLUDEDIR}/zqapi\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/ZqInstallHeaders.cmake\")
  ")
endfunction()
