// The tool's files: the input, read twice (standard input and other streams
// through an unlinked temporary copy), and outputs that are never left half
// written nor put in place of anything but a regular file.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "csv_reader.hpp"

namespace varnex_cli {

// A failure with its message, ending the run with exit status 1.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string system_reason(int error);

// The input named on the command line ("-" is standard input). The first
// reading keeps a copy of a stream that cannot be read again; rewind()
// starts the second.
class InputFile : public ByteInput {
 public:
  explicit InputFile(const std::string &path);
  ~InputFile() override;
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;
  std::size_t read(char *buf, std::size_t size) override;
  // Back to the first byte, for the second reading; throws Failure when a
  // regular file has changed since it was opened.
  void rewind();
  const std::string &name() const { return name_; }  // for messages

 private:
  int fd_ = -1;
  bool own_fd_ = false;
  int copy_fd_ = -1;  // the copy of a stream, or -1
  long long start_ = 0;
  long long size_ = 0, mtime_ns_ = 0;
  bool second_ = false;
  std::string name_;
};

// Buffered writes to a descriptor; the first error is kept and ends them.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) { buf_.reserve(kSize); }
  void put(std::string_view s) {
    if (buf_.size() + s.size() > kSize) drain();
    if (s.size() > kSize) {
      write_all(s);
    } else {
      buf_ += s;
    }
  }
  void put(char c) {
    if (buf_.size() == kSize) drain();
    buf_ += c;
  }
  // Everything written; false with error() set otherwise.
  bool flush() {
    drain();
    return error_ == 0;
  }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kSize = 1 << 20;
  void drain() {
    write_all(buf_);
    buf_.clear();
  }
  void write_all(std::string_view s);
  int fd_;
  int error_ = 0;
  std::string buf_;
};

// An output named on the command line. A regular file (or a new one, or the
// regular file a symbolic link names) is written under a temporary name
// beside it and renamed over it by commit(); a character device or a FIFO is
// written in place; anything else is refused. Until commit(), destruction
// removes the temporary file.
class OutputFile {
 public:
  explicit OutputFile(const std::string &path);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;
  int fd() const { return fd_; }
  // Throws Failure naming the file and the system's reason.
  void commit();
  // The error of a write through fd(), as a Failure.
  [[noreturn]] void failed(int error) const;

 private:
  std::string path_, target_, temporary_;
  int fd_ = -1;
};

}  // namespace varnex_cli
