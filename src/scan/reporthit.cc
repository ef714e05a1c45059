// The hit report: the warning's first line, the remainder of the filelist
// line, the pattern's own line read back from the patterns file, then the
// break test and the console count. Every byte that came from a file goes
// out through outfrom, so a terminal never acts on what a filelist holds.
#include "scan/reporthit.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "lists/patterns.h"
#include "platform/console.h"
#include "platform/output.h"
#include "platform/textfile.h"

std::uint64_t warnings = 0;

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
// is kept whole and pushes the rest of the line right. Returns the end.
char* putfield(char* p, const char* text, std::size_t n) {
  std::memcpy(p, text, n);
  p += n;
  if (n < fieldwidth) {
    std::memset(p, ' ', fieldwidth - n);
    p += fieldwidth - n;
  }
  return p;
}

// Writes v at p right-aligned in width columns, more when it needs them, as
// printf's "%*lld" writes it. Returns the end.
char* putnumber(char* p, std::int64_t v, std::size_t width) {
  char text[24];
  char* q = text + sizeof text;
  std::uint64_t rest = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  do {
    *--q = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (v < 0) *--q = '-';
  std::size_t n = static_cast<std::size_t>(text + sizeof text - q);
  if (n < width) {
    std::memset(p, ' ', width - n);
    p += width - n;
  }
  std::memcpy(p, q, n);
  return p + n;
}

char* puttext(char* p, const char* text, std::size_t n) {
  std::memcpy(p, text, n);
  return p + n;
}

// Writes the warning put together in text up to p, then the rest of the
// remainder as the pieces of the line come from tail: a remainder of any
// length goes out with no more memory than a piece. Returns where the
// warning goes on in text, its start.
char* puttail(textfile* tail, char* text, char* p) {
  outfrom(text, static_cast<std::size_t>(p - text));
  char* piece;
  std::size_t k;
  bool more;
  while (fetchpart(tail, piece, k, more)) outfrom(piece, k);
  return text;
}

}  // namespace

bool reporthit(int index, const char* name, std::int64_t lineno, int test, const char* rest,
               std::size_t n, bool ttyout, fault& f, textfile* tail) {
  // The pattern's line is read whole however long it is; the buffer is kept
  // for the next warning.
  static linebuf back;
  // The warning as it is put together; it grows with the longest one.
  static std::string text;
  const patrec& rec = pattab[index];

  // The whole warning is put together here and written with one call: the
  // two formatted writes of its first line and four writes in all cost
  // about 3600 instructions a warning, this about 1350, half of it the
  // write itself. Its own text holds
  // nothing that a terminal would act on, so it can all go out as file
  // bytes, which name, pattern, remainder and pattern line are.
  const char* shown;
  std::size_t shownlen = pattext(rec.wild, shown);
  std::size_t namelen = std::strlen(name);
  // An int takes at most 11 columns and a 64-bit line number 20.
  constexpr std::size_t fixed = 11 + 1 + fieldwidth + 3 + fieldwidth + 7 + 20 + 4;
  std::size_t most = fixed + namelen + shownlen + n;
  if (text.size() < most) text.resize(most);
  char* p = text.data();
  p = putnumber(p, test, 4);
  *p++ = ' ';
  p = putfield(p, name, namelen);
  p = puttext(p, " - ", 3);
  p = putfield(p, shown, shownlen);
  p = puttext(p, " (line ", 7);
  p = putnumber(p, lineno, 6);
  p = puttext(p, ") :\n", 4);
  p = puttext(p, rest, n);
  if (tail) p = puttail(tail, text.data(), p);

  seekpos(patfp, rec.linepos);
  if (!fetchwhole(patfp, back)) {
    outfrom(text.data(), static_cast<std::size_t>(p - text.data()));
    return setfault(f, 11, "Can't read %s", name);
  }
  std::size_t used = static_cast<std::size_t>(p - text.data());
  if (text.size() < used + back.len + 1) text.resize(used + back.len + 1);
  p = puttext(text.data() + used, back.data, back.len);
  *p++ = '\n';
  outfrom(text.data(), static_cast<std::size_t>(p - text.data()));

  // A key pressed during this warning or before it ends the run now; the
  // warning is then not counted.
  if (!chkbreak(f)) return false;
  if (!ttyout) {
    ++warnings;
    concount(warnings);
  }
  return true;
}
