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

constexpr int piecemax = patpiece + 1;  // and the terminating zero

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
// it; clearing it first leaves no byte of an earlier line there. more is
// set when the line goes on past the piece with more than its line end.
bool fetchfirst(char* buf, bool& more) {
  std::memset(buf, 0, piecemax);
  more = false;
  if (!fetchpiece(patfp, buf, piecemax)) return false;
  if (!std::memchr(buf, '\n', piecemax - 1)) {
    char next[2];
    more = fetchpiece(patfp, next, sizeof next) && next[0] != '\n';
    if (more) skipline(patfp);
  }
  return true;
}

// True when the n bytes at p are all NUL bytes, line feeds, blanks or
// tabs: what may pad the end of a DOS text.
bool padding(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != 0 && p[i] != '\n' && p[i] != ' ' && p[i] != '\t') return false;
  }
  return true;
}

// The form "*" text "*.*" in a 16-byte field.
void starform(char* field, const char* text) {
  std::strcpy(field, "*");
  std::strcat(field, text);
  std::strcat(field, "*.*");
}

// Checks the token of line lineno and fills record patcount from it; note,
// when given, hears what the token became. Returns patmade, or what refused
// the token with f set.
patfate addpattern(const char* token, unsigned lineno, int level, fault& f, patline* note) {
  char name[9];
  int flags = splitpath(token, nullptr, nullptr, name, nullptr);
  if (flags & pathext) {
    setfault(f, 9, "No extension please (%s, line %u)", token, lineno);
    return patext;
  }
  if (!(flags & pathname)) {
    setfault(f, 9, "Where is the filename ? (File \"%s\", line %u)", token, lineno);
    return patnoname;
  }
  const char* base = flags & (pathdir | pathdrive) ? name : token;
  std::size_t n = std::strlen(base);
  if (note) {
    note->name = base;
    note->cut = n > patkeep;
  }
  if (std::strpbrk(base, patbadchars)) {
    setfault(f, 7, "Illegal filename %s (line %u)", base, lineno);
    return patillegal;
  }
  char pattern[patkeep + 1] = {};
  std::memcpy(pattern, base, std::min(n, patkeep));
  upcase(pattern);
  patrec& rec = pattab[patcount];
  starform(rec.wild, pattern);
  rec.sound[0] = 0;
  if (level > 1 && allletters(pattern)) {
    // soundex may rewrite the text it is given; the wild form is already made.
    char copy[patkeep + 1];
    std::strcpy(copy, pattern);
    char code[8];
    soundex(copy, code);
    starform(rec.sound, code);
  }
  return patmade;
}

// Handles one line: a comment, empty or over-long line is passed over; a
// pattern line fills a record. more says that the line goes on past the
// piece in buf. With note, what became of the line is noted there, and a
// refused line only makes no record. Returns false with f set when the run
// must end.
bool takeline(char* buf, bool more, std::int64_t start, unsigned lineno, const char* patfile,
              int level, fault& f, patline* note) {
  if (buf[0] == 0) {
    if (note && !padding(buf + 1, patpiece - 1)) {
      note->lineno = lineno;
      note->fate = patnul;
    }
    return true;
  }
  char* token = buf;
  while (isspacechar(*token)) ++token;
  if (*token == ';' || *token == 0) {
    if (note && *token == 0 && more) {
      note->lineno = lineno;
      note->fate = patblank;
    }
    return true;
  }
  std::size_t len = 0;
  while (token[len] && token[len] != ',' && !isspacechar(token[len])) ++len;
  if (note) {
    note->lineno = lineno;
    note->token.assign(token, len);
    note->piececut = more && token + len == buf + patpiece;
  }
  if (len >= static_cast<std::size_t>(tokenmax)) {
    if (note) note->fate = patlong;
    return true;
  }
  token[len] = 0;
  patrec& rec = pattab[patcount];
  std::memcpy(rec.token, token, len + 1);
  rec.tokenat = static_cast<unsigned char>(token - buf);
  fault refusal;
  patfate fate = addpattern(token, lineno, level, refusal, note);
  if (fate == patmade && note && patcount == patmax - 1) {
    fate = patfull;
    setfault(refusal, 7, "Too much files in %s", patfile);
  }
  if (note) {
    note->fate = fate;
    note->refusal = refusal;
    if (fate == patmade) note->record = patcount;
  }
  if (fate != patmade) {
    if (note) return true;
    f = refusal;
    return false;
  }
  rec.linepos = start;
  ++patcount;
  if (patcount == patmax) return setfault(f, 7, "Too much files in %s", patfile);
  return true;
}

// The line of the Ctrl-Z that ended the file, when anything but padding
// (Ctrl-Z, NUL, line ends, blanks, tabs) comes after it; else 0. lineno
// lines were read before it.
unsigned textafterctrlz(unsigned lineno) {
  if (!stoppedatctrlz(patfp)) return 0;
  std::int64_t at = tellpos(patfp);
  char before[2] = {};
  bool linestart = at == 0 || (seekpos(patfp, at - 1) == 0 &&
                               fetchpiece(patfp, before, sizeof before) && before[0] == '\n');
  if (seekpos(patfp, at) != 0) return 0;
  char buf[piecemax];
  while (stoppedatctrlz(patfp)) {
    if (seekpos(patfp, tellpos(patfp) + 1) != 0) return 0;
    std::memset(buf, 0, piecemax);
    while (fetchpiece(patfp, buf, piecemax)) {
      if (!padding(buf, patpiece)) return linestart ? lineno + 1 : lineno;
      std::memset(buf, 0, piecemax);
    }
  }
  return 0;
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

bool loadpatterns(const char* patfile, int level, bool verbose, fault& f, patnotes* notes) {
  closetext(patfp);
  patfp = nullptr;
  if (notes) *notes = patnotes{};
  if (!openlist(patfile, patfp, f)) return false;
  patcount = 0;
  char buf[piecemax];
  unsigned lineno = 0;
  bool more = false;
  for (;;) {
    std::int64_t start = tellpos(patfp);
    if (!fetchfirst(buf, more)) break;
    ++lineno;
    if (!notes) {
      if (!takeline(buf, more, start, lineno, patfile, level, f, nullptr)) return false;
      continue;
    }
    // With notes no line ends the load.
    patline note;
    takeline(buf, more, start, lineno, patfile, level, f, &note);
    if (note.lineno != 0) notes->lines.push_back(std::move(note));
  }
  if (readfailed(patfp)) return setfault(f, 6, "Can't read %s", patfile);
  if (notes) notes->ctrlz = textafterctrlz(lineno);
  if (verbose) listpatterns(patfile, level);
  return true;
}

std::string_view patname(const patrec& rec) {
  std::string_view wild = rec.wild;
  if (wild.size() < 4) return {};
  return wild.substr(1, wild.size() - 4);
}
