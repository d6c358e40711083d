/*
 * Maps an instruction set to its smoothing kernel table; a set named outright must be one the
 * processor has.
 */
#include "smoothing/kernels.hpp"

namespace varnex::smoothing {

const Kernels &kernels_for(kernels::Set set) noexcept {
  switch (set) {
#if defined(__x86_64__) || defined(__i386__)
    case kernels::Set::kAvx512: return avx512::table();
    case kernels::Set::kAvx2: return avx2::table();
    case kernels::Set::kSse41: return sse41::table();
#endif
    case kernels::Set::kBaseline: return baseline::table();
    // Off x86 the x86 sets land here too; the widest set needs a case above, or the recursion
    // never ends.
    default: return kernels_for(kernels::widest_instruction_set());
  }
}

}  // namespace varnex::smoothing
