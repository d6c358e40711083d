// The band pair on the library's own kernels for the baseline instruction set
// of the target (SSE2).
#include "kernels/vector_prelude.hpp"

#define VARNEX_VECTOR_BYTES 16
#include "band/own_set.hpp"

namespace varnex::band::baseline {

const Kernels &table() noexcept {
  static constexpr Kernels kTable = own_table(kernels::Set::kBaseline);
  return kTable;
}

}  // namespace varnex::band::baseline
