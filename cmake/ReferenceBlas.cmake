# Locates the static archive of Debian's reference BLAS (package libblas-dev).
#
# The archive under <multiarch>/blas/ is the reference implementation itself;
# the generic <multiarch>/libblas.a is an alternatives link that another BLAS
# (OpenBLAS, BLIS, ...) may take over, with results that differ in the last
# bits, so it is deliberately not used.
set(_varnex_multiarch "${CMAKE_LIBRARY_ARCHITECTURE}")
if(NOT _varnex_multiarch)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-multiarch
    OUTPUT_VARIABLE _varnex_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(VARNEX_REFERENCE_BLAS_DIR "/usr/lib/${_varnex_multiarch}/blas"
  CACHE PATH "Folder holding the reference BLAS (libblas.a and libblas.so.3)")
set(VARNEX_REFERENCE_BLAS_ARCHIVE "${VARNEX_REFERENCE_BLAS_DIR}/libblas.a")
set(VARNEX_REFERENCE_BLAS_SHARED "${VARNEX_REFERENCE_BLAS_DIR}/libblas.so.3")
if(NOT EXISTS "${VARNEX_REFERENCE_BLAS_ARCHIVE}")
  message(FATAL_ERROR
    "The reference BLAS archive ${VARNEX_REFERENCE_BLAS_ARCHIVE} is missing. "
    "Install Debian's package libblas-dev (apt-get install libblas-dev), "
    "or set VARNEX_REFERENCE_BLAS_DIR to the folder holding the reference libblas.a.")
endif()
message(STATUS "Reference BLAS: ${VARNEX_REFERENCE_BLAS_ARCHIVE}")
