// The band pair on the library's own kernels for processors with AVX2: this
// file is compiled with -mavx2, and its code runs only after the check in
// band/own.hpp.
#define VARNEX_BAND_VECTOR_BYTES 32
#define VARNEX_BAND_FACTOR factor_avx2
#define VARNEX_BAND_SOLVE solve_avx2
#include "band/own_entries.inc"
