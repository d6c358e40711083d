// The whole tool, in-process, on any bytes: the first line is the command
// line (words split at spaces; --output and --svg are the fuzzer's own, to
// files in a folder of its own, the chart asked for when the first byte is
// odd), the rest the input file. Options, reader, numbers, chart and files
// run together. Whatever the run ends with, the folder then holds exactly
// what it wrote: nothing when the run failed, and when it succeeded the CSV
// and the chart, which must be well-formed XML in UTF-8. Any failure traps.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "files.hpp"
#include "run.hpp"

namespace {

using namespace varnex_cli;

void require(bool ok) {
  if (!ok) __builtin_trap();
}

std::string make_folder(const char *tag) {
  const char *base = std::getenv("TMPDIR");
  std::string name = std::string(base && *base ? base : "/tmp") + "/varnex-tool-fuzz-" + tag + "-XXXXXX";
  require(::mkdtemp(name.data()) != nullptr);
  return name;
}

std::vector<std::string> entries(const std::string &folder) {
  std::vector<std::string> names;
  DIR *dir = ::opendir(folder.c_str());
  require(dir != nullptr);
  while (const dirent *e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return names;
}

std::string slurp(const std::string &path) {
  std::string text;
  FILE *f = std::fopen(path.c_str(), "rb");
  require(f != nullptr);
  char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

bool utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 && c >= 0xC2 ? 2 : (c >> 4) == 0xE ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    if (n == 3 && ((c == 0xE0 && static_cast<unsigned char>(s[i + 1]) < 0xA0) ||
                   (c == 0xED && static_cast<unsigned char>(s[i + 1]) > 0x9F))) {
      return false;
    }
    if (n == 4 && ((c == 0xF0 && static_cast<unsigned char>(s[i + 1]) < 0x90) ||
                   (c == 0xF4 && static_cast<unsigned char>(s[i + 1]) > 0x8F))) {
      return false;
    }
    if (n == 1 && c < 0x20 && c != '\n' && c != '\t') return false;  // what XML allows
    i += n;
  }
  return true;
}

// Well-formed XML as the chart writes it: elements nested and closed,
// attributes quoted, text and attribute values free of '<' and of '&' but
// for the four entities the chart uses.
bool well_formed(std::string_view s) {
  if (!utf8(s)) return false;
  std::vector<std::string_view> open;
  bool root_seen = false;
  auto entity_ok = [&](std::size_t at) {
    for (const char *e : {"&lt;", "&gt;", "&amp;", "&quot;"}) {
      if (s.substr(at, std::strlen(e)) == e) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '&') {
      if (!entity_ok(i)) return false;
      ++i;
      continue;
    }
    if (s[i] != '<') {
      if (open.empty() && s[i] != '\n') return false;  // text outside the root
      ++i;
      continue;
    }
    const bool closing = i + 1 < s.size() && s[i + 1] == '/';
    std::size_t j = i + (closing ? 2 : 1);
    const std::size_t name_start = j;
    while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-')) ++j;
    const std::string_view name = s.substr(name_start, j - name_start);
    if (name.empty()) return false;
    if (closing) {
      if (j >= s.size() || s[j] != '>' || open.empty() || open.back() != name) return false;
      open.pop_back();
      i = j + 1;
      continue;
    }
    if (open.empty() && root_seen) return false;  // a second root
    // Attributes: name="value", the value free of '<' and bare '&'.
    for (;;) {
      while (j < s.size() && s[j] == ' ') ++j;
      if (j >= s.size()) return false;
      if (s[j] == '>' || (s[j] == '/' && j + 1 < s.size() && s[j + 1] == '>')) break;
      const std::size_t a = j;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-')) ++j;
      if (j == a || j + 1 >= s.size() || s[j] != '=' || s[j + 1] != '"') return false;
      j += 2;
      while (j < s.size() && s[j] != '"') {
        if (s[j] == '<' || (s[j] == '&' && !entity_ok(j))) return false;
        ++j;
      }
      if (j >= s.size()) return false;
      ++j;
    }
    root_seen = true;
    if (s[j] == '/') {
      i = j + 2;
    } else {
      open.push_back(name);
      i = j + 1;
    }
  }
  return root_seen && open.empty();
}

const std::string &inputs();
const std::string &outputs();

// The two folders, emptied and removed when the fuzzer exits.
void remove_folders() {
  for (const std::string *folder : {&inputs(), &outputs()}) {
    for (const std::string &name : entries(*folder)) ::unlink((*folder + "/" + name).c_str());
    ::rmdir(folder->c_str());
  }
}

// Never destroyed, so that remove_folders can still read them at exit.
const std::string &inputs() {
  static const std::string *folder = new std::string(make_folder("in"));
  return *folder;
}
const std::string &outputs() {
  static const std::string *folder = [] {
    auto *name = new std::string(make_folder("out"));
    std::atexit(remove_folders);
    return name;
  }();
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const bool chart = (data[0] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
  const std::size_t line_end = rest.find('\n');
  const std::string_view command = rest.substr(0, line_end);
  const std::string_view text = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);
  if (command.size() > 200 || text.size() > (1u << 20)) return 0;

  const std::string input = inputs() + "/input.csv";
  {
    FILE *f = std::fopen(input.c_str(), "wb");
    require(f != nullptr);
    require(std::fwrite(text.data(), 1, text.size(), f) == text.size());
    std::fclose(f);
  }
  // The command line: the fuzzer's words, never its own file options.
  std::vector<std::string> words = {"varnex"};
  for (std::size_t i = 0; i < command.size();) {
    const std::size_t j = std::min(command.find(' ', i), command.size());
    std::string word(command.substr(i, j - i));
    i = j + 1;
    if (word.empty() || word.find('\0') != std::string::npos) continue;
    if (word.starts_with("--output") || word.starts_with("--svg") || word == "--" || word == "-") return 0;
    if (word[0] != '-' && words.size() > 1 && words.back()[0] != '-') return 0;  // a file operand
    words.push_back(std::move(word));
  }
  const std::string out = outputs() + "/out.csv", svg = outputs() + "/chart.svg";
  for (const std::string &w : {std::string("--output"), out}) words.push_back(w);
  if (chart) {
    words.emplace_back("--svg");
    words.push_back(svg);
  }
  words.push_back(input);
  std::vector<const char *> argv;
  for (const std::string &w : words) argv.push_back(w.c_str());

  bool succeeded = false;
  try {
    const Options o = parse_command_line(static_cast<int>(argv.size()), argv.data());
    if (o.help || o.version) return 0;
    succeeded = run_tool(o) == 0;
  } catch (const UsageError &) {
  } catch (const Failure &) {
  }
  std::vector<std::string> left = entries(outputs());
  if (!succeeded) {
    require(left.empty());  // nothing written, nothing left behind
    return 0;
  }
  require(left.size() == (chart ? 2u : 1u));
  require(::access(out.c_str(), F_OK) == 0);
  if (chart) require(well_formed(slurp(svg)));
  ::unlink(out.c_str());
  if (chart) ::unlink(svg.c_str());
  return 0;
}
