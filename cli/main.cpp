// varnex: the library's smoothers from the shell. Reads CSV, smooths the
// chosen columns and writes every input column with the results appended.
// The input is read twice: the first reading checks every row and keeps
// only the chosen columns' values, so a bad field ends the run with a
// message naming its line and column, exit status 1 and no output; the
// second copies the rows through beside the results.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "chart.hpp"
#include "command_line.hpp"
#include "csv_reader.hpp"
#include "files.hpp"
#include "number.hpp"
#include "varnex.h"

namespace varnex_cli {
namespace {

// Standard output's reader has gone: the run ends as SIGPIPE would end it,
// once the temporary files are gone.
struct BrokenPipe {};

struct Column {
  std::size_t index = 0;      // the field, from 0
  std::string name;           // the header's name, or x, x1, x2, ...
  std::vector<float> values;  // the results after smoothing (present values first with --na omit)
  std::vector<bool> missing;  // with --na omit: each row's
  std::size_t present = 0;
  std::vector<int> marks;     // split's
};

// A field as messages and labels show it: trimmed, and cut short.
std::string shown(std::string_view field) {
  field = trimmed(field);
  if (field.size() > 40) return std::string(field.substr(0, 37)) + "...";
  return std::string(field);
}

bool whole_number(const std::string &s) { return s.find_first_not_of("0123456789") == std::string::npos; }

class Run {
 public:
  explicit Run(const Options &o) : o_(o), input_(o.input) {}
  int operator()();

 private:
  std::string at(long line) const { return input_.name() + ", line " + std::to_string(line); }
  std::string column_text(std::size_t index) const {
    return header_ ? "column '" + names_[index] + "'" : "column " + std::to_string(index + 1);
  }
  bool next(CsvReader &reader, Record &record);
  std::size_t resolve(const std::string &column) const;
  void first_reading();
  void smooth();
  void second_reading(Writer &out, Chart *chart);
  std::optional<Chart> make_chart();

  const Options &o_;
  InputFile input_;
  Record first_;  // the header, or the first row
  bool any_ = false, header_ = false;
  char separator_ = ',';
  std::vector<std::string> names_;
  std::vector<Column> columns_;
  std::size_t rows_ = 0;
  // The chart's x axis: a column, whether it is numeric and increasing, its range.
  std::optional<std::size_t> x_;
  bool x_numeric_ = true;
  double x_first_ = 0, x_last_ = 0;
  std::vector<float> x_offsets_;  // each row's x minus the first, while numeric
};

bool Run::next(CsvReader &reader, Record &record) {
  try {
    return reader.next(record);
  } catch (const FormatError &e) {
    throw Failure(at(e.line) + ": " + e.what());
  } catch (const ReadError &e) {
    throw Failure(std::string(e.what()) + ": " + system_reason(e.error));
  }
}

std::size_t Run::resolve(const std::string &column) const {
  const std::string where = any_ ? at(first_.line) + ": " : input_.name() + ": ";
  if (whole_number(column)) {
    const unsigned long long k = std::strtoull(column.c_str(), nullptr, 10);
    if (k < 1 || k > names_.size()) {
      throw Failure(where + "there is no column " + column + " (the " + (header_ ? "header" : "first row") +
                    " has " + std::to_string(names_.size()) + ")");
    }
    return static_cast<std::size_t>(k - 1);
  }
  if (!header_) throw Failure(where + "no column named '" + column + "': the input has no header");
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == column) return i;
  }
  throw Failure(where + "no column named '" + column + "' in the header");
}

void Run::first_reading() {
  CsvReader reader(input_);
  Fields fields;
  any_ = next(reader, first_);
  separator_ = o_.separator ? *o_.separator : any_ ? detect_separator(first_.raw) : ',';
  auto split = [&](const Record &record) {
    try {
      fields.split(record, separator_);
    } catch (const FormatError &e) {
      throw Failure(at(e.line) + ": " + e.what());
    }
  };
  std::size_t width = 1;
  if (any_) {
    split(first_);
    width = fields.size();
    for (std::size_t i = 0; i < width; ++i) header_ = header_ || read_float(fields[i]).kind == Number::Kind::invalid;
  }
  for (std::size_t i = 0; i < width; ++i) {
    names_.push_back(header_ ? std::string(trimmed(fields[i])) : width == 1 ? "x" : "x" + std::to_string(i + 1));
  }
  std::vector<std::string> wanted = o_.columns;
  if (wanted.empty()) wanted.push_back(std::to_string(width));
  for (const std::string &column : wanted) {
    const std::size_t index = resolve(column);
    for (const Column &c : columns_) {
      if (c.index == index) throw UsageError(column_text(index) + " is given twice");
    }
    columns_.push_back({index, names_[index], {}, {}, 0, {}});
  }
  if (o_.x) {
    x_ = resolve(*o_.x);
  } else if (o_.svg && width >= 2) {
    bool chosen = false;
    for (const Column &c : columns_) chosen = chosen || c.index == 0;
    if (!chosen) x_ = 0;
  }

  auto row = [&](const Record &record) {
    if (fields.size() != width) {
      throw Failure(at(record.line) + ": " + std::to_string(fields.size()) + " fields where the " +
                    (header_ ? "header" : "first row") + " has " + std::to_string(width) +
                    (separator_ == ',' && fields.size() > width
                         ? " (a decimal comma? numbers take '.', and a field that holds a comma is quoted)"
                         : ""));
    }
    if (rows_ == static_cast<std::size_t>(INT_MAX)) {
      throw Failure(at(record.line) + ": more rows than the library's INTEGER can count");
    }
    for (Column &c : columns_) {
      const std::string_view field = fields[c.index];
      const Number v = read_float(field);
      auto where = [&] { return at(record.line) + ": " + column_text(c.index) + ": "; };
      switch (v.kind) {
        case Number::Kind::value:
          c.values.push_back(static_cast<float>(v.value));
          ++c.present;
          break;
        case Number::Kind::missing:
          if (!o_.omit_missing) {
            throw Failure(where() + (shown(field).empty() ? std::string("empty field")
                                                        : "'" + shown(field) + "' is not a number") +
                          " (missing values must be filled or removed first, or left out with --na omit)");
          }
          c.values.push_back(std::numeric_limits<float>::quiet_NaN());
          break;
        case Number::Kind::invalid:
          throw Failure(where() + "'" + shown(field) + "' is not a number" +
                        (field.find(',') != std::string_view::npos ? " (numbers take '.' as the decimal point)" : ""));
        case Number::Kind::too_large:
          throw Failure(where() + shown(field) + " is outside the range of single precision");
      }
      if (o_.omit_missing) c.missing.push_back(v.kind == Number::Kind::missing);
    }
    if (x_ && x_numeric_) {
      const Number x = read_double(fields[*x_]);
      const bool increasing = rows_ == 0 || (o_.x ? x.value >= x_last_ : x.value > x_last_);
      if (x.kind != Number::Kind::value || !std::isfinite(x.value) || !increasing) {
        x_numeric_ = false;
        std::vector<float>().swap(x_offsets_);
      } else {
        if (rows_ == 0) x_first_ = x.value;
        x_last_ = x.value;
        x_offsets_.push_back(static_cast<float>(x.value - x_first_));
      }
    }
    ++rows_;
  };
  if (any_ && !header_) row(first_);
  Record record;
  while (next(reader, record)) {
    split(record);
    row(record);
  }
  for (Column &c : columns_) c.values.shrink_to_fit();
  if (x_ && !o_.x && !x_numeric_) x_.reset();  // the default x axis only when numeric and increasing
}

void Run::smooth() {
  std::size_t most = 0;
  for (const Column &c : columns_) most = std::max(most, c.present);
  std::vector<float> w(most + 1), d(most + 1);
  std::vector<int> iflag(most + 1);
  for (Column &c : columns_) {
    if (o_.omit_missing) {
      std::size_t j = 0;
      for (std::size_t i = 0; i < rows_; ++i) {
        if (!c.missing[i]) c.values[j++] = c.values[i];
      }
    }
    const int n = static_cast<int>(c.present);
    if (n == 0) continue;
    float *x = c.values.data();
    if (o_.routine == "smooth") {
      smooth_(&n, x, &o_.niter, w.data(), iflag.data(), d.data());
    } else if (o_.routine == "med3r") {
      med3r_(&n, x, &o_.maxit, w.data());
    } else if (o_.routine == "hann") {
      hann_(&n, x, w.data());
    } else {
      split_(&n, x, w.data(), iflag.data(), d.data());
      c.marks.assign(iflag.begin(), iflag.begin() + n - 1);
    }
  }
}

// The chart gets the inputs before they are smoothed in place, and the rows'
// places on the x axis, so that the second reading has nothing to add.
std::optional<Chart> Run::make_chart() {
  if (!o_.svg) return std::nullopt;
  XAxis axis;
  if (x_) {
    axis.name = shown(names_[*x_]);
    axis.kind = x_numeric_ && rows_ > 1 && x_last_ > x_first_ ? XAxis::Kind::numeric : XAxis::Kind::labels;
    axis.first = x_first_;
    axis.last = x_last_;
  }
  std::vector<std::string> series, labels;
  for (const Column &c : columns_) {
    series.push_back(c.name);
    labels.push_back(columns_.size() > 1 ? c.name + "_" + o_.routine
                     : o_.routine == "smooth"  ? "smooth, NITER = " + std::to_string(o_.niter)
                     : o_.routine == "med3r"   ? "med3r, MAXIT = " + std::to_string(o_.maxit)
                                               : o_.routine);
  }
  Chart chart(rows_, axis, series, labels, x_offsets_);
  std::vector<float>().swap(x_offsets_);
  for (std::size_t k = 0; k < columns_.size(); ++k) chart.add_inputs(k, columns_[k].values.data());
  return chart;
}

void Run::second_reading(Writer &out, Chart *chart) {
  std::string line;
  // The header: the input's own, or names for a headerless input.
  if (header_) {
    if (first_.raw.starts_with(kByteOrderMark)) line = kByteOrderMark;
    line += first_.raw;
  } else {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (i > 0) line += separator_;
      append_field(line, names_[i], separator_);
    }
  }
  for (const Column &c : columns_) {
    line += separator_;
    append_field(line, c.name + "_" + o_.routine, separator_);
    if (o_.routine == "split") {
      line += separator_;
      append_field(line, c.name + "_mark", separator_);
    }
  }
  line += '\n';
  out.put(line);

  input_.rewind();
  CsvReader reader(input_);
  Record record;
  Fields fields;
  if (header_) next(reader, record);
  std::vector<std::size_t> taken(columns_.size(), 0);  // present values written so far
  char buf[32];
  std::size_t r = 0;
  for (; next(reader, record); ++r) {
    if (r == rows_) throw Failure(input_.name() + " changed while it was read");
    out.put(record.raw);
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      const Column &c = columns_[k];
      out.put(separator_);
      const bool missing = o_.omit_missing && c.missing[r];
      const std::size_t j = taken[k];
      if (!missing) out.put(write_float(c.values[j], buf));
      if (o_.routine == "split") {
        out.put(separator_);
        if (!missing && j + 1 < c.present) out.put(c.marks[j] != 0 ? '1' : '0');
      }
      if (!missing) ++taken[k];
    }
    out.put('\n');
    if (out.error() != 0) return;
    if (chart != nullptr && x_ && chart->wants_label(r)) {
      try {
        fields.split(record, separator_);
      } catch (const FormatError &e) {
        throw Failure(at(e.line) + ": " + e.what());
      }
      chart->label(r, shown(fields[*x_]));
    }
  }
  if (r != rows_) throw Failure(input_.name() + " changed while it was read");
  input_.check_unchanged();
}

int Run::operator()() {
  // Outputs are checked before anything is read, and replaced only at the end.
  std::unique_ptr<OutputFile> output, svg;
  if (o_.output) output = std::make_unique<OutputFile>(*o_.output);
  if (o_.svg) svg = std::make_unique<OutputFile>(*o_.svg);
  if (output && svg && output->same_target(*svg)) throw UsageError("--output and --svg name the same file");
  first_reading();
  std::optional<Chart> chart = make_chart();
  smooth();
  if (chart) {
    for (std::size_t k = 0; k < columns_.size(); ++k) chart->add_results(k, columns_[k].values.data(), columns_[k].missing);
  }
  Writer out(output ? output->fd() : STDOUT_FILENO);
  second_reading(out, chart ? &*chart : nullptr);
  if (!out.flush()) {
    if (output) output->failed(out.error());
    if (out.error() == EPIPE) throw BrokenPipe{};
    throw Failure("cannot write standard output: " + system_reason(out.error()));
  }
  if (svg) {
    const std::string title =
        [&] {
          std::string t;
          for (const Column &c : columns_) t += (t.empty() ? "" : ", ") + c.name;
          return t;
        }() +
        (o_.input == "-" ? "" : " (" + o_.input.substr(o_.input.find_last_of('/') + 1) + ")");
    Writer chart_out(svg->fd());
    chart_out.put(chart->svg(title));
    if (!chart_out.flush()) svg->failed(chart_out.error());
  }
  // Both written and closed before either is put in place.
  if (output) output->finish();
  if (svg) svg->finish();
  if (output) output->commit();
  if (svg) svg->commit();
  return 0;
}

int print(const std::string &text) {
  Writer out(STDOUT_FILENO);
  out.put(text);
  if (out.flush()) return 0;
  if (out.error() == EPIPE) throw BrokenPipe{};
  std::fprintf(stderr, "varnex: cannot write standard output: %s\n", system_reason(out.error()).c_str());
  return 1;
}

}  // namespace
}  // namespace varnex_cli

int main(int argc, char **argv) {
  using namespace varnex_cli;
  std::signal(SIGPIPE, SIG_IGN);
  remove_temporaries_on_signals();
  try {
    const Options o = parse_command_line(argc, argv);
    if (o.help) return print(std::string(kUsage) + "\n" + kHelp);
    if (o.version) return print("varnex " VARNEX_VERSION "\n");
    return Run(o)();
  } catch (const UsageError &e) {
    std::fprintf(stderr, "varnex: %s\n%sTry 'varnex --help'.\n", e.what(), kUsage);
    return 2;
  } catch (const Failure &e) {
    std::fprintf(stderr, "varnex: %s\n", e.what());
    return 1;
  } catch (const BrokenPipe &) {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    return 1;
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "varnex: out of memory\n");
    return 1;
  }
}
