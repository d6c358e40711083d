/* A consumer built with plain cc and pkg-config --cflags --libs varnex. */
#include <stdio.h>
#include <varnex.h>

int main(void) {
  const int n = 5, maxit = 10;
  float x[5] = {5, 1, 2, 3, 10}, w[5];
  med3r_(&n, x, &maxit, w);
  const int ok = x[0] == 2 && x[1] == 2 && x[2] == 2 && x[3] == 3 && x[4] == 5;
  puts(ok ? "pkg-config consumer: ok" : "pkg-config consumer: WRONG RESULT");
  return ok ? 0 : 1;
}
