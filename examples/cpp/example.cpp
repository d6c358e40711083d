// varnex from C++ (varnex.hpp): std::span in, errors as exceptions.
#include <cmath>
#include <cstdio>
#include <vector>

#include <varnex.hpp>

int main() {
  const std::vector<double> data = {4, 1, 3, 8, 2, 2, 9, 5};
  std::vector<float> x = varnex::smooth_copy(data, 2);  // a new series; data left as it is
  std::printf("smooth:");
  for (float v : x) std::printf(" %.10g", static_cast<double>(v));
  std::printf("\n");
  if (x[1] != 3.0380859375f) return 1;

  // A = rows (1 2 0 0) (4 1 1 0) (0 2 3 1) (0 0 1 2): one sub- and one super-diagonal.
  varnex::BandMatrix a(4, 1, 1);
  const double rows[4][4] = {{1, 2, 0, 0}, {4, 1, 1, 0}, {0, 2, 3, 1}, {0, 0, 1, 2}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (i - j <= 1 && j - i <= 1) a(i, j) = rows[i][j];
  const varnex::BandLU lu = a.factor();
  if (lu.zero_pivot() != 0) return 1;
  const std::vector<double> xs = lu.solve({1, 2, 3, 4});
  std::printf("A x = b: 13 x = %g %g %g %g\n", 13 * xs[0], 13 * xs[1], 13 * xs[2], 13 * xs[3]);
  std::vector<double> b = {1, 2, 3, 4};
  lu.solve_in_place(b, varnex::Transpose::yes);  // A' x = b, x written over b
  std::printf("A' x = b: 39 x = %g %g %g %g\n", 39 * b[0], 39 * b[1], 39 * b[2], 39 * b[3]);
  if (std::lround(39 * b[3]) != 71) return 1;
  std::printf("C++ example: all checks passed\n");
  return 0;
}
