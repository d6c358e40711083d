# Installation in the usual GNUInstallDirs places: the library, the headers,
# a CMake package (find_package(varnex) -> varnex::varnex, varnex::fortran),
# a pkg-config file, the Python module, the licences and the changelog.
# The Debian packages are made from the same install by debian/ (debhelper).
include(CMakePackageConfigHelpers)

# The Python module goes where that prefix's python3 looks: Debian's python3
# searches <prefix>/lib/python3.X/dist-packages for /usr and /usr/local.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  set(varnex_python_default "lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/dist-packages")
else()
  set(varnex_python_default "lib/python3/dist-packages")
endif()
set(VARNEX_PYTHON_DIR "${varnex_python_default}" CACHE STRING
    "Where the Python module is installed, under the prefix")
configure_file(cmake/python_version.py.in ${PROJECT_BINARY_DIR}/python/_version.py @ONLY)

install(TARGETS varnex EXPORT varnexTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(FILES include/varnex.h include/varnex.hpp include/varnex.f90 DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT dev)
install(EXPORT varnexTargets NAMESPACE varnex:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/varnex COMPONENT dev)
configure_package_config_file(cmake/varnexConfig.cmake.in ${PROJECT_BINARY_DIR}/varnexConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/varnex PATH_VARS CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/varnexConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/varnexConfig.cmake ${PROJECT_BINARY_DIR}/varnexConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/varnex COMPONENT dev)
# The pkg-config file names the prefix the tree is installed to, as given at
# install time (cmake --install --prefix included), normalised.
install(CODE "
  set(VARNEX_PC_TEMPLATE [[${PROJECT_SOURCE_DIR}/cmake/varnex.pc.in]])
  set(VARNEX_PC_OUTPUT [[${PROJECT_BINARY_DIR}/varnex.pc]])
  set(VARNEX_PC_LIBDIR [[${CMAKE_INSTALL_LIBDIR}]])
  set(VARNEX_PC_INCLUDEDIR [[${CMAKE_INSTALL_INCLUDEDIR}]])
  set(PROJECT_DESCRIPTION [[${PROJECT_DESCRIPTION}]])
  set(PROJECT_VERSION [[${PROJECT_VERSION}]])
  include([[${PROJECT_SOURCE_DIR}/cmake/WritePkgConfig.cmake]])
" COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/varnex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
install(FILES python/varnex/__init__.py python/varnex/py.typed ${PROJECT_BINARY_DIR}/python/_version.py
  DESTINATION ${VARNEX_PYTHON_DIR}/varnex COMPONENT dev)

# The licences (varnex's own, and the notice of the reference BLAS code the
# library carries) and the changelog.
install(FILES LICENSE LICENSE.BLAS CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
