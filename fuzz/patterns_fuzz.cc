// Feeds arbitrary bytes to the patterns loader as a patterns file, at level
// 3 (sound forms made) and verbose (the table listed). The loader either
// takes the file or refuses it with a code from the table; a table it takes
// holds fewer than patmax records, each form a terminated text of the
// shape "*...*.*".
#include <cstddef>
#include <cstdint>
#include <cstring>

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
  return 0;
}
