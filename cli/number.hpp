// Numbers in the tool's text: read straight to the nearest float (never
// through a double), written back with the shortest text that reads back to
// the same bits.
#pragma once

#include <string_view>

namespace varnex_cli {

struct Number {
  enum class Kind {
    value,    // a decimal or exponent form, or inf/infinity with a sign
    missing,  // empty, NA or any spelling of nan
    invalid,  // not a number at all (hexadecimal included)
    too_large // finite text whose nearest value is infinite
  };
  Kind kind;
  double value = 0;  // exactly a float for read_float
};

// The field (spaces and tabs around it ignored) as the nearest float, ties to
// even; a value below half the smallest subnormal reads as a zero of its sign.
Number read_float(std::string_view field);
// The same for the chart's x axis, in double precision.
Number read_double(std::string_view field);

// The field without the spaces and tabs around it.
std::string_view trimmed(std::string_view field);

// The shortest text that read_float gives back as v (nan for any NaN, inf and
// -inf). buf needs 32 bytes; the result points into it.
std::string_view write_float(float v, char *buf);

}  // namespace varnex_cli
