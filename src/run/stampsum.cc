// The checksum of the program file, shared by the stamp tool and the check
// the program makes of itself at every run.
#include "run/stampsum.h"

#include <cstring>

namespace {

// The eight bytes at p as one word, the first byte lowest, whatever the
// machine's byte order (the stamp tool may run on another machine than the
// program).
std::uint64_t wordat(const unsigned char* p) {
  using u = std::uint64_t;
  return u{p[0]} | u{p[1]} << 8 | u{p[2]} << 16 | u{p[3]} << 24 | u{p[4]} << 32 | u{p[5]} << 40 |
         u{p[6]} << 48 | u{p[7]} << 56;
}

}  // namespace

std::uint64_t stampsum(const unsigned char* data, std::size_t n, std::size_t sumat) {
  // FNV-1a over 64 bits, a word of eight bytes at a time: each step is a
  // one-to-one map of the sum, so any changed byte changes it. A byte at a
  // time, the chain of multiplications took about 0.3 ms of every run's
  // start for the 235 KB program.
  constexpr std::uint64_t prime = 1099511628211ull;
  std::uint64_t h = 1469598103934665603ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w = wordat(data + i);
    if (i < sumat + 8 && sumat < i + 8) {
      // The sum's own bytes count as zero.
      for (std::size_t k = 0; k < 8; ++k)
        if (i + k >= sumat && i + k < sumat + 8) w &= ~(std::uint64_t{0xff} << (8 * k));
    }
    h = (h ^ w) * prime;
  }
  for (; i < n; i++) {
    unsigned char c = (i >= sumat && i < sumat + 8) ? 0 : data[i];
    h = (h ^ c) * prime;
  }
  return h;
}

std::size_t stampfind(const unsigned char* data, std::size_t n, const unsigned char* mark) {
  if (n < stampsize) return n;
  // The marker's first byte is looked for with memchr: a byte at a time
  // took about 1.4 million instructions of every run's start.
  const std::size_t last = n - stampsize;
  for (std::size_t i = 0; i <= last;) {
    const void* p = std::memchr(data + i, mark[0], last + 1 - i);
    if (!p) break;
    i = static_cast<std::size_t>(static_cast<const unsigned char*>(p) - data);
    if (std::memcmp(data + i, mark, stampmark) == 0) return i;
    ++i;
  }
  return n;
}
