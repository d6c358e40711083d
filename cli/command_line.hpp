// The tool's command line: a routine, its options (--opt value or
// --opt=value) and at most one input.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varnex_cli {

// A bad command line: exit status 2 with the usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string routine;                // smooth, med3r, hann or split
  int niter = 2, maxit = 10;
  std::vector<std::string> columns;   // names or 1-based numbers; empty: the last column
  std::optional<char> separator;      // detected from the first record when absent
  std::optional<char> decimal;        // '.' or ','; found from the fields when absent
  enum class Header { automatic, yes, no } header = Header::automatic;
  bool omit_missing = false;          // --na omit
  std::optional<std::string> output, svg, x;
  std::string input = "-";
  bool help = false, version = false;
};

// Throws UsageError.
Options parse_command_line(int argc, const char *const *argv);

extern const char *const kUsage;
extern const char *const kHelp;

}  // namespace varnex_cli
