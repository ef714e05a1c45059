// Feeds arbitrary bytes to the patterns loader as a patterns file, at level
// 3 (sound forms made) and verbose (the table listed). The loader either
// takes the file or refuses it with a code from the table; a table it takes
// holds fewer than patmax records, each form a terminated text of the
// shape "*...*.*". Loaded again with notes, the loader never stops at a
// line: the first refusal it notes is the one the plain load ended with,
// and the records made before it are the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzenv.h"
#include "lists/patterns.h"
#include "platform/fault.h"
#include "platform/textfile.h"

namespace {

const scratchfile* input = nullptr;

bool starform(const char* form) {
  const void* end = std::memchr(form, 0, sizeof pattab[0].wild);
  if (!end) return false;
  std::size_t n = static_cast<const char*>(end) - form;
  return n >= 4 && form[0] == '*' && std::strcmp(form + n - 3, "*.*") == 0;
}

bool samerecord(const patrec& a, const patrec& b) {
  return std::strcmp(a.wild, b.wild) == 0 && std::strcmp(a.sound, b.sound) == 0 &&
         a.linepos == b.linepos;
}

// The load with notes against the plain load's result.
void checknotes(bool ok, const fault& f, const std::vector<patrec>& plain) {
  fault g;
  patnotes notes;
  bool noted = loadpatterns(input->path.c_str(), 3, false, g, &notes);
  if (!ok && f.code == 6) {
    if (noted || g.code != 6 || g.text != f.text) __builtin_trap();
    return;
  }
  if (!noted) __builtin_trap();
  const patline* first = nullptr;
  for (const patline& n : notes.lines) {
    if (n.refusal.code != 0) {
      first = &n;
      break;
    }
  }
  if (ok != (first == nullptr)) __builtin_trap();
  if (first && (first->refusal.code != f.code || first->refusal.text != f.text)) __builtin_trap();
  // A run that ended at its 1024th pattern had filled that record too.
  std::size_t before = plain.size() - (!ok && plain.size() == patmax ? 1 : 0);
  if (patcount < static_cast<int>(before) || (ok && patcount != static_cast<int>(before)))
    __builtin_trap();
  for (std::size_t i = 0; i < before; ++i) {
    if (!samerecord(pattab[i], plain[i])) __builtin_trap();
  }
}

void closepatterns() {
  if (patfp) closetext(patfp);
  patfp = nullptr;
  patcount = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzstreams();
  static const scratchfile file("patterns");
  input = &file;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  closepatterns();
  input->put(data, size);
  fault f;
  bool ok = loadpatterns(input->path.c_str(), 3, true, f);
  if (!ok && !tablecode(f.code)) __builtin_trap();
  if (ok && (f.code != 0 || patcount < 0 || patcount >= patmax)) __builtin_trap();
  std::vector<patrec> plain(pattab, pattab + patcount);
  if (ok) {
    for (int i = 0; i < patcount; ++i) {
      if (!starform(pattab[i].wild)) __builtin_trap();
      if (pattab[i].sound[0] && !starform(pattab[i].sound)) __builtin_trap();
      if (pattab[i].linepos < 0 || pattab[i].linepos > static_cast<std::int64_t>(size)) {
        __builtin_trap();
      }
    }
  }
  closepatterns();
  checknotes(ok, f, plain);
  closepatterns();
  return 0;
}
