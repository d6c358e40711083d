// A C++ consumer built with pkg-config --cflags --libs varnex: std::span in,
// std::vector out, nothing but the header and the library. Exits 0 when the
// results are the known ones.
#include <cstdio>
#include <span>
#include <vector>

#include <varnex.hpp>

int main() {
  const double flows[] = {1, 2, 3, 20, 5, 6, 7};
  const std::vector<float> x = varnex::smooth_copy(std::span<const double>(flows), 1);
  const std::vector<float> want = {1, 2.109375f, 3.328125f, 4.53125f, 5.421875f, 5.859375f, 6};
  varnex::BandMatrix a(2, 1, 1);
  a(0, 0) = 2;
  a(0, 1) = 1;
  a(1, 0) = 1;
  a(1, 1) = 3;
  double block[] = {3, 4, 6, 8};  // two right-hand sides: x = (1, 1) and (2, 2)
  a.factor().solve_block_in_place(block, 2, varnex::Transpose::no);
  const bool ok = x == want && block[0] == 1 && block[1] == 1 && block[2] == 2 && block[3] == 2;
  std::puts(ok ? "C++ pkg-config consumer: ok" : "C++ pkg-config consumer: WRONG RESULT");
  return ok ? 0 : 1;
}
