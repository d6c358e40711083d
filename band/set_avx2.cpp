// The band pair on the library's own kernels for processors with AVX2:
// compiled with -mavx2, run only where the processor has it.
#include "kernels/vector_prelude.hpp"

#define VARNEX_VECTOR_BYTES 32
#include "band/own_set.hpp"

namespace varnex::band::avx2 {

const Kernels &table() noexcept {
  static constexpr Kernels kTable = own_table(kernels::Set::kAvx2);
  return kTable;
}

}  // namespace varnex::band::avx2
