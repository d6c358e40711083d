// The band pair's own kernels at 64-byte vectors for the baseline target:
// the AVX-512 set's logic, on every x86-64 machine. Built into the tests
// only.
#define VARNEX_GENERIC_VECTORS 1
#include "kernels/vector_prelude.hpp"

#define VARNEX_VECTOR_BYTES 64
#include "band/own_set.hpp"
#include "tests/sets/wide64.hpp"

namespace varnex::band::wide64 {

const Kernels &table() noexcept {
  static constexpr Kernels kTable = own_table(kernels::Set::kWide64);
  return kTable;
}

}  // namespace varnex::band::wide64
