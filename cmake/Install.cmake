# Installation in the usual GNUInstallDirs places: the library, the headers,
# a CMake package (find_package(varnex) -> varnex::varnex, varnex::fortran),
# a pkg-config file, the Python module, the licences and the changelog.
# The Debian packages are made from the same install by debian/ (debhelper).
include(CMakePackageConfigHelpers)

# The Python module goes where the Python that is to run it looks under the
# prefix. That Python is VARNEX_PYTHON if set, else the first of the python3
# on PATH and Debian's /usr/bin/python3 that has NumPy (which the module
# needs). Debian's python3 searches <prefix>/lib/python3.X/dist-packages for
# /usr and /usr/local; other builds of Python their scheme's site-packages.
find_package(Python3 COMPONENTS Interpreter)
set(VARNEX_PYTHON "" CACHE FILEPATH "The Python that the installed module is for (default: found, with NumPy)")
set(varnex_python "${VARNEX_PYTHON}")
if(NOT varnex_python)
  foreach(candidate ${Python3_EXECUTABLE} /usr/bin/python3)
    if(EXISTS "${candidate}")
      execute_process(COMMAND ${candidate} -c "import numpy" RESULT_VARIABLE varnex_no_numpy OUTPUT_QUIET ERROR_QUIET)
      if(NOT varnex_no_numpy)
        set(varnex_python "${candidate}")
        break()
      endif()
    endif()
  endforeach()
endif()
set(varnex_python_default "lib/python3/dist-packages")
if(varnex_python)
  execute_process(COMMAND ${varnex_python} -c [[
import sys, sysconfig
if "deb_system" in sysconfig.get_scheme_names():
    print(f"lib/python{sys.version_info[0]}.{sys.version_info[1]}/dist-packages")
else:
    path = sysconfig.get_path("purelib", "posix_prefix", vars={"base": "/PREFIX", "platbase": "/PREFIX"})
    print(path.split("/PREFIX/", 1)[1])
]] OUTPUT_VARIABLE varnex_python_found OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE varnex_python_failed)
  if(NOT varnex_python_failed AND varnex_python_found)
    set(varnex_python_default "${varnex_python_found}")
  endif()
endif()
set(VARNEX_PYTHON_DIR "${varnex_python_default}" CACHE STRING
    "Where the Python module is installed, under the prefix")
if(varnex_python)
  message(STATUS "Python module: <prefix>/${VARNEX_PYTHON_DIR}/varnex, for ${varnex_python} "
                 "(VARNEX_PYTHON and VARNEX_PYTHON_DIR choose others)")
else()
  message(STATUS "Python module: <prefix>/${VARNEX_PYTHON_DIR}/varnex (no python3 with NumPy found; "
                 "set VARNEX_PYTHON or VARNEX_PYTHON_DIR)")
endif()
configure_file(cmake/python_version.py.in ${PROJECT_BINARY_DIR}/python/_version.py @ONLY)
# The installed distribution's metadata, so that importlib.metadata and pip
# know it (pip list shows it; it leaves its removal to whoever installed it).
configure_file(cmake/python_metadata.in ${PROJECT_BINARY_DIR}/python/METADATA @ONLY)
file(WRITE ${PROJECT_BINARY_DIR}/python/INSTALLER "cmake\n")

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
install(FILES python/varnex/__init__.py python/varnex/_library.py python/varnex/_smoothers.py
  python/varnex/_labelled.py python/varnex/_band.py python/varnex/py.typed ${PROJECT_BINARY_DIR}/python/_version.py
  DESTINATION ${VARNEX_PYTHON_DIR}/varnex COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/python/METADATA ${PROJECT_BINARY_DIR}/python/INSTALLER
  DESTINATION ${VARNEX_PYTHON_DIR}/varnex-${PROJECT_VERSION}.dist-info COMPONENT dev)

# The licences (varnex's own, and the notice of the reference BLAS code the
# library carries) and the changelog.
install(FILES LICENSE LICENSE.BLAS CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
