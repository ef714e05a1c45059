// Keys filed in buckets: every filed key finds its own entries, through
// collisions in the hash and with the hash at its fullest; a key that is
// not filed finds none.
#include "scan/buckets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using smallhash = buckets<64>;

// Files keys (sorted, repeats side by side) and checks every key's bucket
// and a few keys that are not filed.
template <typename hash>
void check(hash& h, const std::vector<std::uint64_t>& keys,
           const std::vector<std::uint64_t>& absent) {
  h.file(static_cast<int>(keys.size()), [&](int a) { return keys[a]; });
  for (std::size_t a = 0; a < keys.size();) {
    std::size_t b = a;
    while (b < keys.size() && keys[b] == keys[a]) ++b;
    SCOPED_TRACE(testing::Message() << "key " << keys[a]);
    EXPECT_TRUE(h.mayhold(keys[a]));
    bucket at = h.find(keys[a]);
    EXPECT_EQ(at.first, a);
    EXPECT_EQ(at.count, b - a);
    a = b;
  }
  for (std::uint64_t key : absent) {
    SCOPED_TRACE(testing::Message() << "absent key " << key);
    EXPECT_EQ(h.find(key).count, 0u);
  }
}

TEST(buckets, findseachkeysentries) {
  struct row {
    const char* name;
    std::vector<std::uint64_t> keys;
    std::vector<std::uint64_t> absent;
  } rows[] = {
      {"none", {}, {1, 2, ~std::uint64_t{0}}},
      {"one", {7}, {6, 8}},
      {"repeats", {1, 1, 1, 5, 9, 9}, {2, 10}},
      // Keys that differ only above the bits a slot is taken from, so that
      // they share a slot and probe on.
      {"one slot", {1, 1 + (std::uint64_t{1} << 63), 3, 3 + (std::uint64_t{1} << 63)}, {5, 2}},
      {"high keys", {~std::uint64_t{0} - 1, ~std::uint64_t{0}}, {1}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    smallhash h;
    check(h, r.keys, r.absent);
  }
}

TEST(buckets, fullestandfiledagain) {
  // At most half full: 32 keys in 64 slots, then 4096 in 8192, and the
  // same hash filed again with fewer keys forgets the old ones.
  auto h = std::make_unique<buckets<8192>>();
  std::vector<std::uint64_t> keys, absent;
  for (std::uint64_t k = 1; k <= 32; ++k) keys.push_back(k * 0x10001);
  for (std::uint64_t k = 33; k <= 40; ++k) absent.push_back(k * 0x10001);
  check(*h, keys, absent);
  std::vector<std::uint64_t> many;
  for (std::uint64_t k = 1; k <= 4096; ++k) many.push_back(k << 8);
  check(*h, many, {1, 3, 4097 << 8});
  check(*h, {5}, {1 << 8, 2 << 8});
}

TEST(buckets, lowbytes) {
  EXPECT_EQ(lowbytes(0), 0u);
  EXPECT_EQ(lowbytes(1), 0xFFu);
  EXPECT_EQ(lowbytes(3), 0xFFFFFFu);
  EXPECT_EQ(lowbytes(7), 0x00FFFFFFFFFFFFFFull);
}

}  // namespace
