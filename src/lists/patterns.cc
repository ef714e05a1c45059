// Loading the patterns file: every line "<pattern>,<detail>" is checked and
// turned into a pattern record with its wild form, its sound form and the
// start of its line, which the hit report reads back for every warning.
#include "lists/patterns.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "lists/openlist.h"
#include "match/soundex.h"
#include "platform/output.h"
#include "platform/paths.h"

patrec pattab[patmax];
int patcount = 0;
textfile* patfp = nullptr;

namespace {

constexpr int piecemax = 256;  // 255 characters and the terminating zero
constexpr int patternmax = 7;
constexpr const char* illegal = "+,:/><;|\"";

bool isspacechar(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool allletters(const char* text) {
  for (; *text; ++text) {
    if (!isletter(*text)) return false;
  }
  return true;
}

// Reads one physical line: its first piece into buf, the rest passed over,
// so that a line longer than the buffer is still one line. A NUL byte may
// stand before the piece's line feed, so the whole buffer is searched for
// it; clearing it first leaves no byte of an earlier line there.
bool fetchfirst(char* buf) {
  std::memset(buf, 0, piecemax);
  if (!fetchpiece(patfp, buf, piecemax)) return false;
  if (!std::memchr(buf, '\n', piecemax - 1)) skipline(patfp);
  return true;
}

// The form "*" text "*.*" in a 16-byte field.
void starform(char* field, const char* text) {
  std::strcpy(field, "*");
  std::strcat(field, text);
  std::strcat(field, "*.*");
}

// Checks the token of line lineno and fills the next record from it.
// Returns false with f set when the token is refused.
bool addpattern(char* token, unsigned lineno, int level, fault& f) {
  char name[9];
  int flags = splitpath(token, nullptr, nullptr, name, nullptr);
  if (flags & pathext) {
    return setfault(f, 9, "No extension please (%s, line %u)", token, lineno);
  }
  if (!(flags & pathname)) {
    return setfault(f, 9, "Where is the filename ? (File \"%s\", line %u)", token, lineno);
  }
  if (flags & (pathdir | pathdrive)) std::strcpy(token, name);
  if (std::strpbrk(token, illegal)) {
    return setfault(f, 7, "Illegal filename %s (line %u)", token, lineno);
  }
  char pattern[patternmax + 1] = {};
  std::memcpy(pattern, token, std::min<std::size_t>(std::strlen(token), patternmax));
  upcase(pattern);
  patrec& rec = pattab[patcount];
  starform(rec.wild, pattern);
  rec.sound[0] = 0;
  if (level > 1 && allletters(pattern)) {
    // soundex may rewrite the text it is given; the wild form is already made.
    char copy[patternmax + 1];
    std::strcpy(copy, pattern);
    char code[8];
    soundex(copy, code);
    starform(rec.sound, code);
  }
  return true;
}

// Handles one line: a comment, empty or over-long line is passed over; a
// pattern line fills a record. Returns false with f set when the run must end.
bool takeline(char* buf, std::int64_t start, unsigned lineno, const char* patfile, int level,
              fault& f) {
  if (buf[0] == 0) return true;
  char* token = buf;
  while (isspacechar(*token)) ++token;
  if (*token == ';' || *token == 0) return true;
  std::size_t len = 0;
  while (token[len] && token[len] != ',' && !isspacechar(token[len])) ++len;
  if (len >= static_cast<std::size_t>(tokenmax)) return true;
  token[len] = 0;
  patrec& rec = pattab[patcount];
  std::memcpy(rec.token, token, len + 1);
  rec.tokenat = static_cast<unsigned char>(token - buf);
  if (!addpattern(token, lineno, level, f)) return false;
  rec.linepos = start;
  ++patcount;
  if (patcount == patmax) return setfault(f, 7, "Too much files in %s", patfile);
  return true;
}

void listpatterns(const char* patfile, int level) {
  outwrite("Patterns (in file ", 18);
  outfrom(patfile, std::strlen(patfile));
  outwrite(") :\n", 4);
  for (int i = 0; i < patcount; ++i) {
    outfrom(pattab[i].wild, std::strlen(pattab[i].wild));
    outwrite("\n", 1);
  }
  outprintf("\nLevel : %d\n\n", level);
}

}  // namespace

bool sameline(const patrec& rec, const char* line, std::size_t n) {
  std::size_t len = std::strlen(rec.token);
  if (n < rec.tokenat + len) return false;
  for (std::size_t i = 0; i < rec.tokenat; ++i) {
    if (!isspacechar(line[i])) return false;
  }
  return std::memcmp(line + rec.tokenat, rec.token, len) == 0;
}

bool loadpatterns(const char* patfile, int level, bool verbose, fault& f) {
  closetext(patfp);
  patfp = nullptr;
  if (!openlist(patfile, patfp, f)) return false;
  patcount = 0;
  char buf[piecemax];
  unsigned lineno = 0;
  for (;;) {
    std::int64_t start = tellpos(patfp);
    if (!fetchfirst(buf)) break;
    ++lineno;
    if (!takeline(buf, start, lineno, patfile, level, f)) return false;
  }
  if (readfailed(patfp)) return setfault(f, 6, "Can't read %s", patfile);
  if (verbose) listpatterns(patfile, level);
  return true;
}
