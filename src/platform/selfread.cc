// The program's own file, read whole for the self-check.
#include "platform/selfread.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the whole file at path into data, bytes as they are.
bool readall(const char* path, std::string& data) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // Read straight into data, without a copy through a buffer of its own.
  data.clear();
  std::size_t held = 0;
  std::size_t want = static_cast<std::size_t>(st.st_size) + 1;  // the end is seen in one read more
  bool ok = true;
  for (;;) {
    // Grown only once it is full: the read that sees the end goes into the
    // byte left over, so that the whole file is never copied to a larger
    // string (0.34 million instructions and 80 pages a run, 266 KB).
    if (held == data.size()) data.resize(held + want);
    ssize_t got = ::read(fd, data.data() + held, data.size() - held);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    held += static_cast<std::size_t>(got);
    want = 64 * 1024;
  }
  data.resize(held);
  ::close(fd);
  return ok;
}

}  // namespace

bool readself(const char* argv0, std::string& data, std::string& path) {
  static const char self[] = "/proc/self/exe";
  char real[PATH_MAX];
  ssize_t n = ::readlink(self, real, sizeof real - 1);
  if (n > 0) {
    path.assign(real, static_cast<std::size_t>(n));
    if (readall(self, data)) return true;
  }
  if (argv0 && *argv0) {
    path = argv0;
    if (readall(argv0, data)) return true;
  } else if (n <= 0) {
    path.clear();
  }
  data.clear();
  return false;
}
