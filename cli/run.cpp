// The tool's run: reads CSV, smooths the chosen columns and writes every
// input column with the results appended. The input is read twice: the
// first reading checks every row and keeps only the chosen columns' values,
// so a bad field ends the run with a message naming its line and column,
// exit status 1 and no output; the second copies the rows through beside
// the results.
#include "run.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart.hpp"
#include "csv_reader.hpp"
#include "files.hpp"
#include "number.hpp"
#include "varnex.h"

namespace varnex_cli {
namespace {

struct Column {
  std::size_t index = 0;      // the field, from 0
  std::string name;           // the header's name, or x, x1, x2, ...
  std::vector<float> values;  // the results after smoothing (present values first with --na omit)
  std::vector<bool> missing;  // with --na omit: each row's
  std::size_t present = 0;
  std::vector<int> marks;     // split's
};

// A field as messages and labels show it: trimmed, and cut short at a
// character's boundary (never inside a UTF-8 sequence).
std::string shown(std::string_view field) {
  field = trimmed(field);
  if (field.size() <= 40) return std::string(field);
  std::size_t cut = 37;
  while (cut > 0 && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80) --cut;
  return std::string(field.substr(0, cut)) + "...";
}

// A field read by read (read_float or read_double) with the decimal mark
// mark: with ',' a field that holds a '.' is no number, and the comma is read
// as the point.
template <typename Read>
Number with_mark(std::string_view field, char mark, Read read) {
  if (mark == '.') return read(field);
  if (field.find('.') != std::string_view::npos) return {Number::Kind::invalid};
  std::string text(field);
  std::replace(text.begin(), text.end(), ',', '.');
  return read(text);
}

// A record of nothing but spaces (and tabs, where the tab is not the
// separator) is a blank line; one that holds a separator has fields.
bool blank(const Record &record, char separator) {
  for (const char c : record.raw) {
    if (c != ' ' && (c != '\t' || separator == '\t')) return false;
  }
  return true;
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
  bool next_record(CsvReader &reader, Record &record);  // blank records skipped
  Number value_of(std::string_view field) const;
  Number x_of(std::string_view field) const;
  char choose_decimal(CsvReader &reader, Fields &fields);
  void name_results();
  std::size_t resolve(const std::string &column) const;
  void first_reading();
  void smooth();
  void second_reading(Writer &out, Chart *chart);
  std::optional<Chart> make_chart();

  const Options &o_;
  InputFile input_;
  Record first_;  // the header, or the first row
  bool any_ = false, header_ = false;
  char separator_ = ',', decimal_ = '.';
  std::string newline_ = "\n";  // the input's line end, for the output
  std::deque<Record> pending_;  // records read ahead to choose the decimal mark
  std::vector<std::string> result_names_, mark_names_;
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

bool Run::next_record(CsvReader &reader, Record &record) {
  if (!pending_.empty()) {
    record = std::move(pending_.front());
    pending_.pop_front();
    return true;
  }
  while (next(reader, record)) {
    if (!blank(record, separator_)) return true;
  }
  return false;
}

Number Run::value_of(std::string_view field) const { return with_mark(field, decimal_, read_float); }
Number Run::x_of(std::string_view field) const { return with_mark(field, decimal_, read_double); }

// With ';' between fields, ',' as R's read.csv2 and write.csv2 take it,
// unless the first rows (up to kLookAhead) hold numbers with a '.' and none
// with a ','; with any other separator, '.'.
char Run::choose_decimal(CsvReader &reader, Fields &fields) {
  if (o_.decimal) return *o_.decimal;
  if (separator_ != ';') return '.';
  constexpr std::size_t kLookAhead = 100;
  bool point = false;
  auto look = [&](const Record &record) {  // true: a decimal comma seen
    fields.split(record, separator_);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string_view field = fields[i];
      const bool has_comma = field.find(',') != std::string_view::npos;
      const bool has_point = field.find('.') != std::string_view::npos;
      if (has_comma == has_point) continue;
      if (with_mark(field, has_comma ? ',' : '.', read_float).kind != Number::Kind::value) continue;
      if (has_comma) return true;
      point = true;
    }
    return false;
  };
  try {
    if (look(first_)) return ',';
    Record record;
    while (pending_.size() < kLookAhead && next(reader, record)) {  // not next_record: it takes from pending_
      if (blank(record, separator_)) continue;
      pending_.push_back(std::move(record));
      if (look(pending_.back())) return ',';
    }
  } catch (const FormatError &e) {
    throw Failure(at(e.line) + ": " + e.what());
  }
  return point ? '.' : ',';
}

// NAME_routine (and NAME_mark), each made unique against every name of the
// header and every other result: NAME_smooth_2 where NAME_smooth is taken.
void Run::name_results() {
  std::vector<std::string> taken = names_;
  auto unique = [&](const std::string &base) {
    std::string name = base;
    for (int k = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++k) {
      name = base + "_" + std::to_string(k);
    }
    taken.push_back(name);
    return name;
  };
  for (const Column &c : columns_) {
    result_names_.push_back(unique(c.name + "_" + o_.routine));
    mark_names_.push_back(o_.routine == "split" ? unique(c.name + "_mark") : std::string());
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
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == column) found.push_back(i + 1);
  }
  if (found.size() > 1) {
    std::string numbers;
    for (std::size_t k = 0; k < found.size(); ++k) {
      numbers += (k == 0 ? "" : k + 1 == found.size() ? " and " : ", ") + std::to_string(found[k]);
    }
    throw Failure(where + "'" + column + "' names columns " + numbers + "; give the column's number");
  }
  if (found.empty()) throw Failure(where + "no column named '" + column + "' in the header");
  return found[0] - 1;
}

void Run::first_reading() {
  CsvReader reader(input_);
  Fields fields;
  any_ = next(reader, first_);
  separator_ = o_.separator ? *o_.separator : any_ ? detect_separator(first_.raw) : ',';
  while (any_ && blank(first_, separator_)) any_ = next(reader, first_);
  if (!any_) throw Failure(input_.name() + ": the input is empty (no header and no rows)");
  decimal_ = choose_decimal(reader, fields);
  if (decimal_ == separator_) {
    throw UsageError("--decimal " + std::string(1, decimal_) + " needs a separator other than '" +
                     std::string(1, separator_) + "' (give --delimiter)");
  }
  auto split = [&](const Record &record) {
    try {
      fields.split(record, separator_);
    } catch (const FormatError &e) {
      throw Failure(at(e.line) + ": " + e.what());
    }
  };
  split(first_);
  const std::size_t width = fields.size();
  if (o_.header == Options::Header::automatic) {
    for (std::size_t i = 0; i < width; ++i) header_ = header_ || value_of(fields[i]).kind == Number::Kind::invalid;
  } else {
    header_ = o_.header == Options::Header::yes;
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
  name_results();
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
      const Number v = value_of(field);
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
                        (decimal_ == '.' && field.find(',') != std::string_view::npos
                             ? " (numbers take '.' as the decimal point; --decimal , reads decimal commas)"
                         : decimal_ == ',' && field.find('.') != std::string_view::npos
                             ? " (numbers take ',' as the decimal mark here)"
                             : ""));
        case Number::Kind::too_large:
          throw Failure(where() + shown(field) + " is outside the range of single precision");
      }
      if (o_.omit_missing) c.missing.push_back(v.kind == Number::Kind::missing);
    }
    if (x_ && x_numeric_) {
      const Number x = x_of(fields[*x_]);
      const bool numeric = x.kind == Number::Kind::value && std::isfinite(x.value);
      if (o_.x && numeric && rows_ > 0 && x.value < x_last_) {
        // An axis that goes back would look numeric and not be ordered.
        throw Failure(at(record.line) + ": " + column_text(*x_) + ": " + shown(fields[*x_]) +
                      " is less than the row before; --x needs a column that never decreases");
      }
      const bool increasing = rows_ == 0 || (o_.x ? x.value >= x_last_ : x.value > x_last_);
      if (!numeric || !increasing) {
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
  if (!header_) row(first_);
  Record record;
  while (next_record(reader, record)) {
    split(record);
    row(record);
  }
  newline_ = reader.line_end();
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
  // The header, where the input has one, with the results' names; a
  // headerless input gives a headerless output.
  if (header_) {
    std::string line;
    if (first_.raw.starts_with(kByteOrderMark)) line = kByteOrderMark;
    line += first_.raw;
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      line += separator_;
      append_field(line, result_names_[k], separator_);
      if (o_.routine == "split") {
        line += separator_;
        append_field(line, mark_names_[k], separator_);
      }
    }
    line += newline_;
    out.put(line);
  }

  input_.rewind();
  CsvReader reader(input_);
  Record record;
  Fields fields;
  if (header_) next_record(reader, record);
  std::vector<std::size_t> taken(columns_.size(), 0);  // present values written so far
  char buf[32];
  std::size_t r = 0;
  for (; next_record(reader, record); ++r) {
    if (r == rows_) throw Failure(input_.name() + " changed while it was read");
    out.put(record.raw);
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      const Column &c = columns_[k];
      out.put(separator_);
      const bool missing = o_.omit_missing && c.missing[r];
      const std::size_t j = taken[k];
      if (!missing) {
        const std::string_view text = write_float(c.values[j], buf);
        if (decimal_ == ',') std::replace(buf, buf + text.size(), '.', ',');  // text points into buf
        out.put(text);
      }
      if (o_.routine == "split") {
        out.put(separator_);
        if (!missing && j + 1 < c.present) out.put(c.marks[j] != 0 ? '1' : '0');
      }
      if (!missing) ++taken[k];
    }
    out.put(newline_);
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

}  // namespace

int run_tool(const Options &o) { return Run(o)(); }

}  // namespace varnex_cli
