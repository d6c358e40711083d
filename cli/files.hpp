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
  // regular file has changed since it was opened (its size or time).
  void rewind();
  // After the second reading: throws Failure when the bytes read differ from
  // the first reading's (a file rewritten in place, its size and time kept).
  void check_unchanged() const;
  const std::string &name() const { return name_; }  // for messages

 private:
  int fd_ = -1;
  bool own_fd_ = false;
  int copy_fd_ = -1;  // the copy of a stream, or -1
  long long start_ = 0;
  long long size_ = 0, mtime_ns_ = 0;
  bool second_ = false;
  std::string name_;
  // A digest of each reading's bytes, however they arrive in blocks.
  class Digest {
   public:
    void add(const char *p, std::size_t n);
    unsigned long long value() const;

   private:
    unsigned long long h_ = 0x243F6A8885A308D3ULL, carry_ = 0, count_ = 0;
    unsigned pending_ = 0;
  };
  Digest digest_[2];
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
// regular file a symbolic link names) is written to a temporary file in its
// directory: unnamed where the file system allows (O_TMPFILE, so that even
// SIGKILL leaves nothing), given a short name of its own by finish(), and
// renamed over the target by commit(), which checks the target once more
// first (a device, FIFO or directory put there meanwhile is left alone). A
// replaced file keeps its permissions without setuid and setgid, and its
// owner and group where the process may set them; it is a new file, so hard
// links to the old one keep the old contents. A character device or a FIFO
// is written in place; anything else is refused. Until commit(), a named
// temporary is removed by destruction, and by SIGINT, SIGTERM and SIGHUP
// once remove_temporaries_on_signals() has run.
class OutputFile {
 public:
  explicit OutputFile(const std::string &path);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;
  int fd() const { return fd_; }
  // Whether both name one file: the same device and inode after links, or,
  // for files that do not exist yet, the same name in the same directory.
  bool same_target(const OutputFile &other) const;
  // Written, flushed to the file and closed, under a name of its own:
  // throws Failure naming the file and the system's reason.
  void finish();
  // Put in place of the target; throws Failure.
  void commit();
  // The error of a write through fd(), as a Failure.
  [[noreturn]] void failed(int error) const;

 private:
  void name_temporary();
  std::string path_, target_, directory_, temporary_;
  int fd_ = -1;
  bool in_place_ = false;  // a device or FIFO, written where it is
  bool unnamed_ = false;   // an O_TMPFILE not linked yet
  int slot_ = -1;          // its place among the names removed on a signal
  bool exists_ = false;
  unsigned long long device_ = 0, inode_ = 0;  // the target's, or its directory's when it does not exist
};

// SIGINT, SIGTERM and SIGHUP remove the named temporaries, then end the run
// as the signal would have.
void remove_temporaries_on_signals();

}  // namespace varnex_cli
