// The line feeds of a stretch, each way the build and the processor have,
// against the plain loop: bytes next to a line feed in value, line feeds at
// every place of a window and at the windows' edges.
#include "platform/bytescan.h"

#include <gtest/gtest.h>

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

}  // namespace
