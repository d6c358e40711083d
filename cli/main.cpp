// varnex: the library's smoothers from the shell (see run.hpp); this file is
// the process around a run: signals, exit statuses and messages.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "command_line.hpp"
#include "files.hpp"
#include "run.hpp"
#include "varnex.h"

namespace varnex_cli {
namespace {

// Gives main its exit status. Short text only reaches the descriptor in flush(), so errors are
// looked at after it.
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
  // Ignored, so that a write to a closed pipe fails with EPIPE and the stack unwinds, destroying
  // each OutputFile with its temporary.
  std::signal(SIGPIPE, SIG_IGN);
  remove_temporaries_on_signals();
  try {
    const Options o = parse_command_line(argc, argv);
    if (o.help) return print(std::string(kUsage) + "\n" + kHelp);
    if (o.version) return print("varnex " VARNEX_VERSION "\n");
    return run_tool(o);
  } catch (const UsageError &e) {
    std::fprintf(stderr, "varnex: %s\n%sTry 'varnex --help'.\n", e.what(), kUsage);
    return 2;
  } catch (const Failure &e) {
    std::fprintf(stderr, "varnex: %s\n", e.what());
    return 1;
  } catch (const BrokenPipe &) {
    // The signal is still ignored here, so the default action must come back before raise(). A
    // shell then sees 128 + 13 = 141; the return is reached only if SIGPIPE is blocked.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    return 1;
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "varnex: out of memory\n");
    return 1;
  }
}
