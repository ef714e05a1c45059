// The engine's interface over the straight decision, every pattern in
// turn: linked into trellox-straight in place of the engine, to time the
// index against.
#include <cstddef>

#include "match/soundex.h"
#include "scan/decide.h"
#include "scan/engine.h"

namespace {

const patrec* table = nullptr;
int tablesize = 0;

}  // namespace

void buildengine(const patrec* tab, int count, bool) {
  table = tab;
  tablesize = count;
}

hit decidefast(const char* name, const char* namecode, int level) {
  return decide(table, tablesize, name, namecode, level);
}

hit decidename(const char* name, std::size_t len, std::ptrdiff_t, bool sounds, int level, bool) {
  char code[16];
  std::size_t made = soundexcode(name, len, code);
  code[made] = '.';
  code[made + 1] = '\0';
  return decide(table, tablesize, name, sounds ? code : nullptr, level);
}

const leadlook& firstlook() {
  // No first look: every name meets every pattern.
  static const leadlook none;
  return none;
}
