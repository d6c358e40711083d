/*
 * Gives callers that pass arguments by address the median of three.
 */
#include "include/varnex.h"
#include "smoothing/primitives.hpp"

extern "C" float amed3_(const float *x1, const float *x2, const float *x3) {
  return varnex::smoothing::median3(*x1, *x2, *x3);
}
