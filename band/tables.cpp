/*
 * Picks the table of band steps for a kernel set; without the library's own kernels, every set
 * gets the BLAS table.
 */
#include "band/kernels.hpp"

namespace varnex::band {

const Kernels &kernels_for(kernels::Set set) noexcept {
  switch (set) {
    case kernels::Set::kBlas: return blas::table();
#if defined(VARNEX_BAND_OWN_KERNELS)
    case kernels::Set::kAvx512: return avx512::table();
    case kernels::Set::kAvx2: return avx2::table();
    case kernels::Set::kBaseline:
    case kernels::Set::kSse41: return baseline::table();
    // The widest set must not itself be kWide64, or this call would recurse without end.
    case kernels::Set::kWide64: return kernels_for(kernels::widest_instruction_set());
#else
    default: return blas::table();
#endif
  }
  return blas::table();
}

}  // namespace varnex::band
