// The tool's work for one command line, callable in-process (by the tool's
// main and by its fuzzer).
#pragma once

#include "command_line.hpp"

namespace varnex_cli {

// Standard output's reader has gone: the run ends as SIGPIPE would end it,
// once the temporary files are gone.
struct BrokenPipe {};

// 0 once every output is in place. Throws Failure (exit status 1),
// UsageError (2) or BrokenPipe.
int run_tool(const Options &o);

}  // namespace varnex_cli
