// The floor a filelist scan is measured against: each file read with
// read(2) into one buffer of 256 KiB, the same size as the program's, and
// cut into lines by memchr from line feed to line feed. It prints the
// number of lines and the number of lines that begin with a blank, so
// that every line is looked at and the loop cannot be left out.
//
//   lineloop FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t bufsize = 256 * 1024;
char buf[bufsize];

struct counts {
  unsigned long long lines = 0;
  unsigned long long blank = 0;
};

// Counts the lines of one file; a line cut by the end of the buffer moves
// to its front before the next read. Returns false on a read error.
bool countlines(int fd, counts& c) {
  std::size_t held = 0;
  for (;;) {
    ssize_t got = ::read(fd, buf + held, bufsize - held);
    if (got < 0) return false;
    if (got == 0) break;
    const char* p = buf;
    const char* end = buf + held + static_cast<std::size_t>(got);
    while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      ++c.lines;
      c.blank += *p == ' ';
      p = static_cast<const char*>(nl) + 1;
    }
    held = static_cast<std::size_t>(end - p);
    // A line longer than the buffer counts in pieces.
    if (held == bufsize) held = 0;
    std::memmove(buf, p, held);
  }
  if (held > 0) ++c.lines;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  counts c;
  for (int i = 1; i < argc; ++i) {
    int fd = ::open(argv[i], O_RDONLY);
    if (fd < 0 || !countlines(fd, c)) {
      std::perror(argv[i]);
      return 1;
    }
    ::close(fd);
  }
  std::printf("%llu lines, %llu begin with a blank\n", c.lines, c.blank);
  return 0;
}
