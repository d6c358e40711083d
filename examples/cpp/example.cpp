// varnex from C++ (varnex.hpp): std::span in, errors as exceptions.
#include <cstdio>
#include <vector>

#include <varnex.hpp>

int main() {
  std::vector<float> x = {4, 1, 3, 8, 2, 2, 9, 5};
  varnex::smooth(x, 2);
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
  std::printf("C++ example: all checks passed\n");
  return 0;
}
