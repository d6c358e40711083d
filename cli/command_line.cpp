/*
 * Turns the argument vector into an Options value, or throws UsageError at the first thing it
 * cannot accept. One loop sorts the arguments into operands and options and converts option values
 * as it meets them, through count() and separator(). Checks that need the whole line, such as
 * whether an option suits the routine or two options clash, wait until the loop ends, so options
 * may stand before or after the operands. Nothing here opens a file or prints; the usage and help
 * texts are only defined.
 */
#include "command_line.hpp"

#include <charconv>
#include <cstring>
#include <string_view>

namespace varnex_cli {

// The header's extern declaration gives this constant external linkage; a const pointer at
// namespace scope would otherwise be private to this source file.
const char *const kUsage =
    "usage: varnex smooth|med3r|hann|split [--niter N | --maxit N] [--column NAME|NUMBER]...\n"
    "              [--delimiter C] [--decimal .|,] [--header yes|no|auto] [--na fail|omit]\n"
    "              [--output FILE] [--svg FILE [--x COLUMN]] [FILE|-]\n"
    "       varnex --help | --version\n";

// The defaults quoted here, 2 for --niter and 10 for --maxit, are set separately by the
// initialisers in Options, so a change must be made in both places.
const char *const kHelp =
    "Smooths columns of a CSV file with the varnex library and writes CSV: every\n"
    "input column, then the results (NAME_smooth, NAME_med3r, NAME_hann, or\n"
    "NAME_split and NAME_mark).\n"
    "\n"
    "Routines:\n"
    "  smooth   the compound smoother (smooth_): NITER iterations of running medians,\n"
    "           two splittings and three hannings, then one last pass of medians\n"
    "  med3r    running medians of three (med3r_), at most MAXIT passes, end values\n"
    "  hann     one pass of hanning (hann_), weights 1/4, 1/2, 1/4\n"
    "  split    splitting of two-point plateaus (split_); NAME_mark is 1 where the\n"
    "           row and the next formed a split plateau\n"
    "\n"
    "Options:\n"
    "  --niter N        iterations of smooth (default 2)\n"
    "  --maxit N        most passes of med3r (default 10)\n"
    "  --column C       a column to smooth, by header name or 1-based number; may be\n"
    "                   repeated (default: the last column)\n"
    "  --delimiter C    the field separator: ',', ';', 'tab' or another character\n"
    "                   (default: the most frequent of these in the first row)\n"
    "  --decimal .|,    the decimal mark of the numbers read and written (default:\n"
    "                   ',' when the separator is ';', as R's read.csv2 reads them,\n"
    "                   unless the first rows show points and no commas; else '.')\n"
    "  --header yes|no|auto\n"
    "                   whether the first row is a header (auto, the default: when\n"
    "                   one of its fields is not a number); a headerless input\n"
    "                   gives a headerless output\n"
    "  --na fail|omit   missing values (empty, NA, nan): refused (fail, the default),\n"
    "                   or left out and the present values smoothed end to end, the\n"
    "                   missing rows' results left empty (omit)\n"
    "  --output FILE    write the CSV to FILE instead of standard output\n"
    "  --svg FILE       also draw the input and the results as an SVG chart\n"
    "  --x COLUMN       the chart's x axis (default: the first column when it is\n"
    "                   numeric and increasing, else the row number)\n"
    "  --help, --version\n"
    "\n"
    "Input: FILE, or standard input when FILE is '-' or absent; CSV with quoted\n"
    "fields as RFC 4180 has them, LF, CRLF or CR line ends, UTF-8 with or without\n"
    "a byte-order mark. Blank lines and lines starting with '#' are skipped. The\n"
    "first row is the header when one of its fields is not a number. Each row has\n"
    "as many fields as the first. Numbers are decimal (the decimal mark, optional\n"
    "exponent, inf), read straight to the nearest single-precision value; one\n"
    "whose nearest value is infinite is an error. Results are written with the\n"
    "shortest text that reads back to the same value, with the input's separator\n"
    "and decimal mark.\n"
    "\n"
    "Every row is read and checked before anything is written; an error names the\n"
    "line and the column. Files are replaced only when the run succeeds.\n"
    "\n"
    "Exit status: 0 on success, 1 for input that cannot be smoothed or an output\n"
    "that cannot be written, 2 for a bad command line.\n";

namespace {

// from_chars stops at the first character it cannot use, so the end pointer is checked too: "12x"
// parses as 12 but leaves the x and is refused. A number too large for int is reported through ec.
// A leading minus is accepted, a leading plus or space is not, and no range is imposed here.
int count(const std::string &option, const std::string &text) {
  int value = 0;
  const char *end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ptr != end || result.ec != std::errc()) {
    throw UsageError(option + " needs a whole number that fits an int, got '" + text + "'");
  }
  return value;
}

char separator(const std::string &text) {
  if (text == "tab" || text == "\\t") return '\t';
  // The quote, line ends, space and '#' have a meaning of their own when records are read, and the
  // rest can occur inside a number. The size test also refuses a character of several UTF-8 bytes.
  const bool forbidden = text.size() != 1 || std::strchr("\"\r\n #.+-0123456789eE", text[0]) != nullptr ||
                         text[0] == '\0';
  if (forbidden) {
    throw UsageError("--delimiter needs one character other than a quote, a space, '#', a digit, '.', '+', '-' "
                     "or 'e' (or 'tab'), got '" + text + "'");
  }
  return text[0];
}

}  // namespace

Options parse_command_line(int argc, const char *const *argv) {
  Options o;
  std::vector<std::string> operands;
  std::vector<std::string> given;  // the options named, for the routine's check
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" is an operand, since it names standard input, and so is an empty argument. Once
    // "--" has been seen, even words that start with a dash land here.
    if (options_end || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--version") {
      o.version = true;
      continue;
    }
    const auto equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    // Takes the text after the first '=', so --column=a=b gives "a=b", or else consumes the next
    // argument by advancing the loop's i. It must therefore be called once per option. The next
    // argument is taken whatever it looks like: --column --na yields "--na" as the column.
    auto value = [&]() -> std::string {
      if (equals != std::string::npos) return arg.substr(equals + 1);
      if (i + 1 >= argc) throw UsageError(name + " needs a value");
      return argv[++i];
    };
    if (name == "--niter") {
      o.niter = count(name, value());
    } else if (name == "--maxit") {
      o.maxit = count(name, value());
    } else if (name == "--column") {
      o.columns.push_back(value());
      if (o.columns.back().empty()) throw UsageError("--column needs a name or a number");
    } else if (name == "--delimiter") {
      o.separator = separator(value());
    } else if (name == "--decimal") {
      const std::string v = value();
      if (v != "." && v != ",") throw UsageError("--decimal takes '.' or ',', got '" + v + "'");
      o.decimal = v[0];
    } else if (name == "--header") {
      const std::string v = value();
      if (v != "yes" && v != "no" && v != "auto") throw UsageError("--header takes yes, no or auto, got '" + v + "'");
      o.header = v == "yes" ? Options::Header::yes : v == "no" ? Options::Header::no : Options::Header::automatic;
    } else if (name == "--na") {
      const std::string v = value();
      if (v != "fail" && v != "omit") throw UsageError("--na takes fail or omit, got '" + v + "'");
      o.omit_missing = v == "omit";
    } else if (name == "--output" || name == "--svg" || name == "--x") {
      // All three are optional strings, so the conditional yields a reference to the chosen
      // member. Unlike --niter or --decimal, where the last value wins, a second one is refused.
      auto &slot = name == "--output" ? o.output : name == "--svg" ? o.svg : o.x;
      if (slot) throw UsageError(name + " given twice");
      slot = value();
      if (slot->empty()) throw UsageError(name + " needs a value");
    } else {
      throw UsageError("unknown option '" + name + "'");
    }
    given.push_back(name);
  }
  // Returns before the operand checks, so that --help works with no routine.
  if (o.help || o.version) return o;
  if (operands.empty()) throw UsageError("no routine given");
  o.routine = operands[0];
  if (o.routine != "smooth" && o.routine != "med3r" && o.routine != "hann" && o.routine != "split") {
    throw UsageError("unknown routine '" + o.routine + "'");
  }
  // Done after the loop because the routine may follow its options, as in "--niter 3 hann", which
  // is refused here.
  for (const std::string &name : given) {
    if ((name == "--niter" && o.routine != "smooth") || (name == "--maxit" && o.routine != "med3r")) {
      throw UsageError(name + " does not apply to " + o.routine);
    }
  }
  if (o.x && !o.svg) throw UsageError("--x needs --svg");
  // Compared only when both were given; a mark or separator still to be detected is not known yet.
  if (o.decimal && o.separator && *o.decimal == *o.separator) {
    throw UsageError("--decimal and --delimiter name the same character");
  }
  // Compares the spelling only, so "a.csv" and "./a.csv" pass; OutputFile::same_target compares
  // the files themselves.
  if (o.output && o.svg && *o.output == *o.svg) throw UsageError("--output and --svg name the same file");
  if (operands.size() > 2) throw UsageError("more than one input file");
  if (operands.size() == 2) o.input = operands[1];
  return o;
}

}  // namespace varnex_cli
