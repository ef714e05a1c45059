// The hit report: the warning's first line, the remainder of the filelist
// line, the pattern's own line read back from the patterns file, then the
// break test and the console count. Every byte that came from a file goes
// out through outfrom, so a terminal never acts on what a filelist holds.
#include "scan/reporthit.h"

#include <cstring>

#include "lists/patterns.h"
#include "platform/console.h"
#include "platform/output.h"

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

// Writes n bytes of file text left-aligned in a field of 12 columns; a
// longer text is written whole and pushes the rest of the line right.
void outfield(const char* text, std::size_t n) {
  static const char blanks[] = "            ";
  outfrom(text, n);
  if (n < fieldwidth) outwrite(blanks, fieldwidth - n);
}

}  // namespace

bool reporthit(int index, const char* name, std::int64_t lineno, int test, const char* rest,
               std::size_t n, bool ttyout, fault& f) {
  // The pattern's line is read whole however long it is; the buffer is kept
  // for the next warning.
  static linebuf back;
  const patrec& rec = pattab[index];

  outprintf("%4d ", test);
  outfield(name, std::strlen(name));
  outwrite(" - ", 3);
  const char* shown;
  std::size_t shownlen = pattext(rec.wild, shown);
  outfield(shown, shownlen);
  outprintf(" (line %6lld) :\n", static_cast<long long>(lineno));
  outfrom(rest, n);

  seekpos(patfp, rec.linepos);
  if (!fetchwhole(patfp, back)) return setfault(f, 11, "Can't read %s", name);
  outfrom(back.data, back.len);
  outwrite("\n", 1);

  // A key pressed during this warning or before it ends the run now; the
  // warning is then not counted.
  if (!chkbreak(f)) return false;
  if (!ttyout) {
    ++warnings;
    concount(warnings);
  }
  return true;
}
