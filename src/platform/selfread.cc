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
  data.clear();
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[64 * 1024];
  bool ok = true;
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    data.append(buf, static_cast<std::size_t>(got));
  }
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
