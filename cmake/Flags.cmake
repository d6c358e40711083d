# Compiler and linker settings shared by every target of the project.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)
set(CMAKE_C_STANDARD_REQUIRED ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# Sanitizer builds (presets asan, tsan, fuzz): every target, the library
# included, is instrumented; a reported error ends the run. The runtime is
# linked into the programs only: the library, like the shipped one, needs
# nothing beyond the C library, and takes the sanitizers' entry points from
# the program that loads it (a host that is not instrumented preloads the
# runtime, as the Python face's sanitizer tests do).
set(VARNEX_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")
set(VARNEX_FUZZ OFF CACHE BOOL "Build the libFuzzer targets (Clang)")
if(VARNEX_FUZZ)
  set(VARNEX_SANITIZE "address,undefined" CACHE STRING "" FORCE)
endif()
if(VARNEX_SANITIZE)
  add_compile_options(-fsanitize=${VARNEX_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-fsanitize=${VARNEX_SANITIZE}>)
  if(VARNEX_FUZZ)
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=fuzzer-no-link>)
  endif()
endif()

# Exact arithmetic: no contraction into fused multiply-adds, no value-changing
# optimisations, no instruction set beyond the target's baseline.
# (On 32-bit x86 build with -msse2 -mfpmath=sse: x87 registers would
# carry excess precision into the double expressions.)
#
# The routines compute in the rounding mode the caller has set, so the
# compilers must not fold or reorder what is exact only when rounding to
# nearest (-(1/x) into (-1)/x, b - 0 into b): -frounding-math, where the
# compiler honours it for this target. Clang 14 does not for aarch64 and
# says so; there the few expressions at risk are also kept apart in the
# source (kernels/barrier.hpp, opaque).
set(VARNEX_FP_FLAGS -ffp-contract=off -fno-fast-math)
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag("-frounding-math -Werror" VARNEX_HAVE_ROUNDING_MATH)
if(VARNEX_HAVE_ROUNDING_MATH)
  list(APPEND VARNEX_FP_FLAGS -frounding-math)
endif()

# Warnings are errors in the project's own builds; a distribution's build
# (debian/rules) turns that off, so that a newer compiler's new warning does
# not fail it.
option(VARNEX_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)
set(VARNEX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wundef)
if(VARNEX_WARNINGS_AS_ERRORS)
  list(APPEND VARNEX_WARNINGS -Werror)
endif()
# The library's own sources also get every conversion made explicit: each
# widening to double and each rounding to single is written where it happens.
set(VARNEX_LIBRARY_WARNINGS ${VARNEX_WARNINGS} -Wconversion -Wsign-conversion -Wdouble-promotion
  -Wcast-qual -Wold-style-cast -Wnull-dereference -Wfloat-conversion)

# Tests, hosts and examples.
function(varnex_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:C,CXX>:${VARNEX_WARNINGS} ${VARNEX_FP_FLAGS}>)
endfunction()

# The library itself: C++ without its runtime. No exceptions, no RTTI, no
# thread-safe statics (there are no function-local statics to guard), and
# nothing linked that would have to be found at run time.
function(varnex_library_flags target)
  target_compile_options(${target} PRIVATE ${VARNEX_LIBRARY_WARNINGS} ${VARNEX_FP_FLAGS}
    -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-plt -fno-semantic-interposition)
  target_link_options(${target} PRIVATE
    -static-libgcc -Wl,--as-needed -Wl,-z,now -Wl,-z,relro -Wl,-z,noexecstack)
  # Every symbol resolved at link time; not with sanitizers, whose runtime
  # Clang leaves to the executable.
  if(NOT VARNEX_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,-z,defs)
  endif()
endfunction()

# The kernels built for wider instruction sets; their code runs only after
# the processor has been asked (kernels/cpu.cpp). -Wno-psabi: GCC notes that
# 32-byte vectors would be passed differently without AVX, which matters only
# across a public interface, and these functions have internal linkage.
# GCC 12's own AVX-512 intrinsics initialise their undefined operands from
# themselves and then warn about it, in its own headers (uninitialized at
# -O1, maybe-uninitialized at -O3).
set(VARNEX_AVX512_FLAGS -mavx512f -mavx512vl -mavx512bw -mavx512dq
  $<$<CXX_COMPILER_ID:GNU>:-Wno-uninitialized$<SEMICOLON>-Wno-maybe-uninitialized>)
function(varnex_kernel_flags)
  set_source_files_properties(smoothing/set_baseline.cpp band/set_baseline.cpp band/set_blas.cpp
    PROPERTIES COMPILE_OPTIONS "-Wno-psabi")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
    set_source_files_properties(smoothing/set_sse41.cpp PROPERTIES COMPILE_OPTIONS "-msse4.1;-Wno-psabi")
    set_source_files_properties(smoothing/set_avx2.cpp band/set_avx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-Wno-psabi")
    set_source_files_properties(smoothing/set_avx512.cpp band/set_avx512.cpp
      PROPERTIES COMPILE_OPTIONS "${VARNEX_AVX512_FLAGS};-Wno-psabi")
  endif()
endfunction()
