// The band pair on the library's own kernels for processors with AVX-512 (F,
// VL, BW, DQ): compiled with those -m flags, run only where the processor has
// them and the operating system saves their registers.
#include "kernels/vector_prelude.hpp"

#define VARNEX_VECTOR_BYTES 64
#include "band/own_set.hpp"

namespace varnex::band::avx512 {

const Kernels &table() noexcept {
  static constexpr Kernels kTable = own_table(kernels::Set::kAvx512);
  return kTable;
}

}  // namespace varnex::band::avx512
