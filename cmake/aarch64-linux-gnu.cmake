# Cross build for 64-bit ARM with Clang, against Debian's arm64 multiarch
# packages (libc6-dev:arm64, libgcc-12-dev:arm64, libstdc++-12-dev:arm64,
# libblas-dev:arm64, libgtest-dev:arm64) and lld; the tests run under
# qemu-user. Clang rather than GCC's cross compiler, which Debian 12 cannot
# install beside gcc-multilib (the 32-bit x86 build).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -fuse-ld=lld)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -fuse-ld=lld)
find_program(VARNEX_LLVM_NM NAMES llvm-nm-14 llvm-nm)
find_program(VARNEX_LLVM_READELF NAMES llvm-readelf-14 llvm-readelf)
if(VARNEX_LLVM_NM AND VARNEX_LLVM_READELF)
  set(CMAKE_NM ${VARNEX_LLVM_NM})
  set(CMAKE_READELF ${VARNEX_LLVM_READELF})
endif()
# The arm64 dynamic loader and libraries are installed where qemu looks for
# them (/lib/ld-linux-aarch64.so.1, /usr/lib/aarch64-linux-gnu).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
