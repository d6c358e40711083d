// What kernels/vector.hpp needs, included by a kernel set's file at the top,
// before it opens the namespace that vector.hpp is included into.
#ifndef VARNEX_KERNELS_VECTOR_PRELUDE_HPP
#define VARNEX_KERNELS_VECTOR_PRELUDE_HPP

#include <cstddef>
#include <type_traits>
#include <utility>

#if !defined(VARNEX_GENERIC_VECTORS) && defined(__SSE2__)
#include <immintrin.h>
#endif

#include "kernels/barrier.hpp"

#endif
