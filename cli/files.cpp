/*
 * Wraps the descriptors that input is read from and output is written to. InputFile can serve its
 * bytes twice: read(), then rewind(), then read() again, with a stream copied to a temporary file
 * during the first pass because it cannot be sought. OutputFile gathers a regular file's new
 * content in a temporary file, which commit() renames over the target; destroyed without a commit,
 * it deletes the temporary. Writer keeps a write error in error_ instead of throwing.
 */
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace varnex_cli {
namespace {

long long mtime_ns(const struct stat &st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// error is read as well as set: when it is nonzero on entry nothing is written, so calls that
// share the variable stop after the first failure. write may take fewer bytes than asked, hence
// the loop.
void write_fully(int fd, const char *p, std::size_t n, int &error) {
  while (n > 0 && error == 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    p += put;
    n -= static_cast<std::size_t>(put);
  }
}

// An unlinked file in TMPDIR (or /tmp) for the copy of a stream.
int temporary_copy() {
  const char *dir = std::getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') dir = "/tmp";
  // O_TMPFILE makes a file without a name; where that fails, a named one is made and unlinked at
  // once. Either way the space is freed when the descriptor is closed.
  int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string name = std::string(dir) + "/varnex-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) {
    throw Failure("cannot keep a copy of the input in " + std::string(dir) + ": " + system_reason(errno));
  }
  return fd;
}

}  // namespace

std::string system_reason(int error) { return std::strerror(error); }

InputFile::InputFile(const std::string &path) : name_(path == "-" ? "standard input" : path) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throw Failure("cannot read " + name_ + ": " + system_reason(errno));
    own_fd_ = true;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw Failure("cannot read " + name_ + ": " + system_reason(errno));
  if (S_ISDIR(st.st_mode)) throw Failure("cannot read " + name_ + ": " + system_reason(EISDIR));
  // Standard input may be a regular file already read in part, so the current position, not 0, is
  // what rewind() returns to. A pipe or terminal gives -1 and gets a copy.
  const off_t here = S_ISREG(st.st_mode) ? ::lseek(fd_, 0, SEEK_CUR) : -1;
  if (here >= 0) {
    start_ = here;
    size_ = st.st_size;
    mtime_ns_ = mtime_ns(st);
  } else {
    copy_fd_ = temporary_copy();
  }
}

InputFile::~InputFile() {
  if (own_fd_) ::close(fd_);
  if (copy_fd_ >= 0) ::close(copy_fd_);
}

std::size_t InputFile::read(char *buf, std::size_t size) {
  const int fd = second_ && copy_fd_ >= 0 ? copy_fd_ : fd_;
  for (;;) {
    const ssize_t got = ::read(fd, buf, size);
    if (got >= 0) {
      // Only the first pass fills the copy, so rewind() brings back just what was read before it.
      if (got > 0 && !second_ && copy_fd_ >= 0) {
        int error = 0;
        write_fully(copy_fd_, buf, static_cast<std::size_t>(got), error);
        if (error != 0) throw Failure("cannot keep a copy of " + name_ + ": " + system_reason(error));
      }
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) throw ReadError("cannot read " + name_, errno);
  }
}

void InputFile::rewind() {
  second_ = true;
  const int fd = copy_fd_ >= 0 ? copy_fd_ : fd_;
  if (::lseek(fd, copy_fd_ >= 0 ? 0 : start_, SEEK_SET) < 0) {
    throw Failure("cannot read " + name_ + " again: " + system_reason(errno));
  }
  // A file without a copy is read again in place, so a changed size or modification time means the
  // two passes could see different data.
  if (copy_fd_ < 0) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size != size_ || mtime_ns(st) != mtime_ns_) {
      throw Failure(name_ + " changed while it was read");
    }
  }
}

void Writer::write_all(std::string_view s) { write_fully(fd_, s.data(), s.size(), error_); }

OutputFile::OutputFile(const std::string &path) : path_(path), target_(path) {
  struct stat st {};
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    // Through the link: what it leads to is written in place or replaced.
    if (::stat(path.c_str(), &st) != 0) {
      throw Failure("cannot write " + path + ": it is a symbolic link to nothing that exists");
    }
    char resolved[PATH_MAX];
    // rename would replace the link itself, so the target becomes the resolved path and the link
    // survives.
    if (S_ISREG(st.st_mode)) {
      if (::realpath(path.c_str(), resolved) == nullptr) failed(errno);
      target_ = resolved;
    }
  }
  // A device or FIFO is opened directly; temporary_ stays empty, and commit() then only closes it.
  if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw Failure("cannot write " + path + ": " + system_reason(errno));
    return;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    throw Failure("cannot write " + path + ": " +
                  (S_ISDIR(st.st_mode) ? system_reason(EISDIR) : std::string("it is not a regular file")));
  }
  // The temporary sits in the target's own directory because rename does not work across file
  // systems: 'out/a.csv' gives 'out/.a.csv.varnex-' plus six characters that mkostemp fills in.
  const auto slash = target_.find_last_of('/');
  temporary_ = (slash == std::string::npos ? std::string() : target_.substr(0, slash + 1)) + "." +
               target_.substr(slash == std::string::npos ? 0 : slash + 1) + ".varnex-XXXXXX";
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    temporary_.clear();
    throw Failure("cannot write " + path + ": " + system_reason(errno));
  }
  // The permissions the file has, or those a new file gets.
  mode_t mode = 0;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 a new
    // file gets 0666 & ~022 = 0644, where mkostemp alone would leave 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd_, mode);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::commit() {
  const int fd = fd_;
  // Cleared before the close, so that the destructor does not close the same number again when
  // this throws.
  fd_ = -1;
  if (::close(fd) != 0) failed(errno);
  if (!temporary_.empty()) {
    // If the rename fails, temporary_ is still set and the destructor deletes the file; after
    // success it is cleared, as that name is gone.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) failed(errno);
    temporary_.clear();
  }
}

void OutputFile::failed(int error) const {
  throw Failure("cannot write " + path_ + ": " + system_reason(error));
}

}  // namespace varnex_cli
