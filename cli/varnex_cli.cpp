// varnex: the library's smoothers from the shell. Reads a series (numbers one
// per line, or one column of a CSV file with or without a header), smooths
// it and writes CSV to standard output: the input column and the result.
// Every row is read and checked before anything is written, so a bad field
// ends the run with a message naming its line and column, a nonzero status
// and no output.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "varnex.h"

namespace {

constexpr const char *kUsage =
    "usage: varnex smooth|med3r|hann|split [--niter N | --maxit N] [--column NAME|NUMBER]\n"
    "                                      [--svg FILE] [FILE|-]\n";

// The defaults and exit statuses quoted here are plain text: a change to Options or to the error
// functions has to be repeated in them.
constexpr const char *kHelp =
    "Smooths a series with the varnex library and writes CSV to standard output.\n"
    "\n"
    "Routines:\n"
    "  smooth   the compound smoother (smooth_): NITER iterations of running medians,\n"
    "           two splittings and three hannings, then one last pass of medians\n"
    "  med3r    running medians of three (med3r_), at most MAXIT passes, end values\n"
    "  hann     one pass of hanning (hann_), weights 1/4, 1/2, 1/4\n"
    "  split    splitting of two-point plateaus (split_); adds a column 'mark'\n"
    "\n"
    "Options:\n"
    "  --niter N        iterations of smooth (default 2)\n"
    "  --maxit N        most passes of med3r (default 10)\n"
    "  --column C       the CSV column to smooth, by header name or 1-based number\n"
    "                   (default: the last column)\n"
    "  --svg FILE       also draw the input and the result as an SVG chart\n"
    "  --help           this text\n"
    "\n"
    "Input: FILE, or standard input when FILE is '-' or absent. Lines starting\n"
    "with '#' are comments. A first row whose chosen field is not a number is\n"
    "the header. Every field of the column must be a number: an empty, NA or\n"
    "non-numeric field, or one outside single precision, is an error naming its\n"
    "line and column. Values are rounded to single precision, as the library\n"
    "computes; results are printed with 9 significant digits, enough to give\n"
    "back the exact single-precision value.\n"
    "\n"
    "Exit status: 0 on success, 1 for bad input, 2 for a bad command line.\n";

struct Options {
  std::string routine;
  int niter = 2, maxit = 10;
  std::optional<std::string> column;
  std::optional<std::string> svg;
  std::string input = "-";
};

[[noreturn]] void usage_error(const std::string &message) {
  std::cerr << "varnex: " << message << "\n" << kUsage << "Try 'varnex --help'.\n";
  std::exit(2);
}

// Takes the text only if strtol uses all of it: '12x' stops at the x and is refused. A sign
// passes, so a negative count goes on to the library as given.
int parse_count(const std::string &text, const char *option) {
  errno = 0;
  char *end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Empty text needs its own test, as strtol then leaves end on the terminator. The int limits
  // matter where long is wider.
  if (text.empty() || *end != '\0' || errno != 0 || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    usage_error(std::string(option) + " needs a whole number that fits an int, got '" + text + "'");
  }
  return static_cast<int>(value);
}

// Options and positional arguments may come in any order; the positional ones are collected and
// read afterwards, the routine first and then the input. An option given twice keeps its last
// value.
Options parse_options(int argc, char **argv) {
  Options o;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps the loop's own i, so the value is not looked at again as an argument; '--niter -1'
    // therefore passes -1 as the value.
    auto value = [&](const char *option) -> std::string {
      if (i + 1 >= argc) usage_error(std::string(option) + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "\n" << kHelp;
      std::exit(0);
    } else if (arg == "--niter") {
      o.niter = parse_count(value("--niter"), "--niter");
    } else if (arg == "--maxit") {
      o.maxit = parse_count(value("--maxit"), "--maxit");
    } else if (arg == "--column") {
      o.column = value("--column");
    } else if (arg == "--svg") {
      o.svg = value("--svg");
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      usage_error("unknown option '" + arg + "'");
    } else {
      rest.push_back(arg);
    }
  }
  if (rest.empty()) usage_error("no routine given");
  o.routine = rest[0];
  if (o.routine != "smooth" && o.routine != "med3r" && o.routine != "hann" && o.routine != "split") {
    usage_error("unknown routine '" + o.routine + "'");
  }
  if (rest.size() > 2) usage_error("more than one input file");
  if (rest.size() == 2) o.input = rest[1];
  return o;
}

// One CSV line split into fields ("..." quoting with "" for a quote).
std::vector<std::string> split_fields(const std::string &line) {
  // Starts with one empty field, so back() is valid from the first character and an empty line
  // gives one field, not none; read_series() relies on that when it takes size() - 1.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Tested before the closing quote, or a doubled quote would end the field. The text
      // "a,""b""",2 gives the two fields a,"b" and 2.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string trimmed(const std::string &s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The field as a number, or nothing: a finite or infinite decimal, no NaN.
std::optional<double> number(const std::string &field) {
  const std::string text = trimmed(field);
  if (text.empty()) return std::nullopt;
  errno = 0;
  char *end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The text is not empty here, so when strtod converts nothing, end stays on its first character
  // and the test refuses it, as it does '1,5' at the comma.
  if (*end != '\0' || std::isnan(value)) return std::nullopt;
  return value;
}

struct Series {
  std::string name;                // the column's header, or its number
  std::vector<std::string> text;   // the fields as read
  std::vector<float> values;
};

// Exits with status 1 from inside the reading. Output starts only after read_series() has
// returned, so no part of a result has been printed by then.
[[noreturn]] void input_error(const std::string &where, long line, const std::string &message) {
  std::cerr << "varnex: " << where << ", line " << line << ": " << message << "\n";
  std::exit(1);
}

// Reads line by line and keeps one column. The first line that is neither a comment nor blank
// settles the index, the header and the name; later lines are checked only at that index, so other
// columns may hold anything and row widths may differ.
Series read_series(std::istream &in, const std::string &where, const std::optional<std::string> &column) {
  Series s;
  std::string line;
  long line_number = 0;
  bool first = true;
  std::optional<std::size_t> index;  // 0-based, once known
  std::optional<std::size_t> by_number;
  if (column) {
    const auto n = number(*column);
    // Text that reads as a whole number from 1 to 1e9 is a position: '2' gives index 1, while '0'
    // and '2.5' are looked up as names. The upper limit keeps the conversion from double in range.
    if (n && *n >= 1 && *n == std::floor(*n) && *n <= 1e9) by_number = static_cast<std::size_t>(*n) - 1;
  }
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    // After the first row a blank line is not skipped: it splits into one empty field and ends the
    // run as an error.
    if (trimmed(line).empty() && first) continue;  // blank lines before the data
    const auto fields = split_fields(line);
    if (first) {
      first = false;
      // The header, if the chosen field of the first row is not a number.
      const std::size_t guess = by_number ? *by_number : fields.size() - 1;
      // A column given by name requires a header. Otherwise the chosen field decides, and a first
      // row too short for it counts as data, to be refused below with its number of fields.
      const bool header = column && !by_number ? true : (guess < fields.size() && !number(fields[guess]));
      if (header) {
        if (column && !by_number) {
          for (std::size_t i = 0; i < fields.size(); ++i) {
            // No break, so the last of several equal names is kept.
            if (trimmed(fields[i]) == *column) index = i;
          }
          if (!index) input_error(where, line_number, "no column named '" + *column + "' in the header");
        } else {
          index = guess;
          if (*index >= fields.size()) {
            input_error(where, line_number, "the header has " + std::to_string(fields.size()) + " columns");
          }
        }
        s.name = trimmed(fields[*index]);
        continue;
      }
      index = guess;
      s.name = column ? "column " + std::to_string(*index + 1) : "x";
    }
    const std::string column_name = s.name.empty() ? "column " + std::to_string(*index + 1) : s.name;
    if (*index >= fields.size()) {
      input_error(where, line_number, "no field for column '" + column_name + "' (" +
                                          std::to_string(fields.size()) + " fields)");
    }
    const std::string &field = fields[*index];
    const auto value = number(field);
    if (!value) {
      const std::string shown = trimmed(field);
      input_error(where, line_number,
                  "column '" + column_name + "': " +
                      (shown.empty() ? std::string("empty field")
                                     : "'" + shown + "' is not a number" +
                                           (shown == "NA" || shown == "NaN" || shown == "nan"
                                                ? " (missing values must be filled or removed first)"
                                                : "")));
    }
    // Infinity written as such passes, since only finite values are compared. Something like
    // 3.5e38 is refused, as the largest float is about 3.4e38 and the cast below needs a value in
    // range.
    if (std::isfinite(*value) && std::fabs(*value) > std::numeric_limits<float>::max()) {
      input_error(where, line_number, "column '" + column_name + "': " + trimmed(field) +
                                          " is outside the range of single precision");
    }
    if (s.values.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
      input_error(where, line_number, "more rows than the library's INTEGER can count");
    }
    s.text.push_back(trimmed(field));
    s.values.push_back(static_cast<float>(*value));
  }
  if (s.name.empty()) s.name = "x";
  return s;
}

// Nine significant digits tell any two floats apart: 0.1 prints as 0.100000001.
std::string shown(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

std::string csv_field(const std::string &s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Draws raw as dots and result as a line on one shared scale, and returns the whole document as
// text. The order matters: the scale is settled from both series, widened to round ticks, and only
// then used to place the points.
std::string svg_chart(const std::string &title, const std::vector<float> &raw, const std::vector<float> &result,
                      const std::string &label) {
  const double width = 760, height = 420, left = 70, right = 20, top = 30, bottom = 50;
  const double pw = width - left - right, ph = height - top - bottom;
  double lo = 0, hi = 1;
  bool any = false;
  for (const auto *v : {&raw, &result}) {
    for (float f : *v) {
      if (!std::isfinite(f)) continue;
      // any tells whether lo and hi already hold data; without a finite value they keep 0 and 1.
      lo = any ? std::fmin(lo, f) : f;
      hi = any ? std::fmax(hi, f) : f;
      any = true;
    }
  }
  // A flat series has no height to divide by: at 5 throughout, the scale becomes 5 to 6.
  if (hi <= lo) hi = lo + 1;
  // The number of gaps between points, not of points; a single value uses 1 and sits at the left
  // edge.
  const double n = static_cast<double>(raw.size() > 1 ? raw.size() - 1 : 1);
  auto px = [&](std::size_t i) { return left + pw * static_cast<double>(i) / n; };
  // SVG's y grows downwards, so hi maps to the top. lo and hi are captured by reference, so the
  // widening further down takes effect here.
  auto py = [&](double v) { return top + ph * (hi - v) / (hi - lo); };
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(1);
  auto escaped = [](const std::string &s) {
    std::string e;
    for (char c : s) e += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return e;
  };
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out << "<text x=\"" << left + pw / 2 << "\" y=\"18\" text-anchor=\"middle\" font-size=\"14\">" << escaped(title)
      << "</text>\n";
  out << "<line x1=\"" << left << "\" y1=\"" << top + ph << "\" x2=\"" << left + pw << "\" y2=\"" << top + ph
      << "\" stroke=\"black\"/>\n<line x1=\"" << left << "\" y1=\"" << top << "\" x2=\"" << left << "\" y2=\""
      << top + ph << "\" stroke=\"black\"/>\n";
  // Round ticks: steps of 1, 2 or 5 times a power of ten, about five of them.
  const double raw_step = (hi - lo) / 5, scale = std::pow(10.0, std::floor(std::log10(raw_step)));
  // For a range of 0 to 12, raw_step is 2.4 and scale 1, so step is 5 and the scale widens to 0 to
  // 15. The step is never smaller than raw_step, which keeps the ticks few.
  const double step = scale * (raw_step / scale < 2 ? 2 : raw_step / scale < 5 ? 5 : 10);
  lo = std::floor(lo / step) * step;
  hi = std::ceil(hi / step) * step;
  // Half a step of slack keeps the top tick when repeated addition has drifted a little above hi.
  for (double v = lo; v <= hi + step / 2; v += step) {
    out << "<line x1=\"" << left << "\" y1=\"" << py(v) << "\" x2=\"" << left + pw << "\" y2=\"" << py(v)
        << "\" stroke=\"#ddd\"/><text x=\"" << left - 6 << "\" y=\"" << py(v) + 4 << "\" text-anchor=\"end\">"
        << shown(static_cast<float>(v)) << "</text>\n";
  }
  // The power of ten at or below n / 2, but at least 1: 100 rows give n = 99 and a step of 10,
  // with labels 1, 11 and so on to 91.
  const double row_step = std::fmax(1, std::pow(10.0, std::floor(std::log10(std::fmax(n, 1) / 2))));
  for (double r = 0; r <= n; r += row_step) {
    out << "<text x=\"" << px(static_cast<std::size_t>(r)) << "\" y=\"" << top + ph + 18
        << "\" text-anchor=\"middle\">" << static_cast<long>(r) + 1 << "</text>\n";
  }
  out << "<text x=\"" << left + pw / 2 << "\" y=\"" << height - 10 << "\" text-anchor=\"middle\">row</text>\n";
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (std::isfinite(raw[i])) out << "<circle cx=\"" << px(i) << "\" cy=\"" << py(raw[i]) << "\" r=\"2.5\" fill=\"#888\"/>\n";
  }
  out << "<polyline fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"2\" points=\"";
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (std::isfinite(result[i])) out << px(i) << "," << py(result[i]) << " ";
  }
  out << "\"/>\n<circle cx=\"" << left + pw - 150 << "\" cy=\"" << top + 10
      << "\" r=\"2.5\" fill=\"#888\"/><text x=\"" << left + pw - 140 << "\" y=\"" << top + 14 << "\">input</text>\n";
  out << "<line x1=\"" << left + pw - 156 << "\" y1=\"" << top + 28 << "\" x2=\"" << left + pw - 144 << "\" y2=\""
      << top + 28 << "\" stroke=\"#1f77b4\" stroke-width=\"2\"/><text x=\"" << left + pw - 140 << "\" y=\""
      << top + 32 << "\">" << escaped(label) << "</text>\n</svg>\n";
  return out.str();
}

}  // namespace

int main(int argc, char **argv) {
  const Options o = parse_options(argc, argv);
  Series s;
  if (o.input == "-") {
    s = read_series(std::cin, "standard input", o.column);
  } else {
    std::ifstream file(o.input);
    if (!file) {
      std::cerr << "varnex: cannot read " << o.input << "\n";
      return 1;
    }
    s = read_series(file, o.input, o.column);
  }

  const int n = static_cast<int>(s.values.size());
  // The library overwrites x, so it works on a copy and s.values remains for the chart's dots. The
  // extra element keeps the work arrays non-empty.
  std::vector<float> x = s.values, w(s.values.size() + 1), d(s.values.size() + 1);
  std::vector<int> iflag(s.values.size() + 1);
  std::string label;
  if (o.routine == "smooth") {
    smooth_(&n, x.data(), &o.niter, w.data(), iflag.data(), d.data());
    label = "smooth, NITER = " + std::to_string(o.niter);
  } else if (o.routine == "med3r") {
    med3r_(&n, x.data(), &o.maxit, w.data());
    label = "med3r, MAXIT = " + std::to_string(o.maxit);
  } else if (o.routine == "hann") {
    hann_(&n, x.data(), w.data());
    label = "hann";
  } else {
    split_(&n, x.data(), w.data(), iflag.data(), d.data());
    label = "split";
  }

  std::string csv = csv_field(s.name) + "," + o.routine + (o.routine == "split" ? ",mark" : "") + "\n";
  for (std::size_t i = 0; i < x.size(); ++i) {
    csv += csv_field(s.text[i]) + "," + shown(x[i]);
    // The last row has no mark; its trailing comma keeps the number of fields equal to the
    // header's. Three values print iflag[0], iflag[1] and a blank.
    if (o.routine == "split") csv += i + 1 < x.size() ? "," + std::to_string(iflag[i]) : ",";
    csv += "\n";
  }
  // The chart comes before the CSV, so that a chart that cannot be written ends the run with
  // nothing on standard output.
  if (o.svg) {
    // Written beside its place and renamed, so that a failure leaves no half a chart.
    const std::string partial = *o.svg + ".partial";
    {
      std::ofstream out(partial);
      const std::string title =
          s.name + (o.input == "-" ? "" : " (" + o.input.substr(o.input.find_last_of('/') + 1) + ")");
      out << svg_chart(title, s.values, x, label);
      if (!out) {
        std::cerr << "varnex: cannot write " << *o.svg << "\n";
        std::remove(partial.c_str());
        return 1;
      }
    }
    if (std::rename(partial.c_str(), o.svg->c_str()) != 0) {
      std::cerr << "varnex: cannot write " << *o.svg << "\n";
      std::remove(partial.c_str());
      return 1;
    }
  }
  std::fwrite(csv.data(), 1, csv.size(), stdout);
  // Flushed here, while a failure to bring the buffered text out can still change the exit status.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
