// The checksum of the program file, shared by the stamp tool and the check
// the program makes of itself at every run.
#include "run/stampsum.h"

#include <cstring>

std::uint64_t stampsum(const unsigned char* data, std::size_t n, std::size_t sumat) {
  // FNV-1a over 64 bits: any changed byte changes the sum.
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < n; i++) {
    unsigned char c = (i >= sumat && i < sumat + 8) ? 0 : data[i];
    h = (h ^ c) * 1099511628211ull;
  }
  return h;
}

std::size_t stampfind(const unsigned char* data, std::size_t n, const unsigned char* mark) {
  if (n < stampsize) return n;
  for (std::size_t i = 0; i + stampsize <= n; i++) {
    if (data[i] == mark[0] && std::memcmp(data + i, mark, stampmark) == 0) return i;
  }
  return n;
}
