// CSV as RFC 4180 has it, and as spreadsheets write it: quoted fields that
// hold separators, doubled quotes and line ends; LF, CRLF or CR line ends; a
// UTF-8 byte-order mark ignored; lines of nothing but spaces and lines
// starting with '#' skipped. Records are framed first and split into fields afterwards, so
// that the separator can be chosen from the first record.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnex_cli {

// Skipped at the start of the input. Output whose first record starts with
// these bytes must start with one more, to read back the same.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Blocks of bytes: a file descriptor or memory.
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Up to size bytes into buf, 0 at the end; throws ReadError.
  virtual std::size_t read(char *buf, std::size_t size) = 0;
};

// A failure of the system call itself, with its errno.
struct ReadError : std::runtime_error {
  ReadError(const std::string &what, int errno_value) : std::runtime_error(what), error(errno_value) {}
  int error;
};

// Input that is not CSV, at a line.
struct FormatError : std::runtime_error {
  FormatError(long at_line, const std::string &what) : std::runtime_error(what), line(at_line) {}
  long line;
};

struct Record {
  long line = 0;    // the physical line it starts on, from 1
  std::string raw;  // its bytes, without the line end
};

class CsvReader {
 public:
  explicit CsvReader(ByteInput &in) : in_(in) {}
  // The next record that is neither spaces only nor a comment; false at the end.
  bool next(Record &record);
  // The line end of the first record that had one (LF, CRLF or CR), for
  // output in the input's own dialect; LF until one is seen.
  std::string_view line_end() const { return line_end_; }

 private:
  int get() { return pos_ < end_ ? static_cast<unsigned char>(buf_[pos_++]) : refill(); }
  int refill();
  // The next byte without taking it, or -1 at the end.
  int peek() {
    if (pos_ == end_) {
      if (refill() == -1) return -1;
      --pos_;
    }
    return static_cast<unsigned char>(buf_[pos_]);
  }
  void skip_line();
  void start();

  ByteInput &in_;
  char buf_[1 << 16];
  std::size_t pos_ = 0, end_ = 0;
  bool eof_ = false, started_ = false;
  long line_ = 1;
  std::string_view line_end_ = "\n";
  bool line_end_seen_ = false;
};

// A record's fields, unquoted; reused from record to record.
class Fields {
 public:
  // Throws FormatError for a quote that is out of place.
  void split(const Record &record, char separator);
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

// The separator a header or first record uses: the most frequent of comma,
// tab and semicolon outside quotes (comma when none appears or on a tie).
char detect_separator(std::string_view raw);

// The field as CSV text: quoted when it holds the separator, a quote, a line
// end or leading or trailing spaces.
void append_field(std::string &out, std::string_view field, char separator);

}  // namespace varnex_cli
