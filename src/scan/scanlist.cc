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
  skipped = 64,  // a space character or DEL: one of them first on a line is passed over
};
constexpr unsigned char marks = dotchar | backslash | forbidden | nulbyte;

struct wordtable {
  unsigned char kind[256] = {};
  char upper[256] = {};
  constexpr wordtable() {
    for (int c = 0; c < 256; ++c)
      upper[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const char* p = " \t\n\v\f\r"; *p; ++p)
      kind[static_cast<unsigned char>(*p)] = spacechar | skipped;
    for (int c = 'A'; c <= 'Z'; ++c) kind[c] = sounds;
    for (int c = 'a'; c <= 'z'; ++c) kind[c] = sounds;
    kind[static_cast<unsigned char>('.')] = sounds | dotchar;
    kind[static_cast<unsigned char>('\\')] = backslash;
    for (const char* p = "*?+,:/><;|\""; *p; ++p) kind[static_cast<unsigned char>(*p)] = forbidden;
    kind[0] = nulbyte;
    kind[0x7f] = skipped;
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
  if (n > 0 && (words.kind[static_cast<unsigned char>(line[0])] & skipped)) return 1;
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
                                            linetail* tail) {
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
  hit h = decidename(name, namelen, namedot, w.sound, conf.level);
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

// The line at data of n bytes once its carriage returns are dropped, in
// spare, zero-terminated, with 16 bytes that can be read after it.
std::size_t closedup(const char* data, std::size_t n, std::string& spare) {
  spare.assign(n + 16, '\0');
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (data[i] != '\r') spare[k++] = data[i];
  return k;
}

// The line at line, its line feed at line[lf], as the byte walk takes it:
// a carriage return just before the line feed becomes the line's end, a
// line with other carriage returns is closed up in spare. Returns false
// with f set when the run must end.
[[gnu::noinline]] bool scanraw(char* line, std::size_t lf, std::int64_t lineno,
                               const scanconf& conf, scansink& sink, fault& f, std::string& spare) {
  const void* cr = std::memchr(line, '\r', lf);
  if (cr == nullptr) return scanline(line, lf + 1, lineno, conf, sink, f, nullptr);
  std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - line);
  if (at + 1 == lf) {
    // The line feed moves onto the carriage return, a zero byte onto the
    // line feed.
    line[at] = '\n';
    line[lf] = '\0';
    return scanline(line, lf, lineno, conf, sink, f, nullptr);
  }
  std::size_t n = closedup(line, lf + 1, spare);
  return scanline(spare.data(), n, lineno, conf, sink, f, nullptr);
}

// The hit of the name found in a line whose line feed stands at line[lf],
// the first word ending at line[wordend] (crend: at a carriage return just
// before the line feed): the remainder runs from after the word to the
// line feed, a carriage return before it dropped as the byte walk drops
// it, and one with other carriage returns is closed up in spare. Only a
// hit needs the remainder, so lines without one never look at it.
[[gnu::noinline]] bool takefast(const hit& h, char* line, std::size_t lf, std::size_t wordend,
                                bool crend, std::string_view name, bool sound, std::int64_t lineno,
                                scansink& sink, fault& f, std::string& spare) {
  if (!crend && lf - 1 > wordend && line[lf - 1] == '\r') {
    // The line feed moves onto the carriage return.
    line[lf - 1] = '\n';
    crend = true;
  }
  std::size_t n = crend ? lf : lf + 1;
  const char* rest = line + n;
  std::size_t restn = 0;
  if (wordend + 1 < n) {
    rest = line + wordend + 1;
    restn = n - wordend - 1;
    if (std::memchr(rest, '\r', restn) != nullptr) {
      restn = closedup(rest, restn, spare);
      rest = spare.data();
    }
  }
  return sink.take({h.index, h.test, lineno, name, {rest, restn}, nullptr, sound}, f);
}

// The scan of a line of a block, its line feed at line[lf] (lf at least
// 1), with 17 bytes that can be read from its start and 16 that can be
// written up to end: a first word of letters, digits, ".", "-" and "_" that
// ends at a space character within 16 bytes is found among the marks of
// those 16 bytes at once, a carriage return being that space character
// only just before the line feed. Any other line goes to scanraw, and
// from there to the byte walk. Carriage returns after the word matter
// only to the remainder of a hit. With the line feeds, about 130
// instructions a line of a generated filelist (level 1, a table of one
// pattern), the decision left out.
[[gnu::always_inline]] inline bool scanfast(char* line, std::size_t lf, const char* end,
                                            std::int64_t lineno, bool upcase, bool lookfirst,
                                            const bytefinder& leads, const scanconf& conf,
                                            scansink& sink, fault& f, std::string& spare) {
  unsigned char first = static_cast<unsigned char>(line[0]);
  std::size_t start = (words.kind[first] & skipped) != 0;
  char* word = line + start;
  unsigned char lead = static_cast<unsigned char>(word[0]);
  // A carriage return there is dropped and brings the word after it
  // forward; one alone is an empty line.
  if (first == '\r' || lead == '\r') {
    if (lf == 1) return true;
    return scanraw(line, lf, lineno, conf, sink, f, spare);
  }
  // A line led by two space characters, as a description goes on below its
  // entry, has an empty first word.
  if (start == 1 && (words.kind[lead] & spacechar)) return true;
  wordbits m = wordmarks(word);
  int k = std::countr_zero(~m.plain | 0x10000u);
  unsigned char stop = static_cast<unsigned char>(word[k]);
  std::size_t wordend = start + static_cast<std::size_t>(k);
  // The word must end at a space character within the 16 bytes: a NUL
  // byte, a control character or any byte but a letter, a digit, ".", "-"
  // and "_" needs the walk, and so does a carriage return inside the line.
  if (k == 16 || (words.kind[stop] & spacechar) == 0 || (stop == '\r' && wordend + 1 != lf))
    return scanraw(line, lf, lineno, conf, sink, f, spare);
  unsigned before = (1u << k) - 1;
  unsigned dots = m.dot & before;
  if (dots == 0) return true;
  std::ptrdiff_t lastdot = 31 - std::countl_zero(dots);
  bool sound = (~m.sound & before) == 0;
  std::size_t len = static_cast<std::size_t>(k);
  if (!upcase) {
    // Looked up as written: a lowercase extension never finds an entry. So
    // the name is uppercased only after the look-up, and the message shows
    // it as the filelist writes it.
    std::size_t extat = static_cast<std::size_t>(lastdot + 1);
    if (extfind(word + extat, len - extat)) {
      word[k] = '\0';
      return !conf.verbose || sink.excluded({word, len}, nullptr, f);
    }
  }
  // A name that holds no byte that begins a lead (in either case: it is not
  // uppercased yet) before its last dot hits nothing at level 1: with the
  // table of the floor (one pattern) 9 names in 10, which were uppercased
  // and decided for about 130 instructions each.
  if (lookfirst && (bytesamong(word, leads) & ((1u << lastdot) - 1)) == 0) return true;
  // The word ends at its stop; one store writes it, uppercased, and the
  // zero byte after it where 16 bytes may be written.
  if (word + 16 <= end) {
    cutword(word, k, true);
  } else {
    upcasename(word, len);
    word[k] = '\0';
  }
  hit h = decidename(word, len, lastdot, sound, conf.level, true);
  if (h.index < 0) return true;
  return takefast(h, line, lf, wordend, stop == '\r', {word, len}, sound, lineno, sink, f, spare);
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

void readyscan(bool side) {
  buildengine(pattab, patcount, side);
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
  // The lead bytes as the filelist may write them, in either case.
  const leadlook& upper = firstlook();
  const bool lookfirst = conf.level == 1 && upper.on;
  unsigned char anycase[16];
  int n = 0;
  for (int i = 0; i < upper.n; ++i) {
    unsigned char c = upper.bytes[i];
    anycase[n++] = c;
    if (c >= 'A' && c <= 'Z') anycase[n++] = static_cast<unsigned char>(c + 32);
  }
  const bytefinder leads = findbytes(anycase, n);
  const char* blockend = data + len;
  std::string spare;
  // The line feeds of a stretch of 4 KiB at a time, found in one pass;
  // each window of 64 bytes has a word of bits, the windows lie 64 bytes
  // apart from data on.
  constexpr std::size_t stretch = 64;
  std::uint64_t feeds[stretch];
  char* line = data;  // where the next line starts
  // Counted here, not through the reference, which the compiler must
  // read and write back at every line.
  std::int64_t no = lineno;
  for (std::size_t from = 0; from < len; from += 64 * stretch) {
    std::size_t n = std::min(stretch, (len - from + 63) / 64);
    linefeeds(data + from, n, feeds);
    std::size_t tail = (len - from) % 64;
    if (len - from < 64 * stretch && tail != 0) feeds[n - 1] &= (std::uint64_t{1} << tail) - 1;
    for (std::size_t w = 0; w < n; ++w) {
      char* window = data + from + 64 * w;
      for (std::uint64_t marks = feeds[w]; marks != 0; marks &= marks - 1) {
        char* lf = window + std::countr_zero(marks);
        ++no;
        // An empty line holds no name; its first word would start past it.
        if (lf > line && !scanfast(line, static_cast<std::size_t>(lf - line), blockend, no, upcase,
                                   lookfirst, leads, conf, sink, f, spare)) {
          lineno = no;
          return false;
        }
        line = lf + 1;
      }
    }
  }
  lineno = no;
  // The last line of a filelist may end without a line feed; one of
  // carriage returns alone is no line.
  if (line < blockend) {
    std::size_t n = closedup(line, static_cast<std::size_t>(blockend - line), spare);
    if (n > 0) return scanline(spare.data(), n, ++lineno, conf, sink, f, nullptr);
  }
  return true;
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
