# /usr/share/doc/<package>/copyright for the Debian packages, in Debian's
# machine-readable format, made from LICENSE (varnex's own code) and
# LICENSE.BLAS (the reference BLAS object code that the library embeds).
function(varnex_debian_text file out)
  file(READ ${file} text)
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")  # runs of blank lines
  string(REPLACE "\n" "\n " text "${text}")
  set(${out} " ${text}" PARENT_SCOPE)
endfunction()

varnex_debian_text(${PROJECT_SOURCE_DIR}/LICENSE varnex_mit)
varnex_debian_text(${PROJECT_SOURCE_DIR}/LICENSE.BLAS varnex_blas)
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: varnex

Files: *
Copyright: 2026 varnex developers
License: MIT
${varnex_mit}

Files: libvarnex.so.1 (daxpy, ddot, dscal, idamax)
Copyright: 1992-2022 The University of Tennessee and The University of Tennessee Research Foundation
           2000-2022 The University of California Berkeley
           2006-2022 The University of Colorado Denver
License: BSD-3-clause
${varnex_blas}
")
