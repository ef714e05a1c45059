// The index of skeletons: the skeletons of the wild forms, filed by their
// block pairs.
#include "scan/skelindex.h"

#include <algorithm>
#include <cstddef>

using namespace skeldetail;

int wildskel(const char* wild, std::uint64_t& skel) {
  skel = 0;
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(wild); *p && *p != '.';
       ++p) {
    if (!skip.keep[*p]) continue;
    // Places past the seventh are counted but not stored: eight kept bytes return 8, which tells
    // the caller that skel is cut short.
    if (n < skelmax) skel |= static_cast<std::uint64_t>(*p) << (8 * n);
    ++n;
  }
  return n;
}

void skelclear(skelindex& ix) { ix.n = 0; }

void skeladd(skelindex& ix, std::uint64_t skel, int len, int i) {
  // Five places give one entry, six give three, seven give six, the most ents has room for per
  // pattern.
  for (int b = 0; b < blockpairsof[len]; ++b)
    ix.ents[ix.n++] = {skel, i, static_cast<unsigned char>(len), static_cast<unsigned char>(b)};
}

void skelready(skelindex& ix) {
  // The sort must be stable: skelfind leaves a bucket at its first match or at an index not below
  // best, so indexes must rise within each key.
  std::stable_sort(ix.ents, ix.ents + ix.n,
                   [](const skelent& a, const skelent& b) { return keyof(a) < keyof(b); });
  ix.pairs.file(ix.n, [&](int a) { return keyof(ix.ents[a]); });
}
