// The filelist scanner: reads one filelist line by line, cuts the listed
// name from the first word of each line, passes over lines without a usable
// name and names whose extension is excluded, and hands the sink a hit for
// the first pattern that the name hits at the run's level.
#include "scan/scanlist.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "lists/exts.h"
#include "lists/openlist.h"
#include "lists/patterns.h"
#include "platform/bytescan.h"
#include "platform/textfile.h"
#include "scan/engine.h"
#include "scan/reporthit.h"

namespace {

// What a byte is to the walk over the first word. Bytes of no class are
// neither letters nor dots and clear the Soundex flag.
enum : unsigned char {
  spacechar = 1,  // ends the word
  sounds = 2,     // a letter or ".": keeps the Soundex flag
  dotchar = 4,
  backslash = 8,
  forbidden = 16,  // no listed name may hold it (the backslash parts the name off)
  nulbyte = 32,
};
constexpr unsigned char marks = dotchar | backslash | forbidden | nulbyte;

struct wordtable {
  unsigned char kind[256] = {};
  char upper[256] = {};
  constexpr wordtable() {
    for (int c = 0; c < 256; ++c)
      upper[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const char* p = " \t\n\v\f\r"; *p; ++p) kind[static_cast<unsigned char>(*p)] = spacechar;
    for (int c = 'A'; c <= 'Z'; ++c) kind[c] = sounds;
    for (int c = 'a'; c <= 'z'; ++c) kind[c] = sounds;
    kind[static_cast<unsigned char>('.')] = sounds | dotchar;
    kind[static_cast<unsigned char>('\\')] = backslash;
    for (const char* p = "*?+,:/><;|\""; *p; ++p) kind[static_cast<unsigned char>(*p)] = forbidden;
    kind[0] = nulbyte;
  }
};

constexpr wordtable words;

// The first word as one walk finds it. Past its first NUL byte the word
// counts only for its end and the Soundex flag: from there on it is a C
// string, so the name that is tested is exactly the name that is printed.
struct firstword {
  std::size_t end;         // where the walk stopped: a space character, or the line's end
  std::size_t len;         // up to the first NUL byte
  std::ptrdiff_t lastdot;  // places in the word, -1 for none
  std::ptrdiff_t lastslash;
  std::ptrdiff_t lastbad;  // the last forbidden character but a backslash
  bool sound;              // letters and dots only, over the whole walk
};

// A dot, a backslash, a forbidden character or a NUL byte at place k of
// the word; they are rare, so they are kept off the walk's own path.
void note(firstword& w, unsigned char kind, std::ptrdiff_t k) {
  if (w.len != static_cast<std::size_t>(-1)) return;
  if (kind & nulbyte) w.len = static_cast<std::size_t>(k);
  if (kind & dotchar) w.lastdot = k;
  if (kind & backslash) w.lastslash = k;
  if (kind & forbidden) w.lastbad = k;
}

// One pass over the word from start, instead of a walk, strlen, two
// strrchr and a strpbrk, then upcase: the scanner's own work, uppercasing
// included, fell from about 370 to about 220 instructions a line (level 3,
// generated filelists). With upcase the pass also uppercases the whole word
// in place; without it the word stays as written.
firstword walkword(char* line, std::size_t start, std::size_t n, bool upcase) {
  firstword w{start, static_cast<std::size_t>(-1), -1, -1, -1, true};
  unsigned char* word = reinterpret_cast<unsigned char*>(line + start);
  unsigned char every = sounds;  // the class bits that every byte has
  // The zero byte after the line ends the walk there: the end is tested
  // only at a NUL byte, not at every byte, which saved about 30
  // instructions a name.
  const unsigned char* end = word + (n - start);
  unsigned char* p = word;
  for (;; ++p) {
    unsigned char kind = words.kind[*p];
    if (kind & (spacechar | marks)) {
      if ((kind & spacechar) || p == end) break;
      note(w, kind, p - word);
    }
    every &= kind;
    if (upcase) *p = static_cast<unsigned char>(words.upper[*p]);
  }
  std::ptrdiff_t k = p - word;
  w.sound = every & sounds;
  w.end = start + static_cast<std::size_t>(k);
  if (w.len == static_cast<std::size_t>(-1)) w.len = static_cast<std::size_t>(k);
  return w;
}

// Uppercases the n bytes of name: a to z become A to Z.
void upcasename(char* name, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) name[i] = words.upper[static_cast<unsigned char>(name[i])];
}

// Where the first word of a line of n bytes starts: only one leading space
// character or DEL is ever skipped.
std::size_t wordstart(const char* line, std::size_t n) {
  if (n > 0 && (words.kind[static_cast<unsigned char>(line[0])] == spacechar || line[0] == '\x7f'))
    return 1;
  return 0;
}

// The pieces of a long line's remainder that are still in the filelist.
class filetail final : public linetail {
 public:
  explicit filetail(textfile* tf) : tf_(tf) {}
  bool next(const char*& data, std::size_t& len) override {
    char* piece;
    bool more;
    if (!fetchpart(tf_, piece, len, more)) return false;
    data = piece;
    return true;
  }

 private:
  textfile* tf_;
};

// The rest of the scan of a line of n bytes whose first word, from start
// on, the walk w has found: the remainder, the name, the extension and
// the decision. upcased tells whether the walk has uppercased the word.
[[gnu::always_inline]] inline bool scanword(char* line, std::size_t n, std::size_t start,
                                            const firstword& w, bool upcased, std::int64_t lineno,
                                            const scanconf& conf, scansink& sink, fault& f,
                                            linetail* tail, bool wide = false) {
  const char* rest = line + n;
  std::size_t restn = 0;
  if (w.end < n) {
    rest = line + w.end + 1;
    restn = n - w.end - 1;
  }
  line[w.end] = '\0';

  if (w.lastdot < 0) return true;
  if (w.lastbad > w.lastslash) return true;
  char* word = line + start;
  char* name = word + w.lastslash + 1;
  std::size_t namelen = w.len - static_cast<std::size_t>(w.lastslash + 1);
  if (!upcased) {
    // Looked up as written: a lowercase extension never finds an entry. So
    // the name is uppercased only after the look-up, and the message shows
    // it as the filelist writes it.
    std::size_t extat = static_cast<std::size_t>(w.lastdot + 1);
    if (extfind(word + extat, w.len - extat)) {
      return !conf.verbose || sink.excluded({name, namelen}, nullptr, f);
    }
    upcasename(name, namelen);
  }

  // The name code (the Soundex code of the name, followed by ".") is made
  // by the engine. A dot of the directory part is no dot of the name.
  std::ptrdiff_t namedot = w.lastdot > w.lastslash ? w.lastdot - (w.lastslash + 1) : -1;
  hit h = decidename(name, namelen, namedot, w.sound, conf.level, wide);
  if (h.index < 0) return true;
  return sink.take({h.index, h.test, lineno, {name, namelen}, {rest, restn}, tail, w.sound}, f);
}

// Scans one line of n bytes (zero-terminated, NUL bytes allowed inside),
// its first word walked byte by byte. Marks the end of the first word in
// line and uppercases the listed name there. When tail is set, the line
// goes on there past its n bytes, and a hit carries that part of the
// remainder too. Returns false with f set when the run must end.
[[gnu::noinline]] bool scanline(char* line, std::size_t n, std::int64_t lineno,
                                const scanconf& conf, scansink& sink, fault& f, linetail* tail) {
  std::size_t start = wordstart(line, n);
  // Without extensions there is no look-up and no message that needs the
  // name as written, so the walk uppercases it: a second pass over the name
  // cost about 21 instructions a line (level 3, generated filelists).
  bool upcased = extcount == 0;
  firstword w = walkword(line, start, n, upcased);
  return scanword(line, n, start, w, upcased, lineno, conf, sink, f, tail);
}

// scanline for a line of n bytes that ends in a line feed, in a block whose
// bytes can be read 17 past the line's start, and written up to end: a
// first word of letters, digits, ".", "-" and "_" that ends within 16 bytes
// is found among the marks of those 16 bytes at once; any other line goes
// to scanline.
[[gnu::always_inline]] inline bool scanfast(char* line, std::size_t n, const char* end,
                                            std::int64_t lineno, bool upcase, const scanconf& conf,
                                            scansink& sink, fault& f) {
  std::size_t start = wordstart(line, n);
  char* word = line + start;
  // A line led by two space characters, as a description goes on below its
  // entry, has an empty first word; a carriage return would be dropped
  // and bring the word after it forward.
  if (start == 1 && (words.kind[static_cast<unsigned char>(word[0])] & spacechar) &&
      word[0] != '\r')
    return true;
  wordbits m = wordmarks(word);
  int k = std::countr_zero(m.stop | 0x10000u);
  unsigned before = (1u << k) - 1;
  // The word must end at a space character within the 16 bytes; a NUL
  // byte, a control character or any byte but a letter, a digit, ".", "-"
  // and "_" needs the walk.
  if (k == 16 || (words.kind[static_cast<unsigned char>(word[k])] & spacechar) == 0 ||
      (~m.plain & before) != 0)
    return scanline(line, n, lineno, conf, sink, f, nullptr);
  unsigned dots = m.dot & before;
  if (dots == 0) return true;
  firstword w;
  w.end = start + static_cast<std::size_t>(k);
  w.len = static_cast<std::size_t>(k);
  w.lastdot = 31 - std::countl_zero(dots);
  w.lastslash = -1;
  w.lastbad = -1;
  w.sound = (~m.sound & before) == 0;
  // The word ends at its stop; one store writes it, uppercased, and the
  // zero byte after it where 16 bytes may be written.
  if (word + 16 <= end) {
    cutword(word, k, upcase);
  } else {
    if (upcase) upcasename(word, w.len);
    word[k] = '\0';
  }
  return scanword(line, n, start, w, upcase, lineno, conf, sink, f, nullptr, true);
}

// The first word of a line that runs past the line's first piece, walked
// piece by piece as the reader hands them out: what the scan needs of it,
// none of its bytes held. Past its first NUL byte only its end and the
// Soundex flag count, as in walkword.
struct wordpieces {
  static constexpr std::uint64_t none = static_cast<std::uint64_t>(-1);
  std::uint64_t at = 0;      // the bytes walked
  std::uint64_t len = none;  // up to the first NUL byte
  std::int64_t lastdot = -1;
  std::int64_t lastslash = -1;
  bool bad = false;  // a forbidden character after the last backslash
  bool sound = true;
  char ext[3] = {};  // the first bytes after the last dot, as written
  std::size_t extn = 0;
  std::uint64_t sum = namebasis;  // namesum of the bytes after the last backslash
};

// Walks p[0, n) as the word's next bytes; returns where a space character
// ends the word in it, or n.
std::size_t walkpiece(wordpieces& w, const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    unsigned char kind = words.kind[c];
    if (kind & spacechar) {
      w.at += i;
      return i;
    }
    if (!(kind & sounds)) w.sound = false;
    if (w.len != wordpieces::none) continue;
    std::int64_t k = static_cast<std::int64_t>(w.at + i);
    if (kind & nulbyte) {
      w.len = w.at + i;
      continue;
    }
    if (kind & dotchar) {
      w.lastdot = k;
      w.extn = 0;
    } else if (w.lastdot >= 0 && w.extn < sizeof w.ext) {
      w.ext[w.extn++] = p[i];
    }
    if (kind & backslash) {
      w.lastslash = k;
      w.bad = false;
      w.sum = namebasis;
      continue;
    }
    if (kind & forbidden) w.bad = true;
    w.sum = namesum(w.sum, c);
  }
  w.at += n;
  return n;
}

// Whether the first word of a line's first piece (line, n bytes) runs on
// past it.
bool wordgoeson(const char* line, std::size_t n) {
  for (std::size_t i = wordstart(line, n); i < n; ++i)
    if (words.kind[static_cast<unsigned char>(line[i])] & spacechar) return false;
  return true;
}

// A line whose first word runs past its first piece (line, n bytes; the
// line starts at byte linepos of the file tf reads, the filelist at
// path). The word is walked piece by piece and the scan goes on as
// scanword's: a name that lies whole in the piece where the word ends is
// scanned there; any other is decided as it is read back from the file,
// and handed over as where the file holds it, so that memory stays
// bounded however long it is. A name that is no longer there when it is
// read back fails the stream, as a failed read does. Kept out of the loop
// over the lines, which stays as fast as it was.
[[gnu::noinline]] bool longword(textfile* tf, std::int64_t linepos, const char* path, char* line,
                                std::size_t n, std::int64_t lineno, const scanconf& conf,
                                scansink& sink, fault& f) {
  std::size_t start = wordstart(line, n);
  wordpieces w;
  char* piece = line + start;
  std::size_t k = n - start;
  std::uint64_t base = 0;  // the place in the word of piece[0]
  bool more = true;        // the line may go on past piece
  bool held = true;        // piece is still in the reader's buffer
  std::size_t end = walkpiece(w, piece, k);
  while (end == k && more) {
    char* next;
    std::size_t nextn;
    if (!fetchpart(tf, next, nextn, more)) {
      held = false;
      break;
    }
    base += k;
    piece = next;
    k = nextn;
    end = walkpiece(w, piece, k);
  }
  if (w.len == wordpieces::none) w.len = w.at;

  // The remainder follows the byte that ended the word, its first part in
  // this piece.
  const char* rest = "";
  std::size_t restn = 0;
  bool tailed = false;
  if (held && end < k) {
    rest = piece + end + 1;
    restn = k - end - 1;
    tailed = more;
  }
  filetail tail(tf);
  linetail* tailp = tailed ? &tail : nullptr;

  if (w.lastdot < 0 || w.bad) return true;
  const std::uint64_t from = static_cast<std::uint64_t>(w.lastslash + 1);
  const std::uint64_t namelen = w.len - from;
  const bool excluded = extcount != 0 && extfind(w.ext, w.extn);
  if (held && from >= base) {
    char* name = piece + (from - base);
    std::size_t len = static_cast<std::size_t>(namelen);
    if (excluded) return !conf.verbose || sink.excluded({name, len}, nullptr, f);
    upcasename(name, len);
    name[len] = '\0';
    std::ptrdiff_t namedot = w.lastdot > w.lastslash ? w.lastdot - w.lastslash - 1 : -1;
    hit h = decidename(name, len, namedot, w.sound, conf.level);
    if (h.index < 0) return true;
    return sink.take({h.index, h.test, lineno, {name, len}, {rest, restn}, tailp, w.sound}, f);
  }

  longname ln{tf, {linepos, start + from, namelen}, w.sum, path};
  if (excluded) return !conf.verbose || sink.excluded({}, &ln, f);
  if (conf.level < 1 || conf.level > 3) return true;
  decidestream ds(pattab, std::min(patcount, patmax), conf.level, w.sound);
  if (!readname(ln, true, [&](const char* data, std::size_t len) { ds.more(data, len); })) {
    failtext(tf);
    return true;
  }
  hit h = ds.end();
  if (h.index < 0) return true;
  linehit found{h.index, h.test, lineno, {}, {rest, restn}, tailp, w.sound};
  found.longn = &ln;
  return sink.take(found, f);
}

}  // namespace

void readyscan() {
  buildengine(pattab, patcount);
  forgetlines();
}

namespace {

// Scans the line that fetchhead hands out next, got telling how; it
// starts at byte linepos of the filelist at path. A line longer than a
// piece comes in pieces, and none of them is kept: the remainder goes to
// the sink as it comes, or is read past when there is no hit. Returns
// false with f set when the run must end.
bool scanhead(textfile* tf, std::int64_t linepos, const char* path, head got, char* line,
              std::size_t len, std::int64_t lineno, const scanconf& conf, scansink& sink,
              fault& f) {
  bool ok;
  if (got == headpiece && wordgoeson(line, len)) {
    ok = longword(tf, linepos, path, line, len, lineno, conf, sink, f);
  } else {
    filetail rest(tf);
    ok = scanline(line, len, lineno, conf, sink, f, got == headpiece ? &rest : nullptr);
  }
  if (got == headpiece) skippart(tf);
  return ok;
}

// The line at data of n bytes once its carriage returns are dropped, in
// spare, zero-terminated, with 16 bytes that can be read after it.
std::size_t closedup(const char* data, std::size_t n, std::string& spare) {
  spare.assign(n + 16, '\0');
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (data[i] != '\r') spare[k++] = data[i];
  return k;
}

// The whole filelist, by blocks of lines or, in the plain loop, a line at
// a time.
bool scanfile(const char* path, int dir, const char* name, const scanconf& conf, scansink& sink,
              fault& f, bool bulk) {
  // The heading stands even when the filelist cannot be opened.
  sink.heading(path);

  textfile* tf = nullptr;
  if (!openlistat(path, dir, name, tf, f)) return false;
  // One Ctrl-Z in an uploader's description must not hide the entries
  // after it.
  padstops(tf);

  std::int64_t lineno = 0;
  bool ok = true;
  if (bulk) {
    ok = scanstream(tf, path, alllines, conf, sink, lineno, f) != linesend::stopped;
  } else {
    // Each line scanned in place in the reader's buffer: copying it out
    // cost about 50 instructions a line.
    char* data;
    std::size_t len;
    while (ok) {
      std::int64_t at = tellpos(tf);
      head got = fetchhead(tf, data, len);
      if (got == headnone) break;
      ok = scanhead(tf, at, path, got, data, len, ++lineno, conf, sink, f);
    }
  }
  if (!ok) {
    closetext(tf);
    return false;
  }
  bool failed = readfailed(tf);
  bool unclosed = closetext(tf) != 0;
  return endlist(path, failed, unclosed, sink, f);
}

}  // namespace

linesend scanstream(textfile* tf, const char* path, std::int64_t end, const scanconf& conf,
                    scansink& sink, std::int64_t& lineno, fault& f) {
  // A physical line is one line however long: a line longer than a piece
  // goes through fetchhead.
  char* data;
  std::size_t len;
  for (;;) {
    std::int64_t at = tellpos(tf);
    if (at >= end) return linesend::reached;
    block b = fetchblock(tf, data, len);
    if (b == blocknone) return linesend::ended;
    bool ok = true;
    if (b == blocklines) {
      // The lines that start at or past end are left out: the block is cut
      // past the first line feed at or after the byte before end.
      std::size_t cut = len;
      if (end - at < static_cast<std::int64_t>(len)) {
        std::size_t from = static_cast<std::size_t>(end - at) - 1;
        const void* nl = std::memchr(data + from, '\n', len - from);
        if (nl) cut = static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1;
      }
      ok = scanlines(data, cut, lineno, conf, sink, f);
      if (ok && cut < len) return linesend::reached;
    } else if (head got = fetchhead(tf, data, len)) {
      ok = scanhead(tf, at, path, got, data, len, ++lineno, conf, sink, f);
    }
    if (!ok) return linesend::stopped;
  }
}

bool endlist(const char* path, bool failed, bool unclosed, scansink& sink, fault& f) {
  // A filelist that cannot be read to its end is a failure, as one that
  // cannot be opened: its entries after the failed read were never scanned.
  if (unclosed && !failed) sink.unclosed(path);
  if (failed) return setfault(f, 6, "Can't read %s", path);
  return true;
}

bool scanlines(char* data, std::size_t len, std::int64_t& lineno, const scanconf& conf,
               scansink& sink, fault& f) {
  const bool upcase = extcount == 0;
  const char* blockend = data + len;
  std::int64_t number = lineno;
  std::string spare;
  // marks has a bit for each line feed and carriage return in data[at, at +
  // 64) that stands at or past pos; the windows lie 64 bytes apart from
  // data on.
  auto window = [&](std::size_t at) {
    std::uint64_t m = endmarks(data + at);
    return len - at < 64 ? m & ((std::uint64_t{1} << (len - at)) - 1) : m;
  };
  std::size_t pos = 0;
  std::size_t at = 0;
  std::uint64_t marks = len > 0 ? window(0) : 0;
  bool ok = true;
  while (ok) {
    while (marks == 0) {
      at = std::max(at + 64, pos & ~std::size_t{63});
      if (at >= len) break;
      marks = window(at);
      if (pos > at) marks &= ~((std::uint64_t{1} << (pos - at)) - 1);
    }
    if (marks == 0) break;
    std::size_t mark = at + static_cast<std::size_t>(std::countr_zero(marks));
    std::size_t end;  // past the line's last raw byte
    if (data[mark] == '\n') {
      end = mark + 1;
      // An empty line holds no name; its first word would start past it.
      if (mark > pos)
        ok = scanfast(data + pos, end - pos, blockend, number + 1, upcase, conf, sink, f);
    } else if (mark + 1 < len && data[mark + 1] == '\n') {
      // The line feed moves onto the carriage return, a zero byte onto the
      // line feed.
      end = mark + 2;
      data[mark] = '\n';
      data[mark + 1] = '\0';
      ok = scanfast(data + pos, mark + 1 - pos, blockend, number + 1, upcase, conf, sink, f);
    } else {
      // A carriage return elsewhere: the line is closed up in a copy.
      const void* nl = std::memchr(data + mark, '\n', len - mark);
      end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1 : len;
      std::size_t n = closedup(data + pos, end - pos, spare);
      // A last line of carriage returns alone is no line.
      if (n == 0) break;
      ok = scanline(spare.data(), n, number + 1, conf, sink, f, nullptr);
    }
    ++number;
    // The marks of the line just scanned are dropped: its line feed, or its
    // carriage return and line feed, or all up to a line feed found apart.
    if (end == mark + 1) {
      marks &= marks - 1;
    } else if (end == mark + 2 && end - at < 64) {
      marks &= marks - 1;
      marks &= marks - 1;
    } else {
      marks = end - at >= 64 ? 0 : marks & ~((std::uint64_t{1} << (end - at)) - 1);
    }
    pos = end;
  }
  // The last line of a filelist may end without a line feed.
  if (ok && pos < len) {
    std::size_t n = closedup(data + pos, len - pos, spare);
    if (n > 0) ok = scanline(spare.data(), n, ++number, conf, sink, f, nullptr);
  }
  lineno = number;
  return ok;
}

bool scanlist(const char* path, const scanconf& conf, scansink& sink, fault& f,
              const dirfind* entry) {
  if (!entry) return scanfile(path, -1, nullptr, conf, sink, f, true);
  return scanfile(path, entry->dir, entry->name.c_str(), conf, sink, f, true);
}

bool scanlistat(const char* path, int dir, const char* name, const scanconf& conf, scansink& sink,
                fault& f) {
  return scanfile(path, dir, name, conf, sink, f, true);
}

bool scanlistplain(const char* path, const scanconf& conf, scansink& sink, fault& f,
                   const dirfind* entry) {
  if (!entry) return scanfile(path, -1, nullptr, conf, sink, f, false);
  return scanfile(path, entry->dir, entry->name.c_str(), conf, sink, f, false);
}
