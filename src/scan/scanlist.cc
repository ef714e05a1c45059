// The filelist scanner: reads one filelist line by line, cuts the listed
// name from the first word of each line, passes over lines without a usable
// name and names whose extension is excluded, and has a warning printed for
// the first pattern that the name hits at the run's level.
#include "scan/scanlist.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "lists/exts.h"
#include "lists/patterns.h"
#include "match/soundex.h"
#include "platform/output.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "scan/engine.h"
#include "scan/reporthit.h"

namespace {

// Characters that no listed name may hold.
constexpr const char forbidden[] = "*?+,:/\\><;|\"";

bool isspacechar(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isletter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void outtext(const char* text) {
  outwrite(text, std::strlen(text));
}

// The name code: the Soundex code of a copy of name (the coder may change
// its input) followed by ".". code holds at least 8 bytes. The copy grows
// with the longest name met and is kept, so a line allocates nothing.
void makenamecode(const char* name, std::size_t n, char* code) {
  static std::vector<char> copy;
  copy.assign(name, name + n + 1);
  soundex(copy.data(), code);
  std::strcat(code, ".");
}

// Scans one line of n bytes (zero-terminated, NUL bytes allowed inside).
// Marks the end of the first word in line and uppercases the listed name
// there. Returns false with f set when the run must end.
bool scanline(char* line, std::size_t n, std::int64_t lineno, const scanconf& conf, fault& f) {
  // Only one leading space character or DEL is ever skipped.
  std::size_t start = 0;
  if (n > 0 && (isspacechar(line[0]) || line[0] == '\x7f')) start = 1;

  bool soundok = conf.level > 2;
  std::size_t end = start;
  while (end < n && !isspacechar(line[end])) {
    if (!isletter(line[end]) && line[end] != '.') soundok = false;
    ++end;
  }
  const char* rest = line + n;
  std::size_t restn = 0;
  if (end < n) {
    rest = line + end + 1;
    restn = n - end - 1;
  }
  line[end] = '\0';

  // From here the first word is a C string: a NUL byte inside it ends it,
  // so the name that is tested is exactly the name that is printed.
  char* word = line + start;
  std::size_t wordlen = std::strlen(word);
  char* dot = std::strrchr(word, '.');
  char* slash = std::strrchr(word, '\\');
  char* name = slash != nullptr ? slash + 1 : word;
  std::size_t namelen = wordlen - static_cast<std::size_t>(name - word);

  if (dot == nullptr) return true;
  if (std::strpbrk(name, forbidden) != nullptr) return true;
  if (extcount != 0) {
    // Looked up as written: a lowercase extension never finds an entry.
    const char* ext = dot + 1;
    if (extfind(ext, wordlen - static_cast<std::size_t>(ext - word))) {
      if (conf.verbose) {
        outtext("Not scanned (extension) : ");
        outfrom(name, namelen);
        outwrite("\n", 1);
      }
      return true;
    }
  }
  upcase(name);

  char code[16];
  const char* namecode = nullptr;
  if (soundok) {
    makenamecode(name, namelen, code);
    namecode = code;
  }
  hit h = decidefast(name, namecode, conf.level);
  if (h.index < 0) return true;
  return reporthit(h.index, name, lineno, h.test, rest, restn, conf.ttyout, f);
}

}  // namespace

bool scanlist(const char* path, const scanconf& conf, fault& f) {
  // A physical line is one line however long; the buffer grows with the
  // longest line met and is reused for every line of every filelist.
  static linebuf lb;

  // The heading stands even when the filelist cannot be opened.
  outtext("\n\nFILELIST : ");
  outfrom(path, std::strlen(path));
  outwrite("\n\n", 2);

  textfile* tf = nullptr;
  if (!openlist(path, tf, f)) return false;

  // A failed read ends the filelist as its end would.
  std::int64_t lineno = 0;
  while (fetchwhole(tf, lb)) {
    ++lineno;
    if (!scanline(lb.data, lb.len, lineno, conf, f)) {
      closetext(tf);
      return false;
    }
  }
  if (closetext(tf) != 0) {
    outtext("WARNING : can't read ");
    outfrom(path, std::strlen(path));
    outwrite("\n", 1);
  }
  return true;
}
