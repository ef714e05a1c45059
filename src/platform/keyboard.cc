// The keyboard is standard input. A terminal there is switched to no-echo,
// non-canonical input for the run, so that a single key press is seen at
// once and not shown; its settings are put back at every way out, every
// signal that ends the process included, and while the process is stopped.
// A pipe or a file there gives its bytes as keys, and once it is at its end
// no key will ever come, so nothing waits for one.
#include "platform/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>

namespace {

// The terminal's settings were saved and raw mode set; cleared once they
// are put back for good.
volatile sig_atomic_t rawmode = false;
struct termios saved;
struct termios raw;
int held = -1;           // a byte read ahead by keypending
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
void setterm(const struct termios& t) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetattr(0, TCSANOW, &t);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void restoreterm() {
  if (rawmode) setterm(saved);
}

// Lets the default action of sig happen now: the process ends, or stops.
void takedefault(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void catchsignal(int sig, void (*handler)(int));

// Every signal whose default ends the process still ends it at once, as
// that default would, but with the terminal as it was found. A broken
// report pipe so ends the run quietly, as it ends other programs.
void onsignal(int sig) {
  restoreterm();
  takedefault(sig);
}

// A stop from the keyboard or from the background puts the terminal back
// while the process is stopped; once it goes on, SIGCONT sets raw mode again.
void onstop(int sig) {
  int keep = errno;
  restoreterm();
  takedefault(sig);
  catchsignal(sig, onstop);
  errno = keep;
}

// Raw mode again when the process goes on in the foreground; a run sent on
// into the background leaves the terminal to the shell.
void oncontinue(int) {
  int keep = errno;
  if (rawmode && tcgetpgrp(0) == getpgrp()) setterm(raw);
  errno = keep;
}

void catchsignal(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void catchsignals() {
  static const int ending[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGXFSZ,
                               SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};
  static const int stopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};
  // A signal the process was started with ignored stays ignored.
  auto ignored = [](int sig) {
    struct sigaction now;
    return sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN;
  };
  for (int sig : ending) {
    if (!ignored(sig)) catchsignal(sig, onsignal);
  }
  for (int sig : stopping) {
    if (!ignored(sig)) catchsignal(sig, onstop);
  }
  catchsignal(SIGCONT, oncontinue);
}

}  // namespace

// Standard input is at its end, closed or failed. No key is held then: a
// held key is handed over before standard input is read again.
bool keyboardstate::over = false;

namespace {
using keyboardstate::over;
}

void kbdinit() {
  held = -1;
  over = false;
  lastlook = 0;
  // A run in the background leaves the terminal alone: changing it would
  // stop the process.
  if (!isatty(0) || tcgetpgrp(0) != getpgrp() || tcgetattr(0, &saved) != 0) return;
  raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  rawmode = true;
  catchsignals();
  if (tcsetattr(0, TCSANOW, &raw) != 0) rawmode = false;
}

void kbdrestore() {
  restoreterm();
  rawmode = false;
}

bool keypending(bool now) {
  if (held >= 0) return true;
  if (over) return false;
  long long at = 0;
  if (rawmode && !now) {
    at = nowms();
    if (at - lastlook < lookgap) return false;
  }
  struct pollfd p {};
  p.fd = 0;
  p.events = POLLIN;
  if (poll(&p, 1, 0) <= 0) {
    lastlook = at;  // only a look that found nothing makes the next one wait
    return false;
  }
  if (!(p.revents & POLLIN)) {
    // Hung up or not open, and nothing left to read.
    over = true;
    return false;
  }
  unsigned char c;
  ssize_t got = read(0, &c, 1);
  if (got == 1) {
    held = c;
    return true;
  }
  if (got == 0 || (errno != EINTR && errno != EAGAIN)) over = true;
  return false;
}

void flushkeys() {
  held = -1;
  if (over) return;
  if (rawmode) {
    tcflush(0, TCIFLUSH);
    return;
  }
  // Only the bytes waiting now, as many as the input says it holds, or one
  // buffer where it cannot tell (the zero device): an input that never runs
  // dry cannot keep the discard going.
  char buf[4096];
  int waiting = 0;
  std::size_t left =
      ioctl(0, FIONREAD, &waiting) == 0 ? static_cast<std::size_t>(waiting) : sizeof buf;
  while (left > 0) {
    struct pollfd p {};
    p.fd = 0;
    p.events = POLLIN;
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    ssize_t got = read(0, buf, left < sizeof buf ? left : sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    if (got <= 0) {
      over = true;
      return;
    }
    left -= static_cast<std::size_t>(got);
  }
}

int readkey() {
  if (held >= 0) {
    int c = held;
    held = -1;
    return c;
  }
  while (!over) {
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
    over = true;
  }
  return -1;
}

bool keybreak(bool now) {
  if (!keypending(now)) return false;
  flushkeys();
  return true;
}
