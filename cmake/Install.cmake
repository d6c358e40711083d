# Installation in the usual GNUInstallDirs places, a CMake package
# (find_package(varnex) -> varnex::varnex), a pkg-config file, the Python
# module, and Debian packages through CPack: libvarnex1 (the shared library)
# libvarnex-dev (headers, the unversioned link, CMake and pkg-config files,
# the Python module) and varnex (the command-line tool).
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
# library carries) and the changelog; each Debian package has its copyright.
include(cmake/DebianCopyright.cmake)
install(FILES LICENSE LICENSE.BLAS CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libvarnex1
  COMPONENT runtime)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libvarnex-dev
  COMPONENT dev)
if(VARNEX_BUILD_TOOLS)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/varnex
    COMPONENT tools)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME varnex)
set(CPACK_PACKAGE_VENDOR "varnex developers")
set(CPACK_PACKAGE_CONTACT "varnex developers <varnex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
if(VARNEX_BUILD_TOOLS)
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvarnex1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6 (>= 2.14)")
# The shlibs control file: packages built against libvarnex.so.1 depend on
# libvarnex1 of at least this version.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvarnex-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libvarnex1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME varnex)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION science)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libvarnex1 (= ${PROJECT_VERSION}), libc6 (>= 2.14), libstdc++6 (>= 12)")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "varnex command-line tool: smooths a series or a CSV column from the shell")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "varnex shared library: exact resistant smoothing and band linear systems")
set(CPACK_COMPONENT_DEV_DESCRIPTION "varnex development files: C and C++ headers, CMake and pkg-config files, Python module")
include(CPack)
