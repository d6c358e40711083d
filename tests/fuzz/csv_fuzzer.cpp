// The tool's reader and number conversion on any bytes (the first byte sets
// how many bytes each read hands over). Whatever the reader accepts, the
// tool's output made from it (each record as read, then the value written
// back) must read again to the same fields and the same bits: the tool never
// accepts a file whose results it could not read back. Any failure traps.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "csv_reader.hpp"
#include "number.hpp"

namespace {

using namespace varnex_cli;

class Bytes : public ByteInput {
 public:
  Bytes(const char *data, std::size_t size, std::size_t step) : data_(data), size_(size), step_(step) {}
  std::size_t read(char *buf, std::size_t size) override {
    std::size_t n = size < step_ ? size : step_;
    if (n > size_ - at_) n = size_ - at_;
    std::memcpy(buf, data_ + at_, n);
    at_ += n;
    return n;
  }

 private:
  const char *data_;
  std::size_t size_, step_, at_ = 0;
};

void require(bool ok) {
  if (!ok) __builtin_trap();
}

struct Table {
  char separator = ',';
  std::vector<Record> records;
  std::vector<std::vector<std::string>> fields;
};

// All records and their fields, or false where the tool would refuse them.
bool read_table(const char *data, std::size_t size, std::size_t step, const char *separator, Table &t) {
  Bytes bytes(data, size, step);
  CsvReader reader(bytes);
  Fields fields;
  Record record;
  try {
    while (reader.next(record)) {
      if (t.records.empty()) t.separator = separator ? *separator : detect_separator(record.raw);
      fields.split(record, t.separator);
      std::vector<std::string> row;
      for (std::size_t i = 0; i < fields.size(); ++i) row.emplace_back(fields[i]);
      if (!t.fields.empty() && row.size() != t.fields[0].size()) return false;
      t.records.push_back(record);
      t.fields.push_back(std::move(row));
    }
  } catch (const FormatError &) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = data[0] < 16 ? data[0] + 1u : std::size_t{1} << 16;
  const char *text = reinterpret_cast<const char *>(data + 1);
  Table in;
  if (!read_table(text, size - 1, step, nullptr, in) || in.records.empty()) return 0;

  // The tool's choices: a header when a field of the first record is not a
  // number, the last column smoothed (here: written back as read).
  bool header = false;
  for (const std::string &f : in.fields[0]) header = header || read_float(f).kind == Number::Kind::invalid;
  const std::size_t width = in.fields[0].size(), last = width - 1;
  std::string out;
  if (header) {
    if (in.records[0].raw.starts_with(kByteOrderMark)) out += kByteOrderMark;
    out += in.records[0].raw;
  } else {
    for (std::size_t i = 0; i < width; ++i) {
      if (i) out += in.separator;
      append_field(out, width == 1 ? "x" : "x" + std::to_string(i + 1), in.separator);
    }
  }
  out += in.separator;
  out += "r\n";
  std::vector<std::uint32_t> values;
  std::vector<bool> present;
  char buf[32];
  for (std::size_t r = header ? 1 : 0; r < in.records.size(); ++r) {
    const Number n = read_float(in.fields[r][last]);
    if (n.kind == Number::Kind::invalid || n.kind == Number::Kind::too_large) return 0;
    const float v = static_cast<float>(n.value);
    require(n.kind != Number::Kind::value || static_cast<double>(v) == n.value);
    present.push_back(n.kind == Number::Kind::value);
    values.push_back(std::bit_cast<std::uint32_t>(v));
    out += in.records[r].raw;
    out += in.separator;
    if (n.kind == Number::Kind::value) out += write_float(v, buf);
    out += '\n';
  }

  // Read back: the separator found again, every field as it was, each value's bits.
  Table back;
  require(read_table(out.data(), out.size(), 1 << 20, nullptr, back));
  require(back.separator == in.separator);
  require(back.records.size() == values.size() + 1);
  for (std::size_t r = 0; r < values.size(); ++r) {
    const auto &was = in.fields[r + (header ? 1 : 0)];
    const auto &now = back.fields[r + 1];
    require(now.size() == width + 1);
    for (std::size_t i = 0; i < width; ++i) require(now[i] == was[i]);
    const Number n = read_float(now[width]);
    if (present[r]) {
      require(n.kind == Number::Kind::value && std::bit_cast<std::uint32_t>(static_cast<float>(n.value)) == values[r]);
    } else {
      require(n.kind == Number::Kind::missing);
    }
  }
  return 0;
}
