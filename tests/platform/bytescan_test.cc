// The line feeds of a stretch, each way the build and the processor have,
// and of 16 bytes, against the plain loop: bytes next to a line feed in
// value, line feeds at every place of a window and at the windows' edges.
// The places where pairs of bytes begin, and where leads begin by pairs or
// by first bytes, against their definition.
#include "platform/bytescan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::uint64_t> feedsof(const std::string& text, std::size_t windows) {
  std::vector<std::uint64_t> bits(windows);
  linefeeds(text.data(), windows, bits.data());
  return bits;
}

TEST(bytescan, linefeedseverywayagreewiththeplainloop) {
  std::mt19937 r(7);
  const char bytes[] = {'\n', '\n', '\x0a' | '\x80', '\x0b', '\x09', '\r', 'a', '\0'};
  for (int k = 0; k < 200; ++k) {
    std::size_t windows = static_cast<std::size_t>(r() % 9);
    std::string text(64 * windows, 'x');
    for (char& c : text) c = r() % 3 == 0 ? bytes[r() % sizeof bytes] : static_cast<char>(r());
    std::vector<std::uint64_t> want(windows);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') want[i / 64] |= std::uint64_t{1} << (i % 64);
    for (vectors way : {vectors::plain, vectors::sse2, vectors::avx2}) {
      if (!usevectors(way)) continue;
      SCOPED_TRACE(testing::Message() << "text " << k << " way " << static_cast<int>(way));
      EXPECT_EQ(feedsof(text, windows), want);
    }
    usevectors(vectors::widest);
    // The finder of 16 bytes they share, from every place.
    for (std::size_t at = 0; at + 16 <= text.size(); ++at) {
      unsigned bits = 0;
      for (int i = 0; i < 16; ++i) bits |= unsigned{text[at + i] == '\n'} << i;
      ASSERT_EQ(feedsamong(text.data() + at), bits) << "text " << k << " at " << at;
    }
  }
}

TEST(bytescan, linefeedsateveryplace) {
  for (vectors way : {vectors::plain, vectors::sse2, vectors::avx2}) {
    if (!usevectors(way)) continue;
    for (std::size_t at = 0; at < 128; ++at) {
      std::string text(128, '\x8a');
      text[at] = '\n';
      std::vector<std::uint64_t> want(2);
      want[at / 64] = std::uint64_t{1} << (at % 64);
      EXPECT_EQ(feedsof(text, 2), want) << "way " << static_cast<int>(way) << " at " << at;
    }
  }
  usevectors(vectors::widest);
}

// Every byte value at every place of the 16, beside runs of the same byte
// and the bytes at the edges of the letters, under a table of values that
// differ from letter to letter.
TEST(bytescan, lettervalueseverywayagreewiththeplainloop) {
  lettertable t;
  for (int l = 1; l <= 26; ++l) t.value[l] = static_cast<unsigned char>((l * 7) % 16);
  auto want = [&](const unsigned char* p) {
    lettermarks m{0, 0, 0};
    for (int k = 0; k < 16; ++k) {
      unsigned c = p[k];
      bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      unsigned v = letter ? t.value[(c & 0x1F)] : 0;
      bool same = k > 0 ? p[k - 1] == c : c == 0;
      m.values |= std::uint64_t{v} << (4 * k);
      m.letters |= static_cast<std::uint32_t>(letter) << k;
      m.fresh |= static_cast<std::uint32_t>(v != 0 && !same) << k;
    }
    return m;
  };
  const unsigned char edges[] = {'@', 'A', 'Z', '[', '`', 'a', 'z', '{', 0x00, 0xC1, 0xE1, 'P'};
  std::mt19937 r(11);
  for (vectors way : {vectors::plain, vectors::sse2, vectors::avx2}) {
    if (!usevectors(way)) continue;
    for (int k = 0; k < 16; ++k) {
      for (int c = 0; c < 256; ++c) {
        unsigned char text[16];
        for (unsigned char& b : text) b = r() % 2 ? edges[r() % sizeof edges] : text[0];
        text[k] = static_cast<unsigned char>(c);
        if (k > 0 && r() % 2) text[k - 1] = text[k];
        lettermarks got = lettervalues(reinterpret_cast<const char*>(text), t);
        lettermarks expect = want(text);
        SCOPED_TRACE(testing::Message()
                     << "way " << static_cast<int>(way) << " byte " << c << " at " << k);
        EXPECT_EQ(got.values, expect.values);
        EXPECT_EQ(got.letters, expect.letters);
        EXPECT_EQ(got.fresh, expect.fresh);
      }
    }
  }
  usevectors(vectors::widest);
}

// Sets of one to eight pairs, some of a byte followed by anything, over 16
// bytes of a small alphabet, so that pairs begin at every place, the last
// one included, and repeated, overlapping and odd bytes meet them.
TEST(bytescan, pairsamongfindseverypairbeginning) {
  std::mt19937 r(11);
  const unsigned char alphabet[] = {'A', 'B', 'C', 0x80, 0xFF, 0x01};
  auto pick = [&] { return alphabet[r() % sizeof alphabet]; };
  for (int k = 0; k < 3000; ++k) {
    int n = 1 + static_cast<int>(r() % 8);
    unsigned char a[8], b[8];
    bool any[8];
    for (int i = 0; i < n; ++i) {
      a[i] = pick();
      b[i] = pick();
      any[i] = r() % 4 == 0;
    }
    pairfinder f = findpairs(a, b, any, n);
    char text[16];
    for (char& c : text) c = static_cast<char>(pick());
    unsigned want = 0;
    for (int at = 0; at < 16; ++at)
      for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[at]) == a[i] &&
            (any[i] || at == 15 || static_cast<unsigned char>(text[at + 1]) == b[i]))
          want |= 1u << at;
    ASSERT_EQ(pairsamong(text, f), want) << "set " << k;
  }
  EXPECT_EQ(pairsamong("ABABABABABABABAB", findpairs(nullptr, nullptr, nullptr, 0)), 0u);
}

// The places where leads begin: with eight pairs at most where a pair
// begins, with more (only the first eight given) wherever a first byte of
// one stands, whatever follows it.
TEST(bytescan, leadsamongfindspairsandelsefirstbytes) {
  std::mt19937 r(13);
  const unsigned char alphabet[] = {'A', 'B', 'C', 0x80, 0xFF, 0x01};
  auto pick = [&] { return alphabet[r() % sizeof alphabet]; };
  for (int k = 0; k < 3000; ++k) {
    int n = 1 + static_cast<int>(r() % 12);
    unsigned char a[8], b[8], firsts[8];
    bool any[8];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      unsigned char first = pick(), second = pick();
      bool anyone = r() % 4 == 0;
      if (i < 8) {
        a[i] = first;
        b[i] = second;
        any[i] = anyone;
      }
      if (std::find(firsts, firsts + m, first) == firsts + m) firsts[m++] = first;
    }
    leadfinder f = findleads(a, b, any, n, firsts, m);
    ASSERT_EQ(f.bypairs, n <= 8);
    char text[16];
    for (char& c : text) c = static_cast<char>(pick());
    unsigned want = 0;
    for (int at = 0; at < 16; ++at) {
      auto c = static_cast<unsigned char>(text[at]);
      if (n > 8) {
        if (std::find(firsts, firsts + m, c) != firsts + m) want |= 1u << at;
        continue;
      }
      for (int i = 0; i < n; ++i)
        if (c == a[i] && (any[i] || at == 15 || static_cast<unsigned char>(text[at + 1]) == b[i]))
          want |= 1u << at;
    }
    ASSERT_EQ(leadsamong(text, f), want) << "set " << k << ", " << n << " pairs";
  }
}

}  // namespace
