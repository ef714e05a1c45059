// The keyboard is standard input. A terminal there is switched to no-echo,
// non-canonical input for the run, so that a single key press is seen at
// once and not shown; its settings are put back at every exit, the
// interrupt keys included. A pipe or a file there gives its bytes as keys,
// and once it is at its end no key will ever come, so nothing waits for one.
#include "platform/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

bool rawmode = false;  // the terminal's settings were changed and saved
struct termios saved;
int held = -1;           // a byte read ahead by keypending
bool ended = false;      // standard input is at its end, closed or failed
long long lastlook = 0;  // when a terminal was last asked for a key, in ms

// Milliseconds on a clock that only goes forward; cheap, no system call.
long long nowms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// A person cannot press keys faster than this, so a terminal is asked at
// most once in that time: the break test follows every warning, and a
// level-3 run over a large archive gives hundreds of thousands of them (a
// poll each cost 0.3 s in 423 526 warnings). Pipes and files are asked
// every time, since their keys are all there from the start.
constexpr long long lookgap = 10;

// Puts the terminal back. Safe inside a signal handler. SIGTTOU is held off
// so that a run moved to the background can still put the terminal back.
void restoreterm() {
  if (!rawmode) return;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetattr(0, TCSANOW, &saved);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The interrupt and termination signals still end the process at once, as
// their default would, but with the terminal as it was found.
void onsignal(int sig) {
  restoreterm();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void catchsignals() {
  static const int sigs[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (int sig : sigs) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

void kbdinit() {
  held = -1;
  ended = false;
  lastlook = 0;
  // A run in the background leaves the terminal alone: changing it would
  // stop the process.
  if (!isatty(0) || tcgetpgrp(0) != getpgrp() || tcgetattr(0, &saved) != 0) return;
  struct termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  rawmode = true;
  catchsignals();
  if (tcsetattr(0, TCSANOW, &raw) != 0) rawmode = false;
}

void kbdrestore() { restoreterm(); }

bool keypending() {
  if (held >= 0) return true;
  if (ended) return false;
  long long now = 0;
  if (rawmode) {
    now = nowms();
    if (now - lastlook < lookgap) return false;
  }
  struct pollfd p {};
  p.fd = 0;
  p.events = POLLIN;
  if (poll(&p, 1, 0) <= 0) {
    lastlook = now;  // only a look that found nothing makes the next one wait
    return false;
  }
  if (!(p.revents & POLLIN)) {
    // Hung up or not open, and nothing left to read.
    ended = true;
    return false;
  }
  unsigned char c;
  ssize_t got = read(0, &c, 1);
  if (got == 1) {
    held = c;
    return true;
  }
  if (got == 0 || (errno != EINTR && errno != EAGAIN)) ended = true;
  return false;
}

int readkey() {
  if (held >= 0) {
    int c = held;
    held = -1;
    return c;
  }
  while (!ended) {
    unsigned char c;
    ssize_t got = read(0, &c, 1);
    if (got == 1) return c;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) {
      // Standard input was left non-blocking: wait for it here instead.
      struct pollfd p {};
      p.fd = 0;
      p.events = POLLIN;
      poll(&p, 1, -1);
      continue;
    }
    ended = true;
  }
  return -1;
}

bool keybreak() {
  if (!keypending()) return false;
  while (keypending()) readkey();
  return true;
}
