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

/// Points standard output at the null device.
inline void nullout() {
  int null = ::open("/dev/null", O_WRONLY);
  if (null < 0) std::abort();
  ::dup2(null, 1);
  if (null > 1) ::close(null);
}

/// Points standard input and standard output at the null device, so that a
/// key check never sees a byte and the report goes nowhere, and gives up the
/// controlling terminal, so that console text goes nowhere. Plain output.
inline void fuzzstreams() {
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty >= 0) {
    ::ioctl(tty, TIOCNOTTY);
    ::close(tty);
  }
  int null = ::open("/dev/null", O_RDONLY);
  if (null < 0) std::abort();
  ::dup2(null, 0);
  if (null > 0) ::close(null);
  nullout();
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
  /// The file's contents.
  std::string get() const {
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    char buf[65536];
    ssize_t got;
    while ((got = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
  }
  /// Makes the file empty and puts it on descriptor fd.
  void redirect(int fd) const {
    int f = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    if (f < 0) std::abort();
    ::dup2(f, fd);
    ::close(f);
  }
};

/// True when code is one that a loader or the scanner may end a run with.
inline bool tablecode(int code) {
  static const int codes[] = {3, 6, 7, 9, 11, 13, 25};
  for (int c : codes) {
    if (c == code) return true;
  }
  return false;
}
