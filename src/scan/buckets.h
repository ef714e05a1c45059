// Entries filed by a 64-bit key: the entries lie sorted by key in the
// index that owns them, and a hash at most half full gives each key the
// place and number of its own. A filter of one bit per hashed key answers
// most look-ups of a key that is not filed without a probe of the hash,
// whose collisions cost a misprediction. Both the lead texts and the
// skeleton blocks of the engine are filed this way.
#pragma once

#include <cstddef>
#include <cstdint>

/// The low n bytes of a key (n from 0 to 7) as a mask.
inline std::uint64_t lowbytes(int n) { return (std::uint64_t{1} << (8 * n)) - 1; }

/// Where a key's entries lie: count entries from first on; count is 0 when
/// the key is not filed.
struct bucket {
  std::uint32_t first;
  std::uint32_t count;
};

/// A hash of slotmax slots (a power of two) over keys that are never 0.
/// It holds at most slotmax / 2 entries; each key's entries lie side by
/// side, at most 65535 of them, below entry 65536.
template <std::size_t slotmax>
struct buckets {
  static_assert((slotmax & (slotmax - 1)) == 0 && slotmax >= 64, "a power of two slots");
  static constexpr int filterbits = 16;

  std::uint64_t filter[(std::size_t{1} << filterbits) / 64];
  std::uint64_t keys[slotmax];   // 0 is an empty slot
  std::uint32_t spans[slotmax];  // first entry << 16 | count
  std::uint32_t mask;

  /// False when no entry is filed under key; true when one may be.
  bool mayhold(std::uint64_t key) const {
    std::uint32_t f = filterof(key);
    return (filter[f >> 6] >> (f & 63)) & 1;
  }

  /// The entries filed under key.
  bucket find(std::uint64_t key) const {
    std::uint32_t s = slotof(key);
    while (keys[s] != key) {
      if (keys[s] == 0) return {0, 0};
      s = (s + 1) & mask;
    }
    return {spans[s] >> 16, spans[s] & 0xFFFF};
  }

  /// Files n entries (at most slotmax / 2) whose keys keyat(0) to
  /// keyat(n - 1) are sorted, equal keys side by side.
  template <typename keys_of>
  void file(int n, const keys_of& keyat) {
    std::uint32_t slots = 64;
    while (slots < 2u * static_cast<std::uint32_t>(n)) slots *= 2;
    mask = slots - 1;
    for (std::uint32_t s = 0; s < slots; ++s) keys[s] = 0;
    for (std::uint64_t& w : filter) w = 0;
    for (int a = 0; a < n;) {
      std::uint64_t key = keyat(a);
      int b = a + 1;
      while (b < n && keyat(b) == key) ++b;
      std::uint32_t f = filterof(key);
      filter[f >> 6] |= std::uint64_t{1} << (f & 63);
      std::uint32_t s = slotof(key);
      while (keys[s] != 0) s = (s + 1) & mask;
      keys[s] = key;
      spans[s] = static_cast<std::uint32_t>(a) << 16 | static_cast<std::uint32_t>(b - a);
      a = b;
    }
  }

 private:
  static std::uint64_t hash(std::uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }
  static std::uint32_t filterof(std::uint64_t key) {
    return static_cast<std::uint32_t>(hash(key) >> (64 - filterbits));
  }
  std::uint32_t slotof(std::uint64_t key) const {
    return static_cast<std::uint32_t>(hash(key) >> 40) & mask;
  }
};
