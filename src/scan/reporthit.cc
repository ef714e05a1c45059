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

// Appends n bytes left-aligned in a field of 12 columns; a longer text is
// kept whole and pushes the rest of the line right.
void appendfield(std::string& out, const char* text, std::size_t n) {
  out.append(text, n);
  if (n < fieldwidth) out.append(fieldwidth - n, ' ');
}

// Appends v right-aligned in width columns, more when it needs them, as
// printf's "%*lld" writes it.
void appendnumber(std::string& out, std::int64_t v, std::size_t width) {
  char text[24];
  char* p = text + sizeof text;
  std::uint64_t rest = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (v < 0) *--p = '-';
  std::size_t n = static_cast<std::size_t>(text + sizeof text - p);
  if (n < width) out.append(width - n, ' ');
  out.append(p, n);
}

}  // namespace

bool reporthit(int index, const char* name, std::int64_t lineno, int test, const char* rest,
               std::size_t n, bool ttyout, fault& f) {
  // The pattern's line is read whole however long it is; the buffer is kept
  // for the next warning.
  static linebuf back;
  const patrec& rec = pattab[index];

  // The first line is put together here and written with one call: two
  // formatted writes of it cost about 2100 instructions a warning, this
  // about 150. Its own text holds nothing that a terminal would act on, so
  // it can all go out as file bytes, which name and pattern are.
  static std::string head;
  head.clear();
  appendnumber(head, test, 4);
  head += ' ';
  appendfield(head, name, std::strlen(name));
  head += " - ";
  const char* shown;
  std::size_t shownlen = pattext(rec.wild, shown);
  appendfield(head, shown, shownlen);
  head += " (line ";
  appendnumber(head, lineno, 6);
  head += ") :\n";
  outfrom(head.data(), head.size());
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
