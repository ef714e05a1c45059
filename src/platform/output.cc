// Standard output and standard error as DOS text streams. Standard output
// goes through one large buffer, written out at the end of every call when
// it is a character device (so that it keeps its order with standard error
// and the console) and only when full otherwise. A write that fails, a full
// disk say, is remembered and everything after it is dropped.
#include "platform/output.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>

#include "platform/bytescan.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/vformat.h"

namespace {

constexpr std::size_t usualsize = 64 * 1024;
char usualbuf[usualsize];
// The buffer and its size; only the tests give it another.
char* outbuf = usualbuf;
std::size_t outsize = usualsize;
std::unique_ptr<char[]> testbuf;
std::size_t used = 0;
bool device = false;
bool failed = false;
bool crlf = true;  // "\n" goes out as CR LF

// How outfrom shows a byte on a character device.
enum : unsigned char { asis, linefeed, caret, hex, cp437 };

struct showtable {
  unsigned char kind[256];
  constexpr showtable(bool utf8) : kind() {
    for (int c = 0; c < 256; c++) {
      if (c == '\n') {
        kind[c] = linefeed;
      } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
        kind[c] = caret;
      } else if (c >= 0x80 && utf8) {
        // 0x80-0x9F are letters in CP437 (Ç ü é ...). In UTF-8 they go out
        // as two bytes from 0xC3 on, which no terminal takes for a control,
        // so on a UTF-8 terminal they need no \xNN form.
        kind[c] = cp437;
      } else if (c >= 0x80 && c <= 0x9F) {
        kind[c] = hex;
      } else {
        kind[c] = asis;
      }
    }
  }
};

constexpr showtable shown(false);     // any character device
constexpr showtable shownutf8(true);  // a terminal whose character set is UTF-8
const showtable* showing = &shown;

// Writes all n bytes, going on after a partial write or an interrupt. A
// descriptor left non-blocking (a slow pipe) is waited for: it is full for
// now, not failed.
// Waits until fd takes bytes again. Kept out of line: the writes of the
// report, inlined into the buffer's own code, stay as small as they were.
[[gnu::noinline]] bool waitwritable(int fd) {
  struct pollfd w {};
  w.fd = fd;
  w.events = POLLOUT;
  return ::poll(&w, 1, -1) >= 0 || errno == EINTR;
}

bool writeall(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitwritable(fd)) return false;
      continue;
    }
    if (done <= 0) return false;
    p += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

void flushout() {
  if (used > 0 && !failed && !writeall(1, outbuf, used)) failed = true;
  used = 0;
}

// Appends raw bytes to the buffer, writing it out each time it is full.
void emit(const char* p, std::size_t n) {
  while (!failed && n > outsize - used) {
    std::size_t k = outsize - used;
    std::memcpy(outbuf + used, p, k);
    used += k;
    p += k;
    n -= k;
    flushout();
  }
  if (failed) return;
  std::memcpy(outbuf + used, p, n);
  used += n;
}

// Appends text with every line feed turned into CR LF. When the buffer has
// room for the text at its longest, every byte a line feed, it goes
// straight in: about 320 instructions for a four-line warning, against 615
// through emit.
void putdos(const char* p, std::size_t n) {
  if (!crlf) {
    emit(p, n);
    return;
  }
  if (n <= (outsize - used) / 2) {
    used = static_cast<std::size_t>(putcrlf(outbuf + used, p, n) - outbuf);
    return;
  }
  const char* end = p + n;
  while (p < end) {
    const void* nl = std::memchr(p, '\n', end - p);
    if (!nl) {
      emit(p, end - p);
      return;
    }
    const char* stop = static_cast<const char*>(nl);
    emit(p, stop - p);
    emit("\r\n", 2);
    p = stop + 1;
  }
}

// The form in which a terminal is shown byte c: a line feed as CR LF, a
// control byte in caret notation, 0x80-0x9F as \xNN, or on a UTF-8
// terminal 0x80-0xFF as their CP437 characters. Returns its length.
std::size_t showbyte(unsigned char c, char* text, const showtable& table) {
  static const char digits[] = "0123456789ABCDEF";
  switch (table.kind[c]) {
    case linefeed:
      if (!crlf) {
        text[0] = '\n';
        return 1;
      }
      std::memcpy(text, "\r\n", 2);
      return 2;
    case caret:
      text[0] = '^';
      text[1] = static_cast<char>(c ^ 0x40);
      return 2;
    case hex:
      text[0] = '\\';
      text[1] = 'x';
      text[2] = digits[c >> 4];
      text[3] = digits[c & 15];
      return 4;
    case cp437:
      return cp437utf8(c, text);
    default:
      text[0] = static_cast<char>(c);
      return 1;
  }
}

// Appends file bytes the way a terminal should see them: nothing in them
// may move the cursor, change colours or start an escape sequence.
void putvisible(const char* p, std::size_t n) {
  const unsigned char* q = reinterpret_cast<const unsigned char*>(p);
  const unsigned char* end = q + n;
  while (q < end) {
    const unsigned char* run = q;
    while (q < end && showing->kind[*q] == asis) ++q;
    emit(reinterpret_cast<const char*>(run), q - run);
    if (q == end) return;
    char text[4];
    emit(text, showbyte(*q++, text, *showing));
  }
}

// Appends file text whose line ends are CR LF the way a terminal should see
// it: the CR of a line end is the one a line feed is shown with, and any
// other CR is a file byte, shown as outfrom shows it.
void putvisibledos(const char* p, std::size_t n) {
  const char* end = p + n;
  while (p < end) {
    const void* nl = std::memchr(p, '\n', end - p);
    const char* stop = nl ? static_cast<const char*>(nl) : end;
    const char* body = nl && stop > p && stop[-1] == '\r' ? stop - 1 : stop;
    putvisible(p, body - p);
    if (!nl) return;
    emit("\r\n", 2);
    p = stop + 1;
  }
}

// putcrlf a line feed at a time.
[[gnu::noinline]] char* putcrlfplain(char* p, const char* text, std::size_t n) {
  const char* end = text + n;
  while (text < end) {
    const void* nl = std::memchr(text, '\n', static_cast<std::size_t>(end - text));
    const char* stop = nl ? static_cast<const char*>(nl) : end;
    std::size_t k = static_cast<std::size_t>(stop - text);
    std::memcpy(p, text, k);
    p += k;
    if (!nl) break;
    p[0] = '\r';
    p[1] = '\n';
    p += 2;
    text = stop + 1;
  }
  return p;
}

// Where the line feeds of 16 bytes are found by vector instructions
// (bytescan.h), putcrlf takes 16 bytes at a time; elsewhere a line feed at
// a time.
#ifdef TRELLOX_SSE2
// The last bytes of putcrlfwide's text, from text to end, when a line feed
// stands among the 16 that end it before the last byte: mask marks the
// line feeds of the bytes still to put, its bit 0 text[0].
[[gnu::noinline]] char* putcrlfrest(char* p, const char* text, const char* end, unsigned mask) {
  while (mask != 0) {
    unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
    std::memcpy(p, text, k);
    p[k] = '\r';
    p[k + 1] = '\n';
    p += k + 2;
    text += k + 1;
    mask >>= k + 1;
  }
  std::size_t left = static_cast<std::size_t>(end - text);
  std::memcpy(p, text, left);
  return p + left;
}

// putcrlf for n of at least 16, in one pass of 16 bytes at a time: each is
// stored whole and its first line feed, if any, made CR LF, the text going
// on after it. More than 16 bytes of text are left at each, so the 17
// bytes written never pass the end of what is put. The last 1 to 16 bytes
// go out with the 16 that end the text, stored where those 16 belong: the
// ones before them already stand there unchanged when no line feed is
// among them, and a line feed last becomes CR LF. A warning's remainder
// (level 3, generated filelists, about 80 bytes) took about 99
// instructions with a search and a copy; this about 64.
char* putcrlfwide(char* p, const char* text, std::size_t n) {
  const char* end = text + n;
  const char* last = end - 16;
  while (text < last) {
    unsigned m = feedsamong(text);
    std::memcpy(p, text, 16);
    if (m == 0) {
      p += 16;
      text += 16;
      continue;
    }
    unsigned k = static_cast<unsigned>(__builtin_ctz(m));
    p[k] = '\r';
    p[k + 1] = '\n';
    p += k + 2;
    text += k + 1;
  }
  std::size_t left = static_cast<std::size_t>(end - text);
  unsigned m = feedsamong(end - 16);
  if ((m & 0x7FFF) != 0) return putcrlfrest(p, text, end, m >> (16 - left));
  std::memcpy(p + left - 16, end - 16, 16);
  p += left;
  if (m == 0) return p;
  p[-1] = '\r';
  *p = '\n';
  return p + 1;
}
#endif

void endcall() {
  if (device) flushout();
}

bool isopen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Opens path with flags onto fd, the lowest descriptor not open.
void takefd(int fd, const char* path, int flags) {
  int got = ::open(path, flags);
  if (got >= 0 && got != fd) ::close(got);
}

}  // namespace

void openstd() {
  // Opened in order, each takes the lowest free descriptor: the one closed.
  if (!isopen(0)) takefd(0, "/dev/null", O_RDONLY);
  // A directory opened for reading: every write to it fails, and it is no
  // character device, so the run goes on as with standard output closed.
  if (!isopen(1)) takefd(1, "/", O_RDONLY | O_DIRECTORY);
  if (!isopen(2)) takefd(2, "/dev/null", O_WRONLY);
}

void outinit(bool isdev, bool utf8) {
  device = isdev;
  showing = utf8 ? &shownutf8 : &shown;
  failed = false;
}

void outcrlf(bool on) { crlf = on; }

void outwrite(const char* text, std::size_t n) {
  if (failed) return;
  putdos(text, n);
  endcall();
}

void outprintf(const char* format, ...) {
  if (failed) return;
  char buf[1024];
  std::string big;
  std::va_list ap;
  va_start(ap, format);
  std::string_view text = vformat(buf, sizeof buf, big, format, ap);
  va_end(ap);
  putdos(text.data(), text.size());
  endcall();
}

void outfrom(const char* text, std::size_t n) {
  if (failed) return;
  if (device) {
    putvisible(text, n);
  } else {
    putdos(text, n);
  }
  endcall();
}

void outfromdos(const char* text, std::size_t n) {
  if (failed) return;
  if (device) {
    putvisibledos(text, n);
  } else {
    emit(text, n);
  }
  endcall();
}

char* outroom(std::size_t n) {
  if (device || failed || n > outsize) return nullptr;
  if (outsize - used < n) flushout();
  return failed ? nullptr : outbuf + used;
}

void outtake(const char* end) { used = static_cast<std::size_t>(end - outbuf); }

char* putcrlf(char* p, const char* text, std::size_t n) {
#ifdef TRELLOX_SSE2
  if (n >= 16) return putcrlfwide(p, text, n);
#endif
  return putcrlfplain(p, text, n);
}

void outflush() { flushout(); }

bool outfailed() { return failed; }

void errprintf(const char* format, ...) {
  char buf[1024];
  std::string big;
  std::va_list ap;
  va_start(ap, format);
  std::string_view text = vformat(buf, sizeof buf, big, format, ap);
  va_end(ap);
  errfrom(text.data(), text.size());
}

void errfrom(const char* text, std::size_t n) {
  // Messages carry names and patterns from the files; on a terminal their
  // control bytes are shown, never acted on, as in the report.
  bool terminal = isdevice(2);
  const showtable& table = utf8terminal(2) ? shownutf8 : shown;
  std::string out;
  out.reserve(n + 16);
  for (std::size_t i = 0; i < n; ++i) {
    char ch = text[i];
    char shownas[4];
    if (ch == '\n' || terminal) {
      out.append(shownas, showbyte(static_cast<unsigned char>(ch), shownas, table));
    } else {
      out += ch;
    }
  }
  // Standard error is the last word of a failing run: nothing is left to
  // report its own failure to.
  writeall(2, out.data(), out.size());
}

void outsizes(std::size_t size) {
  flushout();
  if (size == 0 || size >= usualsize) {
    testbuf.reset();
    outbuf = usualbuf;
    outsize = usualsize;
    return;
  }
  // Exactly size bytes, so that a write past them is a write past the heap
  // block that the sanitizers see.
  testbuf.reset(new char[size]);
  outbuf = testbuf.get();
  outsize = size;
}

std::size_t outheld() { return used; }
