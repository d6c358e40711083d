// Smoothing family: input = routine, scalar, length mode, then float bit
// patterns (every pattern reachable: NaN payloads, infinities, subnormals,
// signed zeros). The call is made through the exported routine with guard
// pages and read-only scalars, and on each instruction set's kernels, and
// every output must match the reference bit for bit (hanning's sums: any NaN
// for any NaN, as IEEE leaves the payload open when two NaNs meet).
#include <cstdint>
#include <vector>

#include "smoothing/routines.hpp"
#include "tests/sets/sets.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/reference/reference.hpp"
#include "tests/support/guarded.hpp"
#include "varnex.h"

namespace {

namespace sm = varnex::smoothing;
using varnex_test::Guard;
using varnex_test::GuardedArray;
using varnex_test::ReadOnly;

bool same(const float *a, const float *b, std::size_t n, bool any_nan) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t x, y;
    __builtin_memcpy(&x, a + i, 4);
    __builtin_memcpy(&y, b + i, 4);
    if (x == y) continue;
    if (any_nan && a[i] != a[i] && b[i] != b[i]) continue;
    return false;
  }
  return true;
}
bool same(const int *a, const int *b, std::size_t n) { return n == 0 || __builtin_memcmp(a, b, n * sizeof(int)) == 0; }

void check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Arrays {
  std::vector<float> x, w, d;
  std::vector<int> iflag;
};

// Runs the routine on plain vectors; work arrays start with the given junk.
template <typename Call>
Arrays run(const std::vector<float> &input, std::size_t steps, float junk, int junk_int, Call call) {
  Arrays a{input, std::vector<float>(input.size(), junk), std::vector<float>(steps, junk),
           std::vector<int>(steps, junk_int)};
  call(a);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  varnex_fuzz::Input in(data, size);
  const int routine = in.byte() % 5;
  const int scalar = static_cast<int>(in.byte() % 14) - 2;  // MAXIT -2..11, NITER -2..3 below
  const std::uint8_t mode = in.byte();
  const float junk = in.bits<float>();
  std::vector<float> values;
  while (in.left() >= 4) values.push_back(in.bits<float>());
  int n = static_cast<int>(values.size());
  if (mode == 0xFF) n = 0;
  if (mode == 0xFE) n = -1;
  if (n <= 0) values.clear();
  const auto len = values.size(), steps = len > 1 ? len - 1 : 0;

  if (routine == 0) {
    float a = values.size() > 0 ? values[0] : 0, b = values.size() > 1 ? values[1] : 0, c = values.size() > 2 ? values[2] : 0;
    const ReadOnly<float> ra(a), rb(b), rc(c);
    const float got = amed3_(ra.get(), rb.get(), rc.get()), want = varnex_reference::amed3(&a, &b, &c);
    check(same(&got, &want, 1, false));
    return 0;
  }
  const int param = routine == 4 ? scalar % 4 : scalar;

  auto reference = [&](Arrays &a) {
    switch (routine) {
      case 1: varnex_reference::med3r(&n, a.x.data(), &param, a.w.data()); break;
      case 2: varnex_reference::split(&n, a.x.data(), a.w.data(), a.iflag.data(), a.d.data()); break;
      case 3: varnex_reference::hann(&n, a.x.data(), a.w.data()); break;
      default: varnex_reference::smooth(&n, a.x.data(), &param, a.w.data(), a.iflag.data(), a.d.data()); break;
    }
  };
  const Arrays want = run(values, steps, junk, 5, reference);
  // hann_'s outputs are sums; smooth_ leaves them in W and their differences in D.
  const bool sums_w = routine == 3 || routine == 4, sums_x = routine == 3, sums_d = routine == 4;
  auto compare = [&](const float *x, const float *w, const int *f, const float *d) {
    check(same(x, want.x.data(), len, sums_x));
    check(same(w, want.w.data(), len, sums_w));
    if (routine == 2 || routine == 4) {
      check(same(f, want.iflag.data(), steps));
      check(same(d, want.d.data(), steps, sums_d));
    }
  };

  // Every set this processor runs, the short-series loops and the 64-byte
  // test set included.
  if (n > 0) {
    for (const varnex_test::SmoothingSet &set : varnex_test::smoothing_sets()) {
      const sm::Kernels &k = *set.table;
      const Arrays got = run(values, steps, junk, 5, [&](Arrays &a) {
        switch (routine) {
          case 1: sm::med3r(k, len, a.x.data(), param, a.w.data()); break;
          case 2: sm::split(k, len, a.x.data(), a.w.data(), a.iflag.data(), a.d.data()); break;
          case 3: sm::hann(k, len, a.x.data(), a.w.data()); break;
          default: sm::smooth(k, len, a.x.data(), param, a.w.data(), a.iflag.data(), a.d.data()); break;
        }
      });
      compare(got.x.data(), got.w.data(), got.iflag.data(), got.d.data());
    }
  }

  // The exported routine, every array at its exact size against a guard page.
  for (Guard guard : {Guard::After, Guard::Before}) {
    GuardedArray<float> x(values, guard), w(n, guard), d(n - 1, guard);
    GuardedArray<int> f(n - 1, guard);
    w.fill(junk);
    d.fill(junk);
    f.fill(5);
    const ReadOnly<int> rn(n), rp(param);
    switch (routine) {
      case 1: med3r_(rn.get(), x.data(), rp.get(), w.data()); break;
      case 2: split_(rn.get(), x.data(), w.data(), f.data(), d.data()); break;
      case 3: hann_(rn.get(), x.data(), w.data()); break;
      default: smooth_(rn.get(), x.data(), rp.get(), w.data(), f.data(), d.data()); break;
    }
    compare(x.data(), w.data(), f.data(), d.data());
  }
  return 0;
}
