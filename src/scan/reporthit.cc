// The hit report: the warning's first line, the remainder of the filelist
// line and the pattern's own line read back from the patterns file. Every
// byte that came from a file goes out through outfrom, so a terminal never
// acts on what a filelist holds.
#include "scan/reporthit.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "lists/patterns.h"
#include "platform/output.h"
#include "platform/textfile.h"

namespace {

constexpr std::size_t fieldwidth = 12;

// The pattern as the warning shows it: the wild form from its second
// character up to the first "*" at or after its third, so that a pattern
// beginning with "*" keeps that star. Returns the length; text points at it.
std::size_t pattext(const char* wild, const char*& text) {
  text = wild[0] != '\0' ? wild + 1 : wild;
  std::size_t n = std::strlen(text);
  std::size_t end = n > 0 ? 1 : 0;
  while (end < n && text[end] != '*') ++end;
  return end;
}

// Writes n bytes at p left-aligned in a field of 12 columns; a longer text
// is kept whole and pushes the rest of the line right. p has room for 12
// bytes more than n: the blanks go in first with one fixed copy. Returns
// the end.
char* putfield(char* p, const char* text, std::size_t n) {
  std::memcpy(p, "            ", fieldwidth);
  std::memcpy(p, text, n);
  return p + (n < fieldwidth ? fieldwidth : n);
}

// The powers of ten below 2^64, and the numbers 00 to 99 as two digits.
struct numtables {
  std::uint64_t tens[20];
  char pairs[200];
  constexpr numtables() : tens(), pairs() {
    tens[0] = 1;
    for (int i = 1; i < 20; i++) tens[i] = tens[i - 1] * 10;
    for (int i = 0; i < 100; i++) {
      pairs[2 * i] = static_cast<char>('0' + i / 10);
      pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};

constexpr numtables nums;

// Writes v at p right-aligned in width columns (at most 8), more when it
// needs them, as printf's "%*lld" writes it. p has room for 8 bytes more
// than the number: the blanks go in with one fixed copy, and the digits,
// two at a time, straight into place from the end, which for a number
// that fits its field is known without counting them. Returns the end.
char* putnumber(char* p, std::int64_t v, std::size_t width) {
  // A test level is one digit.
  if (v >= 0 && v < 10 && width > 0) {
    std::memcpy(p, "        ", 8);
    p[width - 1] = static_cast<char>('0' + v);
    return p + width;
  }
  std::uint64_t rest = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  std::size_t n = width;
  if (v < 0 || rest >= nums.tens[width]) {
    n = 1;
    while (n < 20 && rest >= nums.tens[n]) ++n;
    if (v < 0) ++n;
    if (n < width) n = width;
  }
  std::memcpy(p, "        ", 8);
  char* end = p + n;
  char* q = end;
  for (; rest >= 100; rest /= 100) {
    q -= 2;
    std::memcpy(q, nums.pairs + rest % 100 * 2, 2);
  }
  if (rest >= 10) {
    q -= 2;
    std::memcpy(q, nums.pairs + rest * 2, 2);
  } else {
    *--q = static_cast<char>('0' + rest);
  }
  if (v < 0) *--q = '-';
  return end;
}

char* puttext(char* p, const char* text, std::size_t n) {
  std::memcpy(p, text, n);
  return p + n;
}

// A pattern's line of at most this many bytes is kept once read back; a
// longer one is read back at every warning, as it is printed whole however
// long it is. What is kept stays within patmax short lines.
constexpr std::size_t keepmax = 256;

// The middle of a warning's first line, " - ", the pattern text in its
// field and " (line ": at most 3 + 14 + 7 bytes, always copied whole.
constexpr std::size_t midsize = 32;

// The most a line number takes: 20 columns for a 64-bit one.
constexpr std::size_t numbermax = 20;

// What the warnings of one pattern record show of it, made at its first
// warning. It belongs to one load of the pattern table, so that a new
// table is never shown an old line: forgetlines clears it. The patterns
// file is open for the whole run and does not change.
struct patshow {
  bool made;  // false until the record's first warning, and for a new table
  std::int64_t linepos;
  char wild[sizeof patrec::wild];
  char mid[midsize];
  std::size_t midlen;
  // The line read back as it goes out, its line end and the empty line
  // after it as CR LF; a line read back holds one line feed at most, at
  // its end. linelen is 0 until a line short enough has been kept.
  char line[keepmax + 3];
  std::size_t linelen;
};

patshow shows[patmax];

bool known(const patrec& rec, const patshow& s) {
  return s.made && s.linepos == rec.linepos && std::memcmp(s.wild, rec.wild, sizeof s.wild) == 0;
}

// Puts the middle of the record's first line at mid (midsize bytes);
// returns its length.
std::size_t putmid(char* mid, const patrec& rec) {
  const char* shown;
  std::size_t shownlen = pattext(rec.wild, shown);
  char* p = puttext(mid, " - ", 3);
  p = putfield(p, shown, shownlen);
  p = puttext(p, " (line ", 7);
  return static_cast<std::size_t>(p - mid);
}

void makeshow(const patrec& rec, patshow& s) {
  s.made = true;
  s.linepos = rec.linepos;
  std::memcpy(s.wild, rec.wild, sizeof s.wild);
  s.midlen = putmid(s.mid, rec);
  s.linelen = 0;
}

// The first line of h's warning up to its line number, its middle mid.
// mid is copied whole, midsize bytes.
char* putlead(char* p, const linehit& h, const char* mid, std::size_t midlen) {
  p = putnumber(p, h.test, 4);
  *p++ = ' ';
  p = putfield(p, h.name.data(), h.name.size());
  std::memcpy(p, mid, midsize);
  return p + midlen;
}

// What follows the line number: the end of the first line and h.rest.
char* putafter(char* p, const linehit& h) {
  p = puttext(p, ") :\r\n", 5);
  return putcrlf(p, h.rest.data(), h.rest.size());
}

// Reads the first part of the record's line back into first (at most
// keepmax + 1 bytes, n of them) and keeps it in s when it is the whole line.
// Returns false when nothing can be read, or when what stands there now is
// not the line that gave the pattern (the file was changed).
bool readback(const patrec& rec, patshow& s, char* first, std::size_t& n) {
  seekpos(patfp, rec.linepos);
  if (!fetchpiece(patfp, first, keepmax + 2, &n) || !sameline(rec, first, n)) return false;
  if (n <= keepmax) {
    char* p = putcrlf(s.line, first, n);
    p = puttext(p, "\r\n", 2);
    s.linelen = static_cast<std::size_t>(p - s.line);
  }
  return true;
}

// Writes the rest of a pattern's line too long to keep as it is read, in
// pieces: a line of any length goes out with no more memory than a piece.
// first (n bytes) was its first part. Returns false on a failed read.
bool putrest(const char* first, std::size_t n) {
  static char piece[64 * 1024];
  bool more = first[n - 1] != '\n';
  while (more) {
    std::size_t k;
    if (!fetchpiece(patfp, piece, sizeof piece, &k)) break;
    outfrom(piece, k);
    more = k == sizeof piece - 1 && piece[k - 1] != '\n';
  }
  if (readfailed(patfp)) return false;
  outwrite("\n", 1);
  return true;
}

// Writes the warning put together in text up to p, then the rest of the
// remainder as the pieces of the line come from tail: a remainder of any
// length goes out with no more memory than a piece. Returns where the
// warning goes on in text, its start.
char* puttail(linetail* tail, char* text, char* p) {
  outfromdos(text, static_cast<std::size_t>(p - text));
  const char* piece;
  std::size_t k;
  while (tail->next(piece, k)) outfrom(piece, k);
  return text;
}

// A listed name too long to be held, kept for a message that names it:
// its filelist stays open on a descriptor of its own, so that the name can
// be read back when the message is written, after the scan.
class keptname final : public longtext {
 public:
  keptname(const longname& n, textfile* file) : n_(n), file_(file) {
    n_.file = file_;
    n_.path = {};
  }
  ~keptname() override { closetext(file_); }
  bool pieces(const std::function<void(const char*, std::size_t)>& put) const override {
    return readname(n_, true, put);
  }

 private:
  longname n_;
  textfile* file_;
};

// "Can't read %s" naming the listed name, h's or name, code 11.
bool cantread(const linehit& h, std::string_view name, fault& f) {
  if (!h.longn)
    return setfault(f, 11, "Can't read %.*s", static_cast<int>(name.size()), name.data());
  setfault(f, 11, "Can't read ");
  if (textfile* file = keeptext(h.longn->file))
    f.more = std::make_shared<const keptname>(*h.longn, file);
  return false;
}

// A name too long to be held that cannot be read back as the scan read
// it: its filelist can no longer be read.
bool cantreadlist(const longname& n, fault& f) {
  return setfault(f, 6, "Can't read %.*s", static_cast<int>(n.path.size()), n.path.data());
}

// A name too long to be held, as the warning shows it: the warning put
// together in text up to p goes out, then the name as it is read back,
// then the blanks that fill its field. The name is checked first, so that
// a name no longer there ends the run before any of its warning goes out.
// Returns where the warning goes on in text, its start; nullptr with f set
// when the name cannot be read back as the scan read it.
char* putlongname(const longname& n, char* text, char* p, fault& f) {
  if (!readname(n, false, nullptr)) {
    cantreadlist(n, f);
    return nullptr;
  }
  outfromdos(text, static_cast<std::size_t>(p - text));
  if (!readname(n, true, outfrom)) {
    cantreadlist(n, f);
    return nullptr;
  }
  p = text;
  if (n.span.len < fieldwidth) {
    std::size_t fill = fieldwidth - static_cast<std::size_t>(n.span.len);
    std::memset(p, ' ', fill);
    p += fill;
  }
  return p;
}

// putlead for a name too long to be held, the warning put together in
// text: the name goes out as it is read back. Returns nullptr with f set
// when it cannot be. Kept out of reporthit's own way.
[[gnu::noinline]] char* putlonglead(const linehit& h, const char* mid, std::size_t midlen,
                                    char* text, fault& f) {
  char* p = putnumber(text, h.test, 4);
  *p++ = ' ';
  p = putlongname(*h.longn, text, p, f);
  if (!p) return nullptr;
  std::memcpy(p, mid, midsize);
  return p + midlen;
}

void outtext(std::string_view text) { outwrite(text.data(), text.size()); }

void outbytes(std::string_view bytes) { outfrom(bytes.data(), bytes.size()); }

// The first two parts of h's warning at p, its line ends as CR LF.
char* putwarning(char* p, const linehit& h, const patshow& s) {
  p = putlead(p, h, s.mid, s.midlen);
  p = putlineno(p, h.lineno);
  return putafter(p, h);
}

// The whole warning of a pattern whose line is kept, put straight into the
// output's buffer: put together apart and copied there, a warning cost
// about 430 instructions in reporthit; this about 345 (level 3, generated
// filelists). False when it cannot go there (a name too long to be held,
// a tail still to come, standard output a device or too small a buffer).
bool putkept(const linehit& h, const patshow& s) {
  if (s.linelen == 0 || h.longn || h.tail) return false;
  char* p = outroom(warningroom(h) + s.linelen);
  if (!p) return false;
  p = putwarning(p, h, s);
  outtake(puttext(p, s.line, s.linelen));
  return true;
}

}  // namespace

char* putlineno(char* p, std::int64_t lineno) { return putnumber(p, lineno, linenocolumns); }

bool reporthit(const linehit& h, fault& f) {
  // The warning as it is put together; it grows with the longest one.
  static std::string text;
  const patrec& rec = pattab[h.index];
  patshow& s = shows[h.index];
  if (!known(rec, s)) makeshow(rec, s);
  if (putkept(h, s)) return true;

  // The whole warning is put together here, its line ends already CR LF,
  // and written with one call that only copies it. Its own text holds
  // nothing that a terminal would act on, so it can all go out as file
  // bytes, which name, pattern, remainder and pattern line are. The
  // pattern's part is made once and its line kept: with the two formatted
  // writes of the first line and four writes in all a warning cost about
  // 3600 instructions; one write of text whose line feeds the output layer
  // turned into CR LF, the line read back every time, about 1050; this
  // about 495.
  std::size_t most = warningroom(h);
  if (text.size() < most) text.resize(most);
  char* p = text.data();
  if (h.longn) [[unlikely]] {
    p = putlonglead(h, s.mid, s.midlen, text.data(), f);
    if (!p) return false;
  } else {
    p = putlead(p, h, s.mid, s.midlen);
  }
  p = putlineno(p, h.lineno);
  p = putafter(p, h);
  // The message names the name before the tail is read, which may take
  // its place in the reader's buffer; for a line too long to keep, whose
  // rest can still fail to be read, a copy of the name is kept till then.
  char first[keepmax + 2];
  std::size_t firstlen = 0;
  bool readable = s.linelen != 0 || readback(rec, s, first, firstlen);
  if (!readable) cantread(h, h.name, f);
  std::string named;
  if (readable && s.linelen == 0) named.assign(h.name);
  if (h.tail) p = puttail(h.tail, text.data(), p);
  if (!readable) {
    outfromdos(text.data(), static_cast<std::size_t>(p - text.data()));
    return false;
  }
  std::size_t used = static_cast<std::size_t>(p - text.data());
  std::size_t room = s.linelen != 0 ? s.linelen : 2 * firstlen;
  if (text.size() < used + room) text.resize(used + room);
  p = text.data() + used;
  if (s.linelen != 0) {
    p = puttext(p, s.line, s.linelen);
    outfromdos(text.data(), static_cast<std::size_t>(p - text.data()));
    return true;
  }
  p = putcrlf(p, first, firstlen);
  outfromdos(text.data(), static_cast<std::size_t>(p - text.data()));
  return putrest(first, firstlen) || cantread(h, named, f);
}

std::size_t warningroom(const linehit& h) {
  // An int takes at most 11 columns.
  constexpr std::size_t fixed = 11 + 1 + fieldwidth + midsize + numbermax + 5;
  return fixed + hitroom(h);
}

warnmaker::warnmaker()
    : mids_(std::make_unique<char[]>(patmax * midsize)),
      lens_(std::make_unique<unsigned char[]>(patmax)),
      // Only the lines kept are read: zeroing them first cost 0.27 million
      // instructions (1 023 patterns).
      lines_(std::make_unique_for_overwrite<char[]>(patmax * (keepmax + 3))),
      linelens_(std::make_unique<std::size_t[]>(patmax)),
      roomfixed_(warningroom({}) + keepmax + 3) {
  for (int i = 0; i < patcount && i < patmax; ++i) {
    std::size_t k = static_cast<std::size_t>(i);
    lens_[k] = static_cast<unsigned char>(putmid(mids_.get() + k * midsize, pattab[i]));
    // The line as readback keeps it.
    char first[keepmax + 2];
    std::size_t n = 0;
    if (!patfp || seekpos(patfp, pattab[i].linepos) != 0 ||
        !fetchpiece(patfp, first, keepmax + 2, &n) || !sameline(pattab[i], first, n) || n > keepmax)
      continue;
    char* line = lines_.get() + k * (keepmax + 3);
    char* p = puttext(putcrlf(line, first, n), "\r\n", 2);
    linelens_[k] = static_cast<std::size_t>(p - line);
  }
}

warnmaker::made warnmaker::put(char* p, const linehit& h, std::int64_t lineno) const {
  std::size_t k = static_cast<std::size_t>(h.index);
  if (h.longn || h.tail || linelens_[k] == 0) return {nullptr, 0};
  char* start = p;
  p = putlead(p, h, mids_.get() + k * midsize, lens_[k]);
  std::size_t numberat = static_cast<std::size_t>(p - start);
  if (lineno >= 0) {
    p = putlineno(p, lineno);
  } else {
    static_assert(linenocolumns <= 8);
    std::memcpy(p, "        ", 8);
    p += linenocolumns;
  }
  p = putafter(p, h);
  return {puttext(p, lines_.get() + k * (keepmax + 3), linelens_[k]), numberat};
}

void forgetlines() {
  for (patshow& s : shows) s.made = false;
}

void reportsink::heading(std::string_view path) {
  outtext("\n\nFILELIST : ");
  outbytes(path);
  outtext("\n\n");
}

bool reportsink::excluded(std::string_view name, const longname* longn, fault& f) {
  // A name too long to be held is read back as written, once to check it,
  // then as it goes out.
  if (longn && !readname(*longn, false, nullptr)) return cantreadlist(*longn, f);
  outtext("Not scanned (extension) : ");
  if (!longn) {
    outbytes(name);
  } else if (!readname(*longn, false, outfrom)) {
    return cantreadlist(*longn, f);
  }
  outtext("\n");
  return true;
}

void reportsink::unclosed(std::string_view path) {
  outtext("WARNING : can't read ");
  outbytes(path);
  outtext("\n");
}

bool reportsink::made(const madetext& m, fault&) {
  outfromdos(m.text.data(), m.text.size());
  return true;
}
