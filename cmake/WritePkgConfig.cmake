# Run at install time (from cmake/Install.cmake): writes varnex.pc for the
# prefix being installed to, which cmake --install --prefix may have changed
# since configuration. Paths are normalised, so that no ".." or "//" reaches
# a compiler's command line. Needs VARNEX_PC_TEMPLATE, VARNEX_PC_OUTPUT,
# VARNEX_PC_LIBDIR, VARNEX_PC_INCLUDEDIR, PROJECT_DESCRIPTION, PROJECT_VERSION.
function(varnex_normal_path out path)
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "(.)/+$" "\\1" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

varnex_normal_path(VARNEX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${VARNEX_PC_${dir}}")
    file(RELATIVE_PATH VARNEX_PC_${dir} "${VARNEX_PC_PREFIX}" "${VARNEX_PC_${dir}}")
  endif()
  varnex_normal_path(VARNEX_PC_${dir} "${VARNEX_PC_${dir}}")
endforeach()
configure_file("${VARNEX_PC_TEMPLATE}" "${VARNEX_PC_OUTPUT}" @ONLY)
