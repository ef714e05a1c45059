// Feeds arbitrary bytes to the extensions loader as an extensions file, in
// verbose mode (the table listed). The loader either takes the file or
// refuses it with a code from the table; a table it takes holds fewer than
// extmax entries, sorted, and every entry is found by the lookup.
#include <cstddef>
#include <cstdint>

#include "fuzzenv.h"
#include "lists/exts.h"
#include "platform/fault.h"

namespace {

const scratchfile* input = nullptr;

// The characters of an entry: up to its first zero byte, at most three.
std::size_t entrylen(const char* entry) {
  std::size_t n = 0;
  while (n < 3 && entry[n]) ++n;
  return n;
}

bool sane() {
  if (extcount < 0 || extcount >= extmax) return false;
  for (int i = 0; i < extcount; ++i) {
    if (i > 0 && extcmp(exttab[i - 1], exttab[i]) > 0) return false;
    // An entry of fewer than three characters is padded with zero bytes,
    // so looking it up by its characters finds it.
    if (!extfind(exttab[i], entrylen(exttab[i]))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzstreams();
  static const scratchfile file("exts");
  input = &file;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  clearexts();
  input->put(data, size);
  fault f;
  bool ok = loadexts(input->path.c_str(), true, f);
  if (!ok && !tablecode(f.code)) __builtin_trap();
  if (ok && (f.code != 0 || !sane())) __builtin_trap();
  return 0;
}
