// The SVG chart of the input and the results. However long the series, it
// holds a bounded number of points: beyond one row per pixel column, each
// column keeps the range of the input and the first, lowest, highest and
// last results (in their order), so that spikes stay visible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace varnex_cli {

struct XAxis {
  enum class Kind {
    rows,     // the row number
    numeric,  // a column's numbers, increasing from first to last
    labels    // a column's text at rows spaced evenly
  };
  Kind kind = Kind::rows;
  std::string name = "row";
  double first = 0, last = 0;
};

class Chart {
 public:
  static constexpr std::size_t kColumns = 670;  // the plot's width in pixels

  // x_offsets: for a numeric axis, each row's x minus x.first.
  Chart(std::size_t rows, XAxis x, std::vector<std::string> series, std::vector<std::string> result_labels,
        const std::vector<float> &x_offsets);
  // A series' input, a value a row (NaN where there is none).
  void add_inputs(std::size_t series, const float *values);
  // Its results, a value for each row that missing (empty: none) does not mark.
  void add_results(std::size_t series, const float *results, const std::vector<bool> &missing);
  // For a labels axis: whether the row's x text is shown, and the text.
  bool wants_label(std::size_t row) const { return labels_.count(row) != 0; }
  void label(std::size_t row, std::string_view text) { labels_[row] = text; }
  std::string svg(const std::string &title) const;

 private:
  struct Bin {
    float in_lo = 0, in_hi = 0;
    bool any_input = false;
    float first = 0, last = 0, lo = 0, hi = 0;
    std::size_t lo_row = 0, hi_row = 0;
    bool any_result = false;
    bool gap_before = false;  // missing rows between this bin's first result and the one before
  };
  std::size_t bin(std::size_t row) const { return exact_ ? row : bin_of_row_[row]; }
  void cover(float v);

  std::size_t rows_;
  XAxis x_;
  std::vector<std::string> series_, result_labels_;
  bool exact_;                              // one bin per row
  std::vector<std::uint16_t> bin_of_row_;   // otherwise each row's pixel column
  std::vector<double> at_;                  // each bin's place along the axis, in [0, 1]
  std::vector<std::vector<Bin>> bins_;      // per series
  double y_lo_ = 0, y_hi_ = 0;
  bool any_y_ = false;
  std::map<std::size_t, std::string> labels_;
};

}  // namespace varnex_cli
