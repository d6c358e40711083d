#include "csv_reader.hpp"

#include <cstring>

namespace varnex_cli {

// Loads the next block and takes its first byte, so get() can return the result as it is, while
// peek() steps back by one. Once the input has reported its end, it is not read again.
int CsvReader::refill() {
  if (eof_) return -1;
  pos_ = 0;
  end_ = in_.read(buf_, sizeof buf_);
  if (end_ == 0) {
    eof_ = true;
    return -1;
  }
  return static_cast<unsigned char>(buf_[pos_++]);
}

// The byte-order mark, looked for in the first bytes however the input
// arrives.
void CsvReader::start() {
  started_ = true;
  // A pipe may deliver one byte at a time, so reading goes on until there are four bytes or the
  // input ends: the UTF-8 mark needs three, the UTF-16 test four.
  while (end_ < 4 && !eof_) {
    const std::size_t got = in_.read(buf_ + end_, sizeof buf_ - end_);
    eof_ = got == 0;
    end_ += got;
  }
  const std::string_view head(buf_, end_);
  if (head.starts_with(kByteOrderMark)) {
    pos_ = kByteOrderMark.size();
  } else if (end_ >= 4 && (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) &&
             (head[2] == 0 || head[3] == 0)) {
    // A UTF-16 mark and text; other bytes are read as they are (a NUL ends them).
    throw FormatError(1, "the text is UTF-16; save it as UTF-8");
  }
}

void CsvReader::skip_line() {
  for (int c = get(); c != -1; c = get()) {
    if (c == '\n') break;
    if (c == '\r') {
      if (peek() == '\n') ++pos_;
      break;
    }
    if (c == 0) throw FormatError(line_, "a NUL byte: this is not a text file");
  }
  ++line_;
}

// The bytes that end a run of ordinary ones.
bool special(char c) { return c == '\n' || c == '\r' || c == '"' || c == '\0'; }

bool CsvReader::next(Record &record) {
  if (!started_) start();
  for (;;) {
    record.raw.clear();
    record.line = line_;
    const int first = peek();
    if (first == -1) return false;
    if (first == '#') {
      skip_line();
      continue;
    }
    bool quoted = false;
    long quote_line = 0;
    for (;;) {
      // A run of ordinary bytes at once, then the byte that ended it.
      const char *p = buf_ + pos_, *q = p, *e = buf_ + end_;
      while (q < e && !special(*q)) ++q;
      record.raw.append(p, static_cast<std::size_t>(q - p));
      pos_ = static_cast<std::size_t>(q - buf_);
      const int c = get();
      if (c == -1) break;
      if (c == '"') {
        quoted = !quoted;
        if (quoted) quote_line = line_;
        record.raw += '"';
      } else if (c == 0) {
        throw FormatError(line_, "a NUL byte: this is not a text file");
      } else if (c == '\n' || c == '\r') {  // LF, CR, or CR LF as one line end
        ++line_;
        const bool pair = c == '\r' && peek() == '\n';
        if (pair) ++pos_;
        if (!quoted) {
          if (!line_end_seen_) line_end_ = pair ? "\r\n" : c == '\r' ? "\r" : "\n";
          line_end_seen_ = true;
          break;
        }
        if (pair) record.raw += '\r';
        record.raw += static_cast<char>(pair ? '\n' : c);
      } else {  // an ordinary byte: the first of a new block
        record.raw += static_cast<char>(c);
      }
    }
    if (quoted) throw FormatError(quote_line, "a quoted field is not closed");
    // Blank: nothing but spaces. A record of tabs is left to the caller,
    // for whom it is blank unless the tab separates its fields.
    if (record.raw.find_first_not_of(' ') != std::string::npos) return true;
  }
}

void Fields::split(const Record &record, char separator) {
  text_.clear();
  ends_.clear();
  const std::string_view raw = record.raw;
  std::size_t i = 0;
  const std::size_t n = raw.size();
  for (;;) {
    // Spaces are looked past only to find an opening quote. Without one, i still stands before
    // them and the unquoted field keeps them.
    std::size_t j = i;
    while (j < n && raw[j] == ' ') ++j;
    if (j < n && raw[j] == '"') {
      for (i = j + 1;; ++i) {
        // The reader frames only records with their quotes closed.
        if (i == n) throw FormatError(record.line, "a quoted field is not closed");
        if (raw[i] == '"') {
          if (i + 1 < n && raw[i + 1] == '"') {
            text_ += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          text_ += raw[i];
        }
      }
      while (i < n && raw[i] == ' ') ++i;
      if (i < n && raw[i] != separator) {
        throw FormatError(record.line, "text after the closing quote of field " + std::to_string(ends_.size() + 1));
      }
    } else {
      const std::size_t begin = i;
      while (i < n && raw[i] != separator && raw[i] != '"') ++i;
      if (i < n && raw[i] == '"') {
        throw FormatError(record.line, "a quote inside unquoted field " + std::to_string(ends_.size() + 1) +
                                           " (quote the whole field and double the quote)");
      }
      text_.append(raw, begin, i - begin);
    }
    // Fields lie end to end in text_, and ends_ holds where each one stops: 'a,' gives the text
    // 'a' with ends 1 and 1, the second field being empty.
    ends_.push_back(text_.size());
    if (i == n) return;
    ++i;  // the separator; a field follows even when the record ends here
  }
}

char detect_separator(std::string_view raw) {
  std::size_t comma = 0, tab = 0, semicolon = 0;
  bool quoted = false;
  for (const char c : raw) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    comma += c == ',';
    tab += c == '\t';
    semicolon += c == ';';
  }
  // With one comma, two tabs and two semicolons the tab wins; with two of each, the comma does.
  if (tab > comma && tab >= semicolon) return '\t';
  if (semicolon > comma && semicolon > tab) return ';';
  return ',';
}

void append_field(std::string &out, std::string_view field, char separator) {
  // A leading '#' is quoted too, or a record that starts with it would be read back as a comment.
  const bool quote = field.find_first_of(std::string{separator, '"', '\n', '\r'}) != std::string_view::npos ||
                     (!field.empty() && (field.front() == ' ' || field.back() == ' ' || field.front() == '#'));
  if (!quote) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace varnex_cli
