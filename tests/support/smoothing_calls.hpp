// Calls of the smoothing routines through the exported symbols, with every
// array at its exact size against a guard page, the scalars in read-only
// pages, and the work and out arrays pre-filled with one chosen pattern.
#ifndef VARNEX_TESTS_SMOOTHING_CALLS_HPP
#define VARNEX_TESTS_SMOOTHING_CALLS_HPP

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/bits.hpp"
#include "tests/support/guarded.hpp"
#include "varnex.h"

namespace varnex_test {

// What the work and out arrays hold on entry: the results must not depend on it.
struct Prefill {
  const char *name;
  std::uint32_t float_bits;
  int integer;
};
inline const Prefill kPrefills[] = {
    {"zero", 0x00000000, 0},
    {"nan", 0x7FA5A5A5, 7},        // a signalling NaN with a payload
    {"garbage", 0xDEADBEEF, -559038737},
};

// Runs body for every guard placement and prefill, naming them in failures.
inline void for_each_setting(const std::function<void(Guard, const Prefill &)> &body) {
  for (Guard guard : {Guard::After, Guard::Before}) {
    for (const Prefill &fill : kPrefills) {
      SCOPED_TRACE(std::string("guard ") + (guard == Guard::After ? "after" : "before") + ", prefill " +
                   fill.name);
      body(guard, fill);
    }
  }
}


struct Med3rOut {
  std::vector<float> x, w;
};
inline Med3rOut call_med3r(int n, const std::vector<float> &x, int maxit, Guard guard, const Prefill &fill) {
  GuardedArray<float> gx(x, guard), gw(n, guard);
  gw.fill(f32(fill.float_bits));
  const ReadOnly<int> rn(n), rmaxit(maxit);
  med3r_(rn.get(), gx.data(), rmaxit.get(), gw.data());
  return {gx.values(), gw.values()};
}
inline Med3rOut call_med3r(const std::vector<float> &x, int maxit, Guard guard, const Prefill &fill) {
  return call_med3r(static_cast<int>(x.size()), x, maxit, guard, fill);
}

struct SplitOut {
  std::vector<float> x, y;
  std::vector<int> iflag;
  std::vector<float> d;
};
inline SplitOut call_split(int n, const std::vector<float> &x, Guard guard, const Prefill &fill) {
  GuardedArray<float> gx(x, guard), gy(n, guard), gd(n - 1, guard);
  GuardedArray<int> gflag(n - 1, guard);
  gy.fill(f32(fill.float_bits));
  gd.fill(f32(fill.float_bits));
  gflag.fill(fill.integer);
  const ReadOnly<int> rn(n);
  split_(rn.get(), gx.data(), gy.data(), gflag.data(), gd.data());
  return {gx.values(), gy.values(), gflag.values(), gd.values()};
}
inline SplitOut call_split(const std::vector<float> &x, Guard guard, const Prefill &fill) {
  return call_split(static_cast<int>(x.size()), x, guard, fill);
}

struct HannOut {
  std::vector<float> x, w;
};
inline HannOut call_hann(int n, const std::vector<float> &x, Guard guard, const Prefill &fill) {
  GuardedArray<float> gx(x, guard), gw(n, guard);
  gw.fill(f32(fill.float_bits));
  const ReadOnly<int> rn(n);
  hann_(rn.get(), gx.data(), gw.data());
  return {gx.values(), gw.values()};
}
inline HannOut call_hann(const std::vector<float> &x, Guard guard, const Prefill &fill) {
  return call_hann(static_cast<int>(x.size()), x, guard, fill);
}

struct SmoothOut {
  std::vector<float> x, w;
  std::vector<int> iflag;
  std::vector<float> d;
};
inline SmoothOut call_smooth(int n, const std::vector<float> &x, int niter, Guard guard, const Prefill &fill) {
  GuardedArray<float> gx(x, guard), gw(n, guard), gd(n - 1, guard);
  GuardedArray<int> gflag(n - 1, guard);
  gw.fill(f32(fill.float_bits));
  gd.fill(f32(fill.float_bits));
  gflag.fill(fill.integer);
  const ReadOnly<int> rn(n), rniter(niter);
  smooth_(rn.get(), gx.data(), rniter.get(), gw.data(), gflag.data(), gd.data());
  return {gx.values(), gw.values(), gflag.values(), gd.values()};
}
inline SmoothOut call_smooth(const std::vector<float> &x, int niter, Guard guard, const Prefill &fill) {
  return call_smooth(static_cast<int>(x.size()), x, niter, guard, fill);
}

}  // namespace varnex_test

#endif
