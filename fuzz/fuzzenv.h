// What the fuzz targets of the reference lists and the scanner share: the
// standard streams set so that nothing a run prints or reads can get in the
// way, a scratch file that holds each input, and the table of exit codes
// that a loader or the scanner may hand back.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/output.h"

/// Points standard input and standard output at the null device, so that a
/// key check never sees a byte and the report goes nowhere, and gives up the
/// controlling terminal, so that console text goes nowhere. Plain output.
inline void fuzzstreams() {
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty >= 0) {
    ::ioctl(tty, TIOCNOTTY);
    ::close(tty);
  }
  int null = ::open("/dev/null", O_RDWR);
  if (null < 0) std::abort();
  ::dup2(null, 0);
  ::dup2(null, 1);
  if (null > 1) ::close(null);
  outinit(false);
}

/// A file in the temporary folder, made once, that each input is written
/// to; removed when the process ends normally.
struct scratchfile {
  std::string path;
  /// Makes the file; tag goes into its name.
  explicit scratchfile(const char* tag) {
    std::string name = std::string("/tmp/trellox-fuzz-") + tag + "-XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0) std::abort();
    ::close(fd);
    path = name;
  }
  ~scratchfile() { ::unlink(path.c_str()); }
  /// Replaces the file's contents with exactly these n bytes.
  void put(const void* data, std::size_t n) const {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) std::abort();
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      ssize_t done = ::write(fd, p, n);
      if (done <= 0) std::abort();
      p += done;
      n -= static_cast<std::size_t>(done);
    }
    ::close(fd);
  }
  /// The same for a text.
  void put(const std::string& text) const { put(text.data(), text.size()); }
};

/// True when code is one that a loader or the scanner may end a run with.
inline bool tablecode(int code) {
  static const int codes[] = {3, 6, 7, 9, 11, 13, 25};
  for (int c : codes) {
    if (c == code) return true;
  }
  return false;
}
