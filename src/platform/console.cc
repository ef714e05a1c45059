// The console is the controlling terminal, opened once on first use. Text
// for it goes straight to the terminal whatever standard output is
// redirected to; a process without a terminal simply shows nothing.
#include "platform/console.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/vformat.h"

namespace {

// -2 until the terminal has been tried, -1 when there is none.
int ttyfd = -2;

int console() {
  if (ttyfd == -2) {
    ttyfd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (ttyfd < 0) ttyfd = -1;
  }
  return ttyfd;
}

// Whether the terminal's line holds text written since its last line end.
bool linetext = false;

// Console text is a courtesy: a write that fails is given up, never reported.
void conwrite(const char* text, std::size_t n) {
  int fd = console();
  if (fd < 0) return;
  for (std::size_t i = 0; i < n; i++) {
    if (text[i] == '\n') {
      linetext = false;
    } else if (text[i] != '\r') {
      linetext = true;
    }
  }
  while (n > 0) {
    ssize_t done = ::write(fd, text, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    text += done;
    n -= static_cast<std::size_t>(done);
  }
}

// The count is shown at most this often: a terminal that redraws a number
// for every warning would slow the scan down to its own speed.
constexpr long long countgap = 100;  // milliseconds

long long nowms() {
  struct timespec t;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool counted = false;   // a count has been shown
bool countdue = false;  // lastcount has not been shown yet
long long countat = 0;
unsigned long long lastcount = 0;

// The locale is set only to ask for its character set and is put back at
// once: nothing else in the program may depend on it.
bool utf8locale() {
  static const bool utf8 = [] {
    std::string saved = std::setlocale(LC_CTYPE, nullptr);
    bool yes = std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, saved.c_str());
    return yes;
  }();
  return utf8;
}

// A terminal without cursor control would print the sequences as text.
bool cursorcontrol() {
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

void showcount(unsigned long long count) {
  char text[32];
  int n = std::snprintf(text, sizeof text, "\r%llu", count);
  conwrite(text, static_cast<std::size_t>(n));
  countdue = false;
}

}  // namespace

bool isdevice(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

bool utf8terminal(int fd) { return ::isatty(fd) && utf8locale(); }

void conclear() {
  static const char clear[] = "\x1b[H\x1b[2J";
  if (cursorcontrol()) conwrite(clear, sizeof clear - 1);
}

void conprint(const char* format, ...) {
  char buf[1024];
  std::string big;
  std::va_list ap;
  va_start(ap, format);
  std::string_view text = vformat(buf, sizeof buf, big, format, ap);
  va_end(ap);
  conwrite(text.data(), text.size());
}

void concount(unsigned long long count) {
  lastcount = count;
  // Without a terminal nothing is shown: no clock is read for it.
  if (console() < 0) return;
  long long now = nowms();
  if (counted && now - countat < countgap) {
    countdue = true;
    return;
  }
  counted = true;
  countat = now;
  showcount(count);
}

void concountdone() {
  if (countdue) showcount(lastcount);
}

void conend() {
  if (linetext) conwrite("\r\n", 2);
}
