// Feeds arbitrary bytes to trellox-check's reading of a patterns file: the
// loader with notes, then the findings at every level. The findings come
// in the order of their lines, none past the file's end; there is an error
// exactly when a line is refused; and where a later pattern is said never
// to give a warning, every name made from it that it hits at that level is
// hit by the earlier pattern too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check/patcheck.h"
#include "check/wins.h"
#include "fuzzenv.h"
#include "lists/patterns.h"
#include "match/soundex.h"
#include "platform/textfile.h"
#include "scan/decide.h"

namespace {

const scratchfile* input = nullptr;

bool hits(int i, const std::string& name, int level) {
  bool sounds = !name.empty();
  for (char c : name) sounds = sounds && ((c >= 'A' && c <= 'Z') || c == '.');
  char code[16];
  std::size_t n = soundexcode(name.c_str(), name.size(), code);
  code[n] = '.';
  code[n + 1] = '\0';
  return decide(pattab + i, 1, name.c_str(), sounds ? code : nullptr, level).index == 0;
}

// Names that pattern b may hit: its text with each wildcard byte made a
// letter, with and without a letter before, and with an extension.
std::vector<std::string> namesof(std::string_view b) {
  std::string base;
  for (char c : b) base += c == '*' || c == '?' || c == '[' || c == ']' ? 'A' : c;
  return {base + ".ZIP", "X" + base + ".ZIP", base + "S.EXE", base.substr(1) + ".Z"};
}

void checkwins(int level) {
  for (int b = 1; b < patcount; ++b) {
    for (int a = 0; a < b; ++a) {
      if (!alwayswins(pattab[a], pattab[b], level)) continue;
      for (const std::string& name : namesof(patname(pattab[b]))) {
        if (name.find('\0') == std::string::npos && hits(b, name, level) && !hits(a, name, level))
          __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzstreams();
  static const scratchfile file("check");
  input = &file;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input->put(data, size);
  fault f;
  patnotes notes;
  if (!loadpatterns(input->path.c_str(), 3, false, f, &notes)) return 0;
  unsigned lines = 1;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  bool refused = false;
  for (const patline& n : notes.lines) refused = refused || n.refusal.code != 0;
  for (int level = 1; level <= 3; ++level) {
    std::vector<finding> found = checkpatterns(notes, pattab, patcount, level);
    bool error = false;
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (found[i].lineno == 0 || found[i].lineno > lines || found[i].text.empty())
        __builtin_trap();
      if (i > 0 && found[i].lineno < found[i - 1].lineno) __builtin_trap();
      error = error || found[i].sev == severror;
    }
    if (error != refused) __builtin_trap();
    checkwins(level);
  }
  return 0;
}
