// What counts as a character device, and reading the program's own file.
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/selfread.h"
#include "scratch.h"

namespace {

TEST(console, isdeviceonlyforcharacterdevices) {
  scratch tmp;
  std::string file = tmp.write("plain.txt", "x");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  struct {
    const char* name;
    int fd;
    bool device;
  } rows[] = {
      {"null device", open("/dev/null", O_WRONLY), true},
      {"plain file", open(file.c_str(), O_RDONLY), false},
      {"directory", open(tmp.dir().c_str(), O_RDONLY), false},
      {"pipe", fds[1], false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A failed open gives -1, which isdevice also answers with false, so without this check the
    // rows expecting false could pass without testing anything.
    ASSERT_GE(row.fd, 0);
    EXPECT_EQ(isdevice(row.fd), row.device);
    // Closes the pipe's write end as well; the read end is left for after the loop.
    close(row.fd);
  }
  close(fds[0]);
  // Closed now: no longer anything.
  EXPECT_FALSE(isdevice(rows[0].fd));
  EXPECT_FALSE(isdevice(-1));
}

TEST(selfread, readstherunningprogram) {
  std::string data;
  std::string path;
  ASSERT_TRUE(readself("no-such-program", data, path));
  char real[4096];
  ssize_t n = readlink("/proc/self/exe", real, sizeof real);
  ASSERT_GT(n, 0);
  // readlink writes no NUL, so the string is built from the n bytes it reports.
  EXPECT_EQ(path, std::string(real, n));
  EXPECT_EQ(data, slurp(path));
  // The literal is split because E is a hex digit and would otherwise join the \x7f escape.
  EXPECT_EQ(data.compare(0, 4,
                         "\x7f"
                         "ELF"),
            0);
}

}  // namespace
