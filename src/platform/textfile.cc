// DOS text files over plain read(2): one large buffer per stream, carriage
// returns dropped on the way out of it, a Ctrl-Z byte taken as the end of
// the file. A small file stays wholly in the buffer once read, so seeking
// back into it (the patterns file at every warning) costs no system call.
// A line can also be handed out in place in the buffer, its carriage
// returns removed there; seeking back into such lines reads the file again.
// Line ends are found 64 bytes at a time, carriage returns in the same
// pass, so a usual line costs no search of its own. A part stream reads one
// stretch of a file another stream has open, with pread(2), so that
// threads can read one file at once.
#include "platform/textfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/bytescan.h"
#include "platform/paths.h"

struct textfile {
  int fd = -1;
  // cap + slack bytes: a view of the last line can end in a zero byte, and
  // a block of bytes looked at may run past what is held.
  char* buf = nullptr;
  std::size_t cap = 0;    // bytes of the file buf can hold
  std::size_t len = 0;    // bytes of the file held in buf
  std::size_t pos = 0;    // next byte to hand out, an index into buf
  std::int64_t base = 0;  // file offset of buf[0]
  // zstop is the first Ctrl-Z in buf[zfrom, len) that ends the file, or len
  // when there is none. Reading stops whenever pos stands on it.
  std::size_t zfrom = 0;
  std::size_t zstop = 0;
  // In a filelist a Ctrl-Z ends the file only when nothing but padding
  // follows it; dataat is the file offset of a byte known to be no padding,
  // so every Ctrl-Z before it is an ordinary byte.
  bool padstop = false;
  std::int64_t dataat = -1;
  // Line ends are looked for 64 bytes at a time: marks has a bit for each
  // line feed and carriage return in buf[scanend - 64, scanend) that stands
  // at or past pos and before zstop. When it runs out, the next block starts
  // at scanend, or at pos when that is further. Every read but fetchhead's
  // own clears both, so the next block starts at pos.
  std::uint64_t marks = 0;
  std::size_t scanend = 0;
  bool atend = false;  // read(2) has returned 0 at base + len
  bool failed = false;
  // buf[0, dirty) may differ from the file: lines were handed out in place there.
  std::size_t dirty = 0;
  // The zero byte that ends the current view stands on buf[heldat], whose
  // byte is held here until the next call on the stream.
  bool holding = false;
  std::size_t heldat = 0;
  char held = 0;
  // The last piece of a line handed out may not have been its end.
  bool inpart = false;
  // A part stream: it reads at its own positions on a descriptor that
  // another stream owns, up to byte until in reads as large as the buffer
  // takes, past it in small ones.
  bool shared = false;
  std::int64_t until = INT64_MAX;
  // Once it is set, nothing more is read (textstop).
  const std::atomic<bool>* stop = nullptr;
  std::size_t partcap = 0;  // the most of one line handed out at a time
};

namespace {

constexpr std::size_t usualbuf = 256 * 1024;
// The most of one line fetchhead and fetchpart hand out at a time.
constexpr std::size_t usualpart = 1024 * 1024;
// The sizes new streams get; only the tests change them.
std::size_t bufsize = usualbuf;
std::size_t partsize = usualpart;
constexpr char ctrlz = 0x1A;
// The reads of a part stream past its part's end.
constexpr std::size_t overrun = 16 * 1024;
// The most readspan reads at a time.
constexpr std::size_t spanpiece = 64 * 1024;
// Bytes past cap in buf: the spare byte, and room for a block of 64 bytes
// looked at from the last byte held.
constexpr std::size_t slack = 64;
static_assert(slack >= blockslack, "a block of lines can be read past its end");

// Buffers of streams closed, kept for the streams opened next: a thread
// that scans a filelist after another reuses memory already in use instead
// of taking new pages. Taken new for each of 1 008 filelists of 256 KiB,
// and given back on another thread, they made a run on 8 CPUs fault in
// 18 500 to 26 000 pages; now 5 800, about as the 8 streams of one large
// file do. No more are kept than were open at once, and at most sparemax.
constexpr std::size_t sparemax = 64;
std::mutex sparemu;
// A plain array, never destroyed: the buffers stay known to the end.
char* sparebufs[sparemax];  // each bufsize + slack bytes
std::size_t sparen = 0;
std::size_t sparesize = 0;  // the bufsize they were taken for

char* takebuf() {
  {
    std::lock_guard lk(sparemu);
    if (sparesize == bufsize && sparen > 0) return sparebufs[--sparen];
  }
  return static_cast<char*>(std::malloc(bufsize + slack));
}

void givebuf(char* buf, std::size_t cap) {
  if (!buf) return;
  {
    std::lock_guard lk(sparemu);
    if (sparesize != bufsize) {
      for (std::size_t i = 0; i < sparen; ++i) std::free(sparebufs[i]);
      sparen = 0;
      sparesize = bufsize;
    }
    if (cap == bufsize && sparen < sparemax) {
      sparebufs[sparen++] = buf;
      return;
    }
  }
  std::free(buf);
}

// The bytes that may follow a Ctrl-Z that ends a filelist.
bool padding(char c) {
  return c == ctrlz || c == '\0' || c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

// True once the stream was told to read no more.
bool stopped(const textfile& tf) { return tf.stop && tf.stop->load(std::memory_order_relaxed); }

// True when a byte that is no padding follows the Ctrl-Z at buf[at]
// anywhere in the file: what is held is looked at first, then the file
// past it in small reads that leave the stream as it is. A failed read
// fails the stream.
bool datafollows(textfile& tf, std::size_t at) {
  std::int64_t off = tf.base + static_cast<std::int64_t>(at);
  if (tf.dataat > off) return true;
  for (std::size_t i = at + 1; i < tf.len; ++i) {
    if (!padding(tf.buf[i])) {
      tf.dataat = tf.base + static_cast<std::int64_t>(i);
      return true;
    }
  }
  std::int64_t from = tf.base + static_cast<std::int64_t>(tf.len);
  char chunk[4096];
  for (;;) {
    if (stopped(tf)) return false;
    ssize_t got = ::pread(tf.fd, chunk, sizeof chunk, static_cast<off_t>(from));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) tf.failed = true;
    if (got <= 0) return false;
    for (ssize_t i = 0; i < got; ++i) {
      if (!padding(chunk[i])) {
        tf.dataat = from + i;
        return true;
      }
    }
    from += got;
  }
}

// The first Ctrl-Z at or after from that ends the file, or tf.len.
void findstop(textfile& tf, std::size_t from) {
  tf.zfrom = from;
  std::size_t at = from;
  for (;;) {
    const void* z = at < tf.len ? std::memchr(tf.buf + at, ctrlz, tf.len - at) : nullptr;
    if (!z) break;
    std::size_t i = static_cast<std::size_t>(static_cast<const char*>(z) - tf.buf);
    if (!tf.padstop || !datafollows(tf, i)) {
      tf.zstop = i;
      return;
    }
    // Every Ctrl-Z before the byte that follows is ordinary too.
    std::int64_t next = tf.dataat - tf.base;
    at = next > static_cast<std::int64_t>(tf.len) ? tf.len : static_cast<std::size_t>(next);
  }
  tf.zstop = tf.len;
}

// Drops the marks of line ends looked for: the next block starts at pos.
void forget(textfile& tf) {
  tf.marks = 0;
  tf.scanend = 0;
}

// Frees room at the end of a full buffer: the bytes not yet handed out move
// to its front, or, when one unfinished line fills it all, it grows.
bool makeroom(textfile& tf) {
  if (tf.pos == 0) {
    std::size_t cap = tf.cap + tf.cap;
    void* grown = std::realloc(tf.buf, cap + slack);
    if (!grown) return false;
    tf.buf = static_cast<char*>(grown);
    tf.cap = cap;
    return true;
  }
  std::size_t gone = tf.pos;
  std::memmove(tf.buf, tf.buf + gone, tf.len - gone);
  tf.base += static_cast<std::int64_t>(gone);
  tf.len -= gone;
  tf.pos = 0;
  tf.zfrom = tf.zfrom > gone ? tf.zfrom - gone : 0;
  tf.zstop -= gone;
  tf.dirty = 0;
  return true;
}

// Reads more of the file into the buffer: behind what it holds while there
// is room (so a small file stays whole), else behind the bytes not yet
// handed out, moved to the front. Returns false at end of file or on a
// failed read.
bool refill(textfile& tf) {
  if (tf.failed || tf.atend || stopped(tf)) return false;
  forget(tf);
  if (tf.len == tf.cap && !makeroom(tf)) {
    tf.failed = true;
    return false;
  }
  std::size_t want = tf.cap - tf.len;
  std::int64_t at = tf.base + static_cast<std::int64_t>(tf.len);
  if (tf.until != INT64_MAX) {
    // The part's last line runs on past its end; reading the buffer full
    // there read about a quarter more than a part of 1 MiB holds.
    std::uint64_t left = at < tf.until ? static_cast<std::uint64_t>(tf.until - at) : overrun;
    if (left < want) want = static_cast<std::size_t>(left);
  }
  ssize_t got;
  do {
    got = tf.shared ? ::pread(tf.fd, tf.buf + tf.len, want, at)
                    : ::read(tf.fd, tf.buf + tf.len, want);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    tf.failed = true;
    return false;
  }
  if (got == 0) {
    tf.atend = true;
    return false;
  }
  std::size_t old = tf.len;
  tf.len += static_cast<std::size_t>(got);
  // The bytes looked at past what is held have a value: a block of whole
  // lines may be read a little past its end.
  std::memset(tf.buf + tf.len, 0, slack);
  // A stop already found stays the first one; otherwise look in the new bytes.
  if (tf.zstop == old) findstop(tf, old);
  return true;
}

// Puts back the byte under the zero that ended the last view.
void release(textfile& tf) {
  if (!tf.holding) return;
  tf.buf[tf.heldat] = tf.held;
  tf.holding = false;
}

// Makes bytes available at pos and returns how many may be handed out
// before the next Ctrl-Z or the end of the buffer; 0 at end of file, at a
// Ctrl-Z, or once a read has failed.
std::size_t avail(textfile& tf) {
  if (tf.failed) return 0;
  if (tf.pos == tf.len && !refill(tf)) return 0;
  return tf.zstop - tf.pos;
}

// Copies n bytes from src to dst leaving out every carriage return; returns
// the number of bytes stored. dst may be src: the text then closes up in
// place. Most lines hold none but their last, so the copy goes in spans
// between them.
std::size_t copytext(char* dst, const char* src, std::size_t n) {
  const char* end = src + n;
  char* out = dst;
  while (src < end) {
    const void* cr = std::memchr(src, '\r', end - src);
    const char* stop = cr ? static_cast<const char*>(cr) : end;
    std::memmove(out, src, stop - src);
    out += stop - src;
    src = cr ? stop + 1 : end;
  }
  return out - dst;
}

// Removes the carriage returns from the n bytes at p in place; returns how
// many bytes remain. A line whose only one stands before its line feed (the
// usual DOS line) just gets one byte shorter: this search and one store
// instead of the spans of copytext.
std::size_t dropcrs(char* p, std::size_t n) {
  bool crlf = n >= 2 && p[n - 2] == '\r' && p[n - 1] == '\n';
  std::size_t body = crlf ? n - 2 : n;
  if (std::memchr(p, '\r', body)) return copytext(p, p, n);
  if (!crlf) return n;
  p[n - 2] = '\n';
  return n - 1;
}

// The end of the line at pos when no line feed for it stands before the
// stop: more of the file is read behind it, and the line moves to the front
// of the buffer when the buffer is full, so that it lies whole in it.
// Returns the index past its last byte.
std::size_t lineend(textfile& tf) {
  std::size_t scan = tf.zstop;  // bytes before it hold no line feed
  while (tf.zstop == tf.len) {
    std::size_t before = tf.pos;
    bool more = refill(tf);
    scan -= before - tf.pos;  // the unfinished line may have moved to the front
    if (!more) break;
    const void* nl = std::memchr(tf.buf + scan, '\n', tf.zstop - scan);
    if (nl) return static_cast<const char*>(nl) - tf.buf + 1;
    scan = tf.zstop;
  }
  return scan;
}

// Hands out in place the bytes from pos up to end, carriage returns closed
// up, zero-terminated; pos moves to end. Past them stands a spare byte when
// a carriage return was dropped, or at the end of the buffer; else the next
// line's first byte, held until the next call.
void closeup(textfile& tf, std::size_t end, char*& out, std::size_t& len) {
  char* p = tf.buf + tf.pos;
  std::size_t raw = end - tf.pos;
  std::size_t n = dropcrs(p, raw);
  tf.pos = end;
  tf.dirty = end;
  forget(tf);
  if (n == raw && end < tf.len) {
    tf.holding = true;
    tf.heldat = end;
    tf.held = tf.buf[end];
  }
  p[n] = '\0';
  out = p;
  len = n;
}

// The line feed that ends the line at pos, or nullptr when none stands
// before the stop.
const void* findnl(const textfile& tf) {
  return std::memchr(tf.buf + tf.pos, '\n', tf.zstop - tf.pos);
}

// Hands out the line at pos in place, its line feed nl, or nullptr when
// that is not in the buffer yet.
bool viewto(textfile& tf, const void* nl, char*& line, std::size_t& len) {
  std::size_t end = nl ? static_cast<const char*>(nl) - tf.buf + 1 : lineend(tf);
  if (tf.failed) return false;
  closeup(tf, end, line, len);
  return len != 0;
}

// The end of the piece of the line at pos: past its line feed when that
// stands within a piece, at a Ctrl-Z, at end of file or after a failed
// read; else a piece on, with more set. More of the file is read behind
// it as needed, so the buffer grows to about a piece at most.
std::size_t partend(textfile& tf, bool& more) {
  more = false;
  std::size_t scan = tf.pos;  // bytes before it hold no line feed
  const std::size_t partcap = tf.partcap;
  for (;;) {
    std::size_t lim = tf.zstop - tf.pos < partcap ? tf.zstop : tf.pos + partcap;
    const void* nl = std::memchr(tf.buf + scan, '\n', lim - scan);
    if (nl) return static_cast<const char*>(nl) - tf.buf + 1;
    if (lim - tf.pos == partcap) {
      more = true;
      return lim;
    }
    if (tf.zstop < tf.len) return tf.zstop;
    std::size_t before = tf.pos;
    if (!refill(tf)) return tf.zstop;
    scan = lim - (before - tf.pos);  // the piece may have moved to the front
  }
}

// Hands out the piece of the line at pos (at least one byte stands there)
// in place, as viewto hands out a line.
void partview(textfile& tf, char*& piece, std::size_t& len, bool& more) {
  closeup(tf, partend(tf, more), piece, len);
  tf.inpart = more;
}

// fetchhead for a line fastline does not take: one that may hold carriage
// returns anywhere, or whose line feed is not in the buffer yet; for the
// latter, its first piece that keeps a byte once carriage returns are
// dropped. Kept out of line, with the search for the line feed, so that
// the common path saves fewer registers: 3 instructions a line fewer.
[[gnu::noinline]] head slowhead(textfile& tf, char*& line, std::size_t& len) {
  if (const void* nl = findnl(tf)) return viewto(tf, nl, line, len) ? headline : headnone;
  bool more;
  do {
    if (avail(tf) == 0) return headnone;
    partview(tf, line, len, more);
    if (tf.failed) return headnone;
  } while (len == 0 && more);
  if (len == 0) return headnone;
  return more ? headpiece : headline;
}

// Hands out the line at pos in place, as closeup would, when it lies
// whole before the stop and holds no carriage return but perhaps one right
// before its line feed: the usual line of a filelist. Returns false, with
// nothing handed out, for any other line. Its end is the first mark past
// pos; a block of 64 bytes is looked at about once a line. Reading a CR LF
// filelist this way fell from about 150 to about 110 instructions a line,
// the refill's search for lone carriage returns (40 a line) gone with it.
inline bool fastline(textfile& tf, char*& line, std::size_t& len) {
  // Kept in locals: each store into the buffer would have the fields
  // loaded again.
  char* buf = tf.buf;
  std::size_t pos = tf.pos;
  std::size_t zstop = tf.zstop;
  std::uint64_t marks = tf.marks;
  std::size_t end = tf.scanend;
  if (marks == 0) {
    std::size_t from = end > pos ? end : pos;
    do {
      end = from + 64;
      if (end <= zstop) {
        marks = endmarks(buf + from);
      } else {
        if (from >= zstop) return false;
        marks = endmarks(buf + from) & ((std::uint64_t{1} << (zstop - from)) - 1);
      }
      from = end;
    } while (marks == 0);
  }
  int bit = std::countr_zero(marks);
  std::size_t at = end - 64 + static_cast<std::size_t>(bit);
  char* p = buf + pos;
  if (buf[at] == '\n') {
    // The zero byte goes on the next line's first byte (or the spare byte
    // at the end of the buffer), held until the next call.
    std::size_t next = at + 1;
    tf.marks = marks & (marks - 1);
    tf.scanend = end;
    tf.pos = next;
    tf.dirty = next;
    tf.holding = true;
    tf.heldat = next;
    tf.held = buf[next];
    buf[next] = '\0';
    line = p;
    len = next - pos;
    return true;
  }
  if (at + 1 == zstop || buf[at + 1] != '\n') return false;
  // The line feed moves onto the carriage return and the zero byte onto
  // the old line feed: nothing past the line is held.
  tf.marks = marks & (~std::uint64_t{3} << bit);
  tf.scanend = end;
  tf.pos = at + 2;
  tf.dirty = at + 2;
  buf[at] = '\n';
  buf[at + 1] = '\0';
  line = p;
  len = at + 1 - pos;
  return true;
}

// Makes room for need bytes in lb, growing it by at least half each time.
bool reserve(linebuf& lb, std::size_t need) {
  if (need <= lb.cap) return true;
  std::size_t cap = lb.cap < 256 ? 256 : lb.cap;
  while (cap < need) cap += cap / 2;
  void* grown = std::realloc(lb.data, cap);
  if (!grown) return false;
  lb.data = static_cast<char*>(grown);
  lb.cap = cap;
  return true;
}

}  // namespace

linebuf::~linebuf() { std::free(data); }

textfile* opentext(const char* path) {
  std::string real = resolvepath(path);
  return opentextat(AT_FDCWD, real.c_str());
}

textfile* opentextat(int dir, const char* name) {
  // Opened without waiting and checked before anything is read: a FIFO, a
  // device or a socket could block the open or never end.
  int fd;
  do {
    fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st;
  char* buf = nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0 ||
      !(buf = takebuf())) {
    ::close(fd);
    return nullptr;
  }
  textfile* tf = new textfile;
  tf->fd = fd;
  tf->buf = buf;
  tf->cap = bufsize;
  tf->partcap = partsize;
  return tf;
}

char* fetchpiece(textfile* tf, char* buf, int n, std::size_t* got) {
  if (got) *got = 0;
  if (!tf || n < 1) return nullptr;
  release(*tf);
  forget(*tf);
  tf->inpart = false;
  std::size_t room = static_cast<std::size_t>(n) - 1;
  std::size_t stored = 0;
  bool ended = false;
  while (stored < room) {
    std::size_t k = avail(*tf);
    if (k == 0) {
      ended = true;
      break;
    }
    // At most room - stored raw bytes: carriage returns among them only
    // make the piece shorter, and the loop then takes more.
    if (k > room - stored) k = room - stored;
    const char* src = tf->buf + tf->pos;
    const void* nl = std::memchr(src, '\n', k);
    if (nl) k = static_cast<const char*>(nl) - src + 1;
    stored += copytext(buf + stored, src, k);
    tf->pos += k;
    if (nl) break;
  }
  buf[stored] = '\0';
  if (got) *got = stored;
  if (tf->failed || (ended && stored == 0 && room > 0)) return nullptr;
  return buf;
}

bool fetchline(textfile* tf, linebuf& lb) {
  if (!tf) return false;
  release(*tf);
  forget(*tf);
  tf->inpart = false;
  lb.len = 0;
  for (;;) {
    std::size_t k = avail(*tf);
    if (k == 0) break;
    const char* src = tf->buf + tf->pos;
    const void* nl = std::memchr(src, '\n', k);
    if (nl) k = static_cast<const char*>(nl) - src + 1;
    // The raw bytes are copied whole and closed up in lb: one copy and one
    // search per line (about 200 instructions a line, against 270 for
    // copying the spans between carriage returns).
    if (!reserve(lb, lb.len + k + 1)) return false;
    std::memcpy(lb.data + lb.len, src, k);
    lb.len += dropcrs(lb.data + lb.len, k);
    tf->pos += k;
    if (nl) break;
  }
  if (tf->failed || lb.len == 0) return false;
  lb.data[lb.len] = '\0';
  return true;
}

head fetchhead(textfile* tf, char*& line, std::size_t& len) {
  if (!tf) return headnone;
  release(*tf);
  // No copy for a line with no carriage return but the one before its
  // line feed, its end found among the marks of a block (fastline). What
  // is handed out comes back in the result, not through a third reference:
  // that cost the common path 4 instructions a line.
  if (fastline(*tf, line, len)) return headline;
  return slowhead(*tf, line, len);
}

block fetchblock(textfile* tf, char*& data, std::size_t& len) {
  if (!tf) return blocknone;
  release(*tf);
  forget(*tf);
  tf->inpart = false;
  for (;;) {
    if (avail(*tf) == 0) return blocknone;
    std::size_t pos = tf->pos;
    std::size_t end = tf->zstop;
    // Before a stop, or at the end of the file, the last line needs no
    // line feed; else the block ends after the last one held.
    if (end == tf->len && !tf->atend) {
      const void* nl = memrchr(tf->buf + pos, '\n', end - pos);
      end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - tf->buf) + 1 : pos;
    }
    if (end > pos) {
      tf->pos = end;
      tf->dirty = end;
      data = tf->buf + pos;
      len = end - pos;
      return blocklines;
    }
    // No line ends in what is held: one longer than a piece goes to
    // fetchhead; a shorter one is read on.
    if (tf->len - pos >= tf->partcap) return blocklong;
    if (!refill(*tf) && !tf->atend) return blocknone;
  }
}

bool fetchpart(textfile* tf, char*& data, std::size_t& len, bool& more) {
  more = false;
  if (!tf || !tf->inpart) return false;
  release(*tf);
  tf->inpart = false;
  if (avail(*tf) == 0) return false;
  partview(*tf, data, len, more);
  return !tf->failed;
}

void skippart(textfile* tf) {
  if (!tf || !tf->inpart) return;
  skipline(tf);
}

void skipline(textfile* tf) { skiplineto(tf, INT64_MAX); }

bool skiplineto(textfile* tf, std::int64_t end) {
  if (!tf) return false;
  release(*tf);
  forget(*tf);
  tf->inpart = false;
  for (;;) {
    std::int64_t at = tellpos(tf);
    if (at >= end) return false;
    std::size_t k = avail(*tf);
    if (k == 0) return false;
    if (static_cast<std::uint64_t>(end - at) < k) k = static_cast<std::size_t>(end - at);
    const char* src = tf->buf + tf->pos;
    const void* nl = std::memchr(src, '\n', k);
    if (nl) {
      tf->pos += static_cast<const char*>(nl) - src + 1;
      return true;
    }
    tf->pos += k;
  }
}

bool stoppedatctrlz(textfile* tf) {
  return tf && !tf->failed && tf->pos == tf->zstop && tf->zstop < tf->len;
}

bool readfailed(textfile* tf) { return !tf || tf->failed; }

std::int64_t tellpos(textfile* tf) {
  if (!tf) return -1;
  return tf->base + static_cast<std::int64_t>(tf->pos);
}

textfile* opentextpart(const textfile* whole, std::int64_t pos, std::int64_t until) {
  if (!whole || pos < 0) return nullptr;
  char* buf = takebuf();
  if (!buf) return nullptr;
  textfile* tf = new textfile;
  tf->buf = buf;
  tf->cap = bufsize;
  movepart(tf, whole, pos, until);
  return tf;
}

void movepart(textfile* part, const textfile* whole, std::int64_t pos, std::int64_t until) {
  char* buf = part->buf;
  std::size_t cap = part->cap;
  *part = textfile();
  part->fd = whole->fd;
  part->buf = buf;
  part->cap = cap;
  part->partcap = partsize;
  part->base = pos;
  part->shared = true;
  part->until = until;
}

int seekpos(textfile* tf, std::int64_t pos) {
  if (!tf || pos < 0) return -1;
  release(*tf);
  tf->inpart = false;
  // Lines handed out in place may have been changed there: seeking back
  // among them reads the file again.
  if (pos >= tf->base + static_cast<std::int64_t>(tf->dirty) &&
      pos <= tf->base + static_cast<std::int64_t>(tf->len)) {
    tf->pos = static_cast<std::size_t>(pos - tf->base);
    // The known stop holds for every position from zfrom up to it; past a
    // Ctrl-Z, or before where the search began, look again.
    if (tf->pos < tf->zfrom) {
      findstop(*tf, 0);
    } else if (tf->pos > tf->zstop) {
      findstop(*tf, tf->pos);
    }
    // Before the known part nothing is known; it is looked at again when a
    // view needs it.
    forget(*tf);
    return 0;
  }
  if (!tf->shared && ::lseek(tf->fd, static_cast<off_t>(pos), SEEK_SET) < 0) return -1;
  tf->base = pos;
  tf->len = tf->pos = 0;
  tf->zfrom = tf->zstop = 0;
  forget(*tf);
  tf->dirty = 0;
  tf->atend = false;
  return 0;
}

bool readspan(const textfile* tf, const textspan& span,
              const std::function<void(const char*, std::size_t)>& put) {
  if (!tf || span.pos < 0) return false;
  const std::size_t size = bufsize < spanpiece ? bufsize : spanpiece;
  std::unique_ptr<char[]> buf(new char[size]);
  std::int64_t at = span.pos;
  std::uint64_t skip = span.skip;
  std::uint64_t left = span.len;
  while (left > 0) {
    ssize_t got;
    do {
      got = ::pread(tf->fd, buf.get(), size, static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    at += got;
    std::size_t n = copytext(buf.get(), buf.get(), static_cast<std::size_t>(got));
    if (skip >= n) {
      skip -= n;
      continue;
    }
    const char* p = buf.get() + skip;
    n -= static_cast<std::size_t>(skip);
    skip = 0;
    if (n > left) n = static_cast<std::size_t>(left);
    if (put) put(p, n);
    left -= n;
  }
  return true;
}

textfile* keeptext(const textfile* tf) {
  if (!tf) return nullptr;
  int fd = ::fcntl(tf->fd, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return nullptr;
  textfile* kept = new textfile;
  kept->fd = fd;
  return kept;
}

void failtext(textfile* tf) {
  if (tf) tf->failed = true;
}

int closetext(textfile* tf) {
  if (!tf) return -1;
  int rc = tf->shared ? 0 : ::close(tf->fd);
  givebuf(tf->buf, tf->cap);
  delete tf;
  return rc == 0 ? 0 : -1;
}

void padstops(textfile* tf) {
  if (!tf) return;
  tf->padstop = true;
  findstop(*tf, tf->zfrom);
}

void textstop(textfile* tf, const std::atomic<bool>* stop) {
  if (tf) tf->stop = stop;
}

void textsizes(std::size_t buffer, std::size_t piece) {
  bufsize = buffer != 0 ? buffer : usualbuf;
  partsize = piece != 0 ? piece : usualpart;
}
