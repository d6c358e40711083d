#include "number.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace varnex_cli {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// For a decimal that from_chars found out of range: whether it is too large
// (as opposed to too small), from the power of ten of its leading digit.
bool beyond_the_largest(std::string_view s) {
  std::size_t i = s[0] == '-' ? 1 : 0;
  long long lead = 0;  // power of ten of the first nonzero digit, once found
  bool found = false, point = false;
  long long place = -1;  // power of ten of the current digit after the point
  long long integer_digits = 0;
  for (; i < s.size() && (digit(s[i]) || s[i] == '.'); ++i) {
    if (s[i] == '.') {
      point = true;
      continue;
    }
    if (!point) {
      if (found || s[i] != '0') {
        found = true;
        ++integer_digits;
      }
    } else {
      if (!found && s[i] != '0') {
        found = true;
        lead = place;
      }
      --place;
    }
  }
  if (integer_digits > 0) lead = integer_digits - 1;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    const bool negative = s[i] == '-';
    if (s[i] == '-' || s[i] == '+') ++i;
    for (; i < s.size() && digit(s[i]); ++i) {
      if (exponent < 1000000000000LL) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return lead + exponent >= 0;
}

template <class T>
Number read(std::string_view field) {
  std::string_view s = trimmed(field);
  if (s.empty() || s == "NA") return {Number::Kind::missing};
  // One plus sign, as people write it; from_chars takes only a minus.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (end != s.data() + s.size() || ec == std::errc::invalid_argument) return {Number::Kind::invalid};
  if (ec == std::errc::result_out_of_range) {
    if (beyond_the_largest(s)) return {Number::Kind::too_large};
    return {Number::Kind::value, s[0] == '-' ? -0.0 : 0.0};
  }
  if (std::isnan(v)) return {Number::Kind::missing};
  return {Number::Kind::value, static_cast<double>(v)};
}

}  // namespace

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

Number read_float(std::string_view field) { return read<float>(field); }
Number read_double(std::string_view field) { return read<double>(field); }

std::string_view write_float(float v, char *buf) {
  if (std::isnan(v)) return "nan";
  const auto result = std::to_chars(buf, buf + 32, v);
  return {buf, static_cast<std::size_t>(result.ptr - buf)};
}

}  // namespace varnex_cli
