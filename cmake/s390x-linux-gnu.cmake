# Cross build for IBM Z (s390x, big-endian) with Clang, against a sysroot of
# Debian's s390x packages unpacked by tests/s390x/make_sysroot.sh into
# build/s390x-sysroot (they cannot be installed as multiarch beside this
# machine's libc: the security archive has no s390x builds, so the versions
# differ). GNU ld from binutils-s390x-linux-gnu links (lld 14 cannot); the
# tests run under qemu-s390x with the sysroot as its library root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
set(VARNEX_S390X_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build/s390x-sysroot")
get_filename_component(VARNEX_S390X_SYSROOT "${VARNEX_S390X_SYSROOT}" ABSOLUTE)
set(CMAKE_SYSROOT "${VARNEX_S390X_SYSROOT}")
set(triple s390x-linux-gnu)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(VARNEX_S390X_NM s390x-linux-gnu-nm)
find_program(VARNEX_S390X_READELF s390x-linux-gnu-readelf)
if(VARNEX_S390X_NM AND VARNEX_S390X_READELF)
  set(CMAKE_NM ${VARNEX_S390X_NM})
  set(CMAKE_READELF ${VARNEX_S390X_READELF})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L "${VARNEX_S390X_SYSROOT}")
