// Loading the extensions file into the sorted table of extensions whose
// names the scanner passes over, and the lookup in that table.
#include "lists/exts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "lists/openlist.h"
#include "platform/output.h"
#include "platform/paths.h"
#include "platform/textfile.h"

char exttab[extmax][3];
int extcount = 0;

namespace {

constexpr int piecemax = 5;  // four characters and the terminating zero

// The characters of an entry: up to its first zero byte, at most three.
std::size_t entrylen(const char* entry) {
  std::size_t n = 0;
  while (n < 3 && entry[n]) ++n;
  return n;
}

int sortcmp(const void* a, const void* b) {
  return extcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// Reads one physical line: its first piece into buf, the rest passed over,
// so that a line of more than four characters gives one entry at most.
// The buffer is cleared and searched whole, as in the patterns loader: a
// NUL byte may stand before the line feed.
bool fetchfirst(textfile* fp, char* buf) {
  std::memset(buf, 0, piecemax);
  if (!fetchpiece(fp, buf, piecemax)) return false;
  if (!std::memchr(buf, '\n', piecemax - 1)) skipline(fp);
  return true;
}

// Stores the line in buf as the next entry, unless it is empty or a comment.
// Returns false with f set when the table is full.
bool takeline(char* buf, fault& f) {
  std::size_t len = std::strlen(buf);
  if (len > 0 && buf[len - 1] == '\n') buf[--len] = 0;
  if (len == 0 || buf[0] == ';') return true;
  upcase(buf);
  std::memset(exttab[extcount], 0, 3);
  std::memcpy(exttab[extcount], buf, std::min<std::size_t>(len, 3));
  ++extcount;
  if (extcount == extmax) return setfault(f, 25, "Too much extensions");
  return true;
}

void listexts() {
  const char* header = "Files using following extensions will be ignored :\n";
  outwrite(header, std::strlen(header));
  for (int i = 0; i < extcount; ++i) {
    outfrom(exttab[i], entrylen(exttab[i]));
    outwrite(" ", 1);
  }
  outwrite("\n\n", 2);
}

}  // namespace

int extcmp(const char* a, const char* b) { return std::memcmp(a, b, 3); }

bool loadexts(const char* path, bool verbose, fault& f) {
  textfile* fp = nullptr;
  if (!openlist(path, fp, f)) return false;
  char buf[piecemax];
  while (fetchfirst(fp, buf)) {
    if (!takeline(buf, f)) {
      closetext(fp);
      return false;
    }
  }
  // A failed read ends the file like its end; only the close is checked.
  if (closetext(fp) != 0) {
    return setfault(f, 13, "Can't read the file containing extensions");
  }
  std::qsort(exttab, extcount, sizeof exttab[0], sortcmp);
  if (verbose) listexts();
  return true;
}

void clearexts() { extcount = 0; }

bool extfind(const char* ext, std::size_t n) {
  char key[3] = {};
  std::memcpy(key, ext, n < 3 ? n : 3);
  int low = 0;
  int high = extcount;
  while (low < high) {
    int mid = low + (high - low) / 2;
    int c = extcmp(key, exttab[mid]);
    if (c == 0) return true;
    if (c < 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return false;
}
