/*
 * Lets an input be read twice with the same bytes, and replaces an output only once it is
 * complete. InputFile reads once, rewind() starts the second pass, and check_unchanged() compares
 * the digests of the two; a stream that cannot be rewound is copied to a temporary file during the
 * first pass. OutputFile writes to a temporary file in the target's directory, finish() names and
 * closes it, and commit() renames it over the target, in that order. Devices and FIFOs are written
 * directly. Named temporaries are also listed in a small global table, from which a signal handler
 * removes them.
 */
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace varnex_cli {
namespace {

long long mtime_ns(const struct stat &st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Loops because write may take only part of the bytes. The error is sticky: when it is already set
// on entry, nothing more is written.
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
  // Where O_TMPFILE fails, a named file is made and unlinked at once; the open descriptor keeps
  // its contents alive until it is closed.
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
  // A regular file can be rewound, but standard input may have been redirected with its offset
  // already past 0, so the second pass must return to this position. Anything else gives -1 and
  // gets a copy.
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
      digest_[second_ ? 1 : 0].add(buf, static_cast<std::size_t>(got));
      // The first pass over a stream saves each block before handing it out, so the copy holds
      // what the caller has seen.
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
  // Size and modification time reveal a change made before the second pass; one made during it is
  // left to the digests.
  if (copy_fd_ < 0) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size != size_ || mtime_ns(st) != mtime_ns_) {
      throw Failure(name_ + " changed while it was read");
    }
  }
}

// Meaningful only after both passes have read to the end, since each digest covers just the bytes
// read so far.
void InputFile::check_unchanged() const {
  if (copy_fd_ < 0 && digest_[0].value() != digest_[1].value()) throw Failure(name_ + " changed while it was read");
}

// Eight bytes at a time where they line up, each word multiplied in; the
// bytes that do not fill a word wait for the next block, so the value does
// not depend on where the reads cut the input.
void InputFile::Digest::add(const char *p, std::size_t n) {
  // Blocks of 5 and 11 bytes give the same two words as one of 16: the 5 wait in carry_, 3 more
  // complete the first word, and the other 8 are mixed directly. The carry puts the first byte in
  // the low bits, as memcpy does on a little-endian machine.
  auto mix = [this](unsigned long long word) {
    h_ = (h_ ^ word) * 0x9E3779B97F4A7C15ULL;
    h_ ^= h_ >> 31;
  };
  count_ += n;
  while (n > 0 && pending_ != 0) {
    carry_ |= static_cast<unsigned long long>(static_cast<unsigned char>(*p++)) << (8 * pending_);
    --n;
    if (++pending_ == 8) mix(carry_), carry_ = 0, pending_ = 0;
  }
  for (; n >= 8; p += 8, n -= 8) {
    unsigned long long word;
    std::memcpy(&word, p, sizeof word);
    mix(word);
  }
  for (; n > 0; --n) {
    carry_ |= static_cast<unsigned long long>(static_cast<unsigned char>(*p++)) << (8 * pending_);
    if (++pending_ == 8) mix(carry_), carry_ = 0, pending_ = 0;
  }
}

// The length is mixed in because a trailing zero byte leaves carry_ as it was: "a" and "a"
// followed by a NUL differ only in count_.
unsigned long long InputFile::Digest::value() const {
  unsigned long long h = (h_ ^ carry_ ^ (count_ << 3)) * 0xC2B2AE3D27D4EB4FULL;
  return h ^ (h >> 29);
}

// Does not throw; a failure stays in error_ and turns later calls into no-ops.
void Writer::write_all(std::string_view s) { write_fully(fd_, s.data(), s.size(), error_); }

namespace {

// The named temporaries that a signal must remove: fixed storage, written
// before a name is used and cleared after, read by the handler (which may
// only unlink and re-raise).
constexpr int kSlots = 2;
char g_names[kSlots][PATH_MAX];
volatile std::sig_atomic_t g_used[kSlots];

// The flag is set after the name is copied, so the handler cannot meet half a name. With no free
// slot, or a name too long, it returns -1 and the file merely goes without removal on a signal.
int take_slot(const std::string &name) {
  for (int k = 0; k < kSlots; ++k) {
    if (g_used[k] == 0 && name.size() < sizeof g_names[k]) {
      std::memcpy(g_names[k], name.c_str(), name.size() + 1);
      g_used[k] = 1;
      return k;
    }
  }
  return -1;
}

void give_slot(int &slot) {
  if (slot >= 0) g_used[slot] = 0;
  slot = -1;
}

extern "C" void remove_and_reraise(int signal_number) {
  for (int k = 0; k < kSlots; ++k) {
    if (g_used[k] != 0) ::unlink(g_names[k]);
  }
  // With the default action restored, the raised signal ends the process as if it had not been
  // caught.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// A short name in dir not taken yet: ".vx" and 12 hexadecimal digits, so that
// it fits beside a file name of any legal length.
std::string fresh_name(const std::string &dir, unsigned attempt) {
  static unsigned long long counter = 0;
  // The low 48 bits give the 12 digits. The counter makes successive calls differ, but a clash
  // with an existing file remains possible, so callers retry on EEXIST.
  const unsigned long long mix = (static_cast<unsigned long long>(::getpid()) << 32) ^
                                 static_cast<unsigned long long>(std::time(nullptr)) ^ (++counter * 0x9E3779B97F4A7C15ULL) ^
                                 attempt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "/.vx%012llx", mix & 0xFFFFFFFFFFFFULL);
  return dir + buf;
}

}  // namespace

void remove_temporaries_on_signals() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, remove_and_reraise);
}

OutputFile::OutputFile(const std::string &path) : path_(path), target_(path) {
  struct stat st {};
  exists_ = ::lstat(path.c_str(), &st) == 0;
  if (exists_ && S_ISLNK(st.st_mode)) {
    // Through the link: what it leads to is written in place or replaced.
    if (::stat(path.c_str(), &st) != 0) {
      throw Failure("cannot write " + path + ": it is a symbolic link to nothing that exists");
    }
    char resolved[PATH_MAX];
    // The resolved path makes the later rename replace the file itself and not the link.
    if (S_ISREG(st.st_mode)) {
      if (::realpath(path.c_str(), resolved) == nullptr) failed(errno);
      target_ = resolved;
    }
  }
  const auto slash = target_.find_last_of('/');
  // "out.csv" gives ".", "/out.csv" gives "/" and "a/out.csv" gives "a". Keeping the temporary
  // here lets rename work within one directory.
  directory_ = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
  if (exists_) {
    device_ = st.st_dev;
    inode_ = st.st_ino;
  } else {
    struct stat dir {};
    if (::stat(directory_.c_str(), &dir) != 0) failed(errno);
    device_ = dir.st_dev;
    inode_ = dir.st_ino;
  }
  if (exists_ && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw Failure("cannot write " + path + ": " + system_reason(errno));
    in_place_ = true;
    return;
  }
  if (exists_ && !S_ISREG(st.st_mode)) {
    throw Failure("cannot write " + path + ": " +
                  (S_ISDIR(st.st_mode) ? system_reason(EISDIR) : std::string("it is not a regular file")));
  }
  // Unnamed where the file system has O_TMPFILE and /proc can name it later.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    unnamed_ = fd_ >= 0;
  }
  if (fd_ < 0) {
    for (unsigned attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
      temporary_ = fresh_name(directory_, attempt);
      // The slot is taken before the file is created, so a signal just after the open still finds
      // the name.
      slot_ = take_slot(temporary_);
      fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ < 0) {
        const int error = errno;
        give_slot(slot_);
        temporary_.clear();
        if (error != EEXIST) throw Failure("cannot write " + path + ": " + system_reason(error));
      }
    }
    if (fd_ < 0) throw Failure("cannot write " + path + ": no free temporary name in " + directory_);
  }
  // The owner, group and permissions the file has (without setuid and
  // setgid), or those a new file gets. Owner and group first: changing them
  // may clear the mode's upper bits.
  mode_t mode = 0;
  if (exists_) {
    // Changing the owner usually needs privilege, so a refusal falls back to the group alone; -1
    // leaves the owner as it is.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
    mode = st.st_mode & 01777;
  } else {
    // The mask can only be read by setting it, hence the immediate restore. A mask of 022 gives a
    // new file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd_, mode);
}

// Without a commit, the temporary is removed and the target stays untouched; an unnamed one
// vanishes on close.
OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  give_slot(slot_);
}

// Existing files match by device and inode, so hard links count as the same. For two new files
// those fields identify the directories, and the last path component must match too.
bool OutputFile::same_target(const OutputFile &other) const {
  if (device_ != other.device_ || inode_ != other.inode_ || exists_ != other.exists_) return false;
  if (exists_) return true;
  const auto name = [](const std::string &t) { return t.substr(t.find_last_of('/') + 1); };
  return name(target_) == name(other.target_);
}

void OutputFile::name_temporary() {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temporary_ = fresh_name(directory_, attempt);
    slot_ = take_slot(temporary_);
    // The /proc entry is a symbolic link to the open file, so it must be followed, and the
    // descriptor must still be open.
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      unnamed_ = false;
      return;
    }
    const int error = errno;
    give_slot(slot_);
    temporary_.clear();
    if (error != EEXIST) failed(error);
  }
  throw Failure("cannot write " + path_ + ": no free temporary name in " + directory_);
}

void OutputFile::finish() {
  // Naming comes before the close, which would discard an unnamed file. fd_ is cleared first so
  // that the destructor does not close it again if the close reports an error.
  if (unnamed_) name_temporary();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) failed(errno);
}

void OutputFile::commit() {
  if (in_place_) return;
  // The target once more, just before: a device, FIFO or directory put in
  // its place during the run is not replaced.
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw Failure("cannot write " + path_ + ": it became " +
                  (S_ISDIR(st.st_mode) ? "a directory" : "a device or FIFO") + " during the run; it is left alone");
  }
  // On success the temporary name no longer exists, so it is forgotten and its slot freed; on
  // failure the destructor still removes it.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) failed(errno);
  temporary_.clear();
  give_slot(slot_);
}

void OutputFile::failed(int error) const {
  throw Failure("cannot write " + path_ + ": " + system_reason(error));
}

}  // namespace varnex_cli
