// The band pair on the library's own kernels, for the baseline instruction
// set of the target.
#define VARNEX_BAND_VECTOR_BYTES 16
#define VARNEX_BAND_FACTOR factor_baseline
#define VARNEX_BAND_SOLVE solve_baseline
#include "band/own_entries.inc"
