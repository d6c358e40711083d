/*
 * Draws input series and their results as one SVG text. The constructor fixes each row's
 * horizontal position and, beyond kColumns rows, assigns rows to kColumns bins, so the drawing's
 * size depends on the columns and not on the row count. add_inputs and add_results then fold
 * values into those bins and widen one value range shared by all series. svg changes no state and
 * scales by the range gathered so far, so the values have to be added before it is called.
 */
#include "chart.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace varnex_cli {
namespace {

constexpr double kWidth = 760, kHeight = 420, kLeft = 70, kTop = 30, kBottom = 50;
constexpr double kPlotWidth = static_cast<double>(Chart::kColumns), kPlotHeight = kHeight - kTop - kBottom;
constexpr const char *kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};

// A step of 1, 2 or 5 times a power of ten giving about five ticks.
double nice_step(double span) {
  // span must be above zero, or the logarithm has no finite result. A span of 12 gives raw 2.4,
  // scale 1 and m 2.4, hence a step of 2.
  const double raw = span / 5, scale = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / scale;
  return scale * (m < 1.5 ? 1 : m < 3 ? 2 : m < 7 ? 5 : 10);
}

// A tick's value with the digits its step needs: fixed notation where that
// stays short, else the exponent form.
std::string tick_text(double v, double step) {
  // Anything nearer to zero than half a step prints as plain 0, which also drops the sign of a
  // negative zero.
  if (std::fabs(v) < step / 2) v = 0;
  char buf[64];
  const int step_power = static_cast<int>(std::floor(std::log10(step)));
  // A step of 0.05 has power -2 and prints two decimals; a step of 20 has power 1 and prints none.
  // The two limits also keep the fixed text well inside buf.
  if (std::max(std::fabs(v), step) < 1e15 && step_power >= -6) {
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, -step_power), v);
  } else {
    // Enough significant digits to reach the step's own digit: 1.25e20 with step 5e18 has powers
    // 20 and 18, so 3 digits, printed as 1.25e+20. Beyond 17 digits a double has nothing more to
    // tell.
    const int digits = std::clamp(
        static_cast<int>(std::floor(std::log10(std::max(std::fabs(v), step)))) - step_power + 1, 1, 17);
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
  }
  return buf;
}

// Multiples of step from k_first·step up to last, at most 41 of them, each
// above the one before (at magnitudes where adding one to k changes
// nothing, that ends the list).
std::vector<double> ticks(double k_first, double last, double step) {
  std::vector<double> t;
  for (int i = 0; i <= 40; ++i) {
    // Multiplying afresh each time keeps rounding errors from adding up. svg computes the top of
    // its value axis as the same kind of product, so the last tick is not lost to a rounding
    // difference.
    const double v = (k_first + i) * step;
    if (v > last || (!t.empty() && !(v > t.back()))) break;
    t.push_back(v);
  }
  return t;
}

// The length of the well-formed UTF-8 sequence at s[i] (1 to 4), or 0
// where the bytes there are not one (a stray continuation byte, an overlong
// or surrogate form, a sequence cut short, a code point beyond U+10FFFF).
std::size_t utf8_length(std::string_view s, std::size_t i) {
  // Positions past the end read as 0, which fails every continuation test, so a sequence cut short
  // is rejected without reading outside s.
  const auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  const unsigned c = b(0);
  const auto tail = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return tail(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // Only the second byte's range depends on the lead byte: after E0 a lower one would be
    // overlong, after ED a higher one would encode a surrogate. ED A0 80, for instance, would be
    // U+D800 and gives 0.
    const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return b(1) >= lo && b(1) <= hi && tail(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return b(1) >= lo && b(1) <= hi && tail(2) && tail(3) ? 4 : 0;
  }
  return 0;
}

// Text for the SVG: the XML specials escaped, and each byte that is not
// part of well-formed UTF-8, or a control character XML does not allow,
// shown as U+FFFD, so that the chart is well-formed whatever the input held.
std::string escaped(std::string_view s) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string e;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    const std::size_t n = utf8_length(s, i);
    // Only one byte is skipped after a failure, so a special character behind a broken sequence is
    // still escaped: E2 82 followed by < gives two replacements and then &lt;. Tab is the only
    // byte below 0x20 that is kept.
    if (n == 0 || (static_cast<unsigned char>(c) < 0x20 && c != '\t')) {
      e += kReplacement;
      ++i;
      continue;
    }
    if (c == '<') {
      e += "&lt;";
    } else if (c == '>') {
      e += "&gt;";
    } else if (c == '&') {
      e += "&amp;";
    } else if (c == '"') {
      e += "&quot;";
    } else {
      e.append(s, i, n);
    }
    i += n;
  }
  return e;
}

// Tenths of a pixel. svg compares these texts to drop repeated points, so the precision also
// decides which points count as equal.
std::string coordinate(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

// bins_ takes its size from the member series_, because the parameter has been moved from by then;
// series_ must therefore be declared before bins_ in the class.
Chart::Chart(std::size_t rows, XAxis x, std::vector<std::string> series, std::vector<std::string> result_labels,
             const std::vector<float> &x_offsets)
    : rows_(rows),
      x_(std::move(x)),
      series_(std::move(series)),
      result_labels_(std::move(result_labels)),
      exact_(rows <= kColumns),
      at_(std::min(rows, kColumns), -1),
      bins_(series_.size(), std::vector<Bin>(std::min(rows, kColumns))) {
  // A numeric axis needs a positive span and one offset per row; otherwise the chart falls back to
  // row numbers. The negated comparison also catches a NaN at either end.
  if (x_.kind == XAxis::Kind::numeric && (!(x_.last > x_.first) || x_offsets.size() != rows)) {
    x_.kind = XAxis::Kind::rows;
    x_.name = "row";
  }
  if (x_.kind == XAxis::Kind::labels && rows_ > 0) {
    // Creates the entries whose texts svg prints, at up to six evenly spread rows. With 11 rows
    // these are 0, 2, 4, 6, 8 and 10; with 3 rows the indices repeat and just 0, 1 and 2 remain.
    for (std::size_t k = 0; k <= 5; ++k) labels_[k * (rows_ - 1) / 5];
  }
  if (!exact_) bin_of_row_.resize(rows);
  const double span = x_.last - x_.first;
  for (std::size_t row = 0; row < rows; ++row) {
    // A single row sits in the middle, which also avoids dividing by zero.
    double at = rows_ > 1 ? static_cast<double>(row) / static_cast<double>(rows_ - 1) : 0.5;
    // Offsets are distances from x_.first, not x values; the clamp holds rounding at the ends
    // inside the plot.
    if (x_.kind == XAxis::Kind::numeric) at = std::clamp(static_cast<double>(x_offsets[row]) / span, 0.0, 1.0);
    if (exact_) {
      at_[row] = at;
    } else {
      // A position of exactly 1 would give index kColumns, so it joins the last bin. Bin numbers
      // are stored in 16 bits, which limits how large kColumns may become.
      const auto b = std::min(kColumns - 1, static_cast<std::size_t>(at * static_cast<double>(kColumns)));
      bin_of_row_[row] = static_cast<std::uint16_t>(b);
    }
  }
  if (!exact_) {
    // A shared column is drawn at its centre, not at its left edge.
    for (std::size_t b = 0; b < kColumns; ++b) at_[b] = (static_cast<double>(b) + 0.5) / static_cast<double>(kColumns);
  }
}

// The first value sets both ends, so the initial contents of y_lo_ and y_hi_ do not matter.
// Callers pass finite values only; an infinity here would ruin the scale.
void Chart::cover(float v) {
  y_lo_ = any_y_ ? std::min(y_lo_, static_cast<double>(v)) : v;
  y_hi_ = any_y_ ? std::max(y_hi_, static_cast<double>(v)) : v;
  any_y_ = true;
}

// values must hold one entry per row, and series must be a valid index; neither is checked.
void Chart::add_inputs(std::size_t series, const float *values) {
  for (std::size_t row = 0; row < rows_; ++row) {
    const float v = values[row];
    if (!std::isfinite(v)) continue;
    Bin &b = bins_[series][bin(row)];
    b.in_lo = b.any_input ? std::min(b.in_lo, v) : v;
    b.in_hi = b.any_input ? std::max(b.in_hi, v) : v;
    b.any_input = true;
    cover(v);
  }
}

void Chart::add_results(std::size_t series, const float *results, const std::vector<bool> &missing) {
  std::size_t j = 0;
  bool gap = false;  // a missing row since the last result drawn
  for (std::size_t row = 0; row < rows_; ++row) {
    if (!missing.empty() && missing[row]) {
      gap = true;
      continue;
    }
    // results holds entries only for rows that are not missing, so j runs behind row: with the
    // middle one of three rows missing, row 2 reads results[1]. The index has to advance before
    // the finite test, or later results would shift.
    const float v = results[j++];
    if (!std::isfinite(v)) continue;
    Bin &b = bins_[series][bin(row)];
    // The gap is recorded only with a bin's first result, so missing rows between two results of
    // the same column do not break the line. A non-finite result is skipped without counting as a
    // gap.
    if (!b.any_result) b.first = b.lo = b.hi = v, b.lo_row = b.hi_row = row, b.gap_before = gap;
    gap = false;
    if (v < b.lo) b.lo = v, b.lo_row = row;
    if (v > b.hi) b.hi = v, b.hi_row = row;
    b.last = v;
    b.any_result = true;
    cover(v);
  }
}

std::string Chart::svg(const std::string &title) const {
  // The value range: a constant series gets a band around it, whatever its size.
  double lo = any_y_ ? y_lo_ : 0, hi = any_y_ ? y_hi_ : 1;
  // nice_step and py both need a range above zero. A constant 200 is widened to 199.8 to 200.2, a
  // constant 0 to -1 to 1.
  if (!(hi > lo)) {
    const double pad = lo != 0 ? std::fabs(lo) * 1e-3 : 1;
    lo -= pad;
    hi += pad;
  }
  const double step = nice_step(hi - lo);
  // Rounding outwards to whole steps puts a tick at both ends and keeps every value inside the
  // plot. Values from 3 to 97 give step 20 and an axis from 0 to 100.
  const double k_lo = std::floor(lo / step), k_hi = std::ceil(hi / step);
  lo = k_lo * step;
  hi = k_hi * step;
  auto px = [&](double at) { return kLeft + kPlotWidth * at; };
  auto py = [&](double v) { return kTop + kPlotHeight * (hi - v) / (hi - lo); };

  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coordinate(kWidth) + "\" height=\"" +
         coordinate(kHeight) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out += "<text x=\"" + coordinate(kLeft + kPlotWidth / 2) + "\" y=\"18\" text-anchor=\"middle\" font-size=\"14\">" +
         escaped(title) + "</text>\n";
  const std::string bottom = coordinate(kTop + kPlotHeight);
  out += "<line x1=\"" + coordinate(kLeft) + "\" y1=\"" + bottom + "\" x2=\"" + coordinate(kLeft + kPlotWidth) +
         "\" y2=\"" + bottom + "\" stroke=\"black\"/>\n";
  out += "<line x1=\"" + coordinate(kLeft) + "\" y1=\"" + coordinate(kTop) + "\" x2=\"" + coordinate(kLeft) +
         "\" y2=\"" + bottom + "\" stroke=\"black\"/>\n";
  for (const double v : ticks(k_lo, hi, step)) {
    const std::string y = coordinate(py(v));
    out += "<line x1=\"" + coordinate(kLeft) + "\" y1=\"" + y + "\" x2=\"" + coordinate(kLeft + kPlotWidth) +
           "\" y2=\"" + y + "\" stroke=\"#ddd\"/><text x=\"" + coordinate(kLeft - 6) + "\" y=\"" +
           coordinate(py(v) + 4) + "\" text-anchor=\"end\">" + tick_text(v, step) + "</text>\n";
  }
  auto x_tick = [&](double at, const std::string &text) {
    out += "<text x=\"" + coordinate(px(at)) + "\" y=\"" + coordinate(kTop + kPlotHeight + 18) +
           "\" text-anchor=\"middle\">" + escaped(text) + "</text>\n";
  };
  if (x_.kind == XAxis::Kind::labels) {
    for (const auto &[row, text] : labels_) {
      x_tick(rows_ > 1 ? static_cast<double>(row) / static_cast<double>(rows_ - 1) : 0.5, text);
    }
  } else if (rows_ > 0) {
    // Rows are numbered from 1 here, so (v - first) / (last - first) agrees with the constructor's
    // zero-based position.
    const double first = x_.kind == XAxis::Kind::numeric ? x_.first : 1;
    const double last = x_.kind == XAxis::Kind::numeric ? x_.last : static_cast<double>(rows_);
    const double xs = last > first ? nice_step(last - first) : 1;
    // Unlike the value axis, this range is not widened: ticks begin at the first multiple inside
    // it. For 100 rows the step is 20 and the ticks are 20, 40, 60, 80 and 100.
    const std::vector<double> at = last > first ? ticks(std::ceil(first / xs), last, xs) : std::vector<double>{};
    if (at.size() >= 2) {
      for (const double v : at) x_tick((v - first) / (last - first), tick_text(v, xs));
    } else if (last > first) {  // too close together for round values: the two ends
      x_tick(0, tick_text(first, xs));
      x_tick(1, tick_text(last, xs));
    } else {
      x_tick(0.5, tick_text(first, 1));
    }
  }
  out += "<text x=\"" + coordinate(kLeft + kPlotWidth / 2) + "\" y=\"" + coordinate(kHeight - 10) +
         "\" text-anchor=\"middle\">" + escaped(x_.name) + "</text>\n";
  if (series_.size() == 1) {
    out += "<text transform=\"translate(14," + coordinate(kTop + kPlotHeight / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">" + escaped(series_[0]) + "</text>\n";
  }

  // The legend goes in the plot's corner that covers the fewest points.
  constexpr double kLegendWidth = 190;
  const double legend_height = 36 * static_cast<double>(series_.size()) + 4;
  const double corners[4][2] = {{kLeft + kPlotWidth - kLegendWidth, kTop},
                                {kLeft + 10, kTop},
                                {kLeft + kPlotWidth - kLegendWidth, kTop + kPlotHeight - legend_height},
                                {kLeft + 10, kTop + kPlotHeight - legend_height}};
  std::size_t covered[4] = {0, 0, 0, 0};
  auto count = [&](double x, double y) {
    for (int k = 0; k < 4; ++k) {
      // Each comparison adds 0 or 1. The points are tallied before anything is drawn, since the
      // legend is written along with each series.
      covered[k] += x >= corners[k][0] && x <= corners[k][0] + kLegendWidth && y >= corners[k][1] &&
                    y <= corners[k][1] + legend_height;
    }
  };
  for (std::size_t s = 0; s < series_.size(); ++s) {
    for (std::size_t b = 0; b < bins_[s].size(); ++b) {
      const Bin &bin = bins_[s][b];
      if (bin.any_input) count(px(at_[b]), py(bin.in_lo)), count(px(at_[b]), py(bin.in_hi));
      if (bin.any_result) {
        for (const float v : {bin.first, bin.lo, bin.hi, bin.last}) count(px(at_[b]), py(v));
      }
    }
  }
  // Ties go to the earliest entry, so the upper right corner is preferred.
  const int corner = static_cast<int>(std::min_element(covered, covered + 4) - covered);
  const double legend_x = corners[corner][0], legend_y = corners[corner][1];

  for (std::size_t s = 0; s < series_.size(); ++s) {
    // Colours repeat from the seventh series on. A lone series has grey input to set it apart from
    // its result; with several, input and result share the series colour.
    const std::string colour = kColours[s % std::size(kColours)];
    const std::string input_colour = series_.size() == 1 ? "#888" : colour;
    // The input: a dot per row, or the range of each pixel column.
    if (exact_) {
      for (std::size_t b = 0; b < bins_[s].size(); ++b) {
        const Bin &bin = bins_[s][b];
        if (!bin.any_input) continue;
        out += "<circle cx=\"" + coordinate(px(at_[b])) + "\" cy=\"" + coordinate(py(bin.in_lo)) +
               "\" r=\"2.5\" fill=\"" + input_colour + "\" fill-opacity=\"0.6\"/>\n";
      }
    } else {
      out += "<path stroke=\"" + input_colour + "\" stroke-opacity=\"0.6\" d=\"";
      for (std::size_t b = 0; b < bins_[s].size(); ++b) {
        const Bin &bin = bins_[s][b];
        if (!bin.any_input) continue;
        // y grows downwards, so low is the larger number. The minimum length of one pixel keeps a
        // column with a single value visible, as a line of no length would not show.
        const double top = py(bin.in_hi), low = std::max(py(bin.in_lo), top + 1);
        out += "M" + coordinate(px(at_[b])) + " " + coordinate(top) + "V" + coordinate(low);
      }
      out += "\"/>\n";
    }
    // The result as a line through each column's first, extremes and last,
    // broken where rows were missing (a line across them would read as data).
    out += "<path fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\" d=\"";
    std::string previous;
    bool start = true;
    auto point = [&](double at, float v) {
      std::string p = coordinate(px(at)) + "," + coordinate(py(v));
      // Points equal after rounding are written once, so a bin holding one result adds one point
      // instead of four. A new stretch is written regardless, because it needs its M.
      if (p != previous || start) out += (start ? "M" : "L") + p + " ";
      start = false;
      previous = std::move(p);
    };
    for (std::size_t b = 0; b < bins_[s].size(); ++b) {
      const Bin &bin = bins_[s][b];
      if (!bin.any_result) continue;
      start = start || bin.gap_before;
      point(at_[b], bin.first);
      // The extremes are visited in row order, so the line rises or falls within the column as the
      // data did.
      if (bin.lo_row <= bin.hi_row) {
        point(at_[b], bin.lo), point(at_[b], bin.hi);
      } else {
        point(at_[b], bin.hi), point(at_[b], bin.lo);
      }
      point(at_[b], bin.last);
    }
    out += "\"/>\n";
    // The legend.
    const double y = legend_y + 10 + 36 * static_cast<double>(s), x = legend_x;
    out += "<circle cx=\"" + coordinate(x + 6) + "\" cy=\"" + coordinate(y) + "\" r=\"2.5\" fill=\"" + input_colour +
           "\"/><text x=\"" + coordinate(x + 16) + "\" y=\"" + coordinate(y + 4) + "\">" +
           escaped(series_.size() == 1 ? std::string("input") : series_[s]) + "</text>\n";
    out += "<line x1=\"" + coordinate(x) + "\" y1=\"" + coordinate(y + 18) + "\" x2=\"" + coordinate(x + 12) +
           "\" y2=\"" + coordinate(y + 18) + "\" stroke=\"" + colour + "\" stroke-width=\"2\"/><text x=\"" +
           coordinate(x + 16) + "\" y=\"" + coordinate(y + 22) + "\">" + escaped(result_labels_[s]) + "</text>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace varnex_cli
