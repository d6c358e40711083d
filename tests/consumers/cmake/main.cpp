// Smooths with the C++ face and solves with a band matrix; exits 0 when both
// give the known results.
#include <varnex.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

int main() {
  std::vector<float> x = {1, 2, 3, 20, 5, 6, 7};
  varnex::smooth(x, 1);
  const std::vector<float> want = {1, 2.109375f, 3.328125f, 4.53125f, 5.421875f, 5.859375f, 6};
  varnex::BandMatrix a(2, 1, 1);
  a(0, 0) = 2;
  a(0, 1) = 1;
  a(1, 0) = 1;
  a(1, 1) = 3;
  const auto b = a.factor().solve({3, 4});  // x = (1, 1)
  const bool ok = x == want && std::fabs(b[0] - 1) < 1e-15 && std::fabs(b[1] - 1) < 1e-15;
  std::puts(ok ? "cmake consumer: ok" : "cmake consumer: WRONG RESULT");
  return ok ? 0 : 1;
}
