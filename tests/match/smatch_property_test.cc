// The single-pass matcher against a slow one that tries every split of the
// text. Binding to the first occurrence may lose matches but must never make
// one up, and without stars there is nothing to bind, so both agree exactly.
// The same pass over a text fed in pieces gives what smatch gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>

#include "match/smatch.h"

namespace {

using memberset = std::array<bool, 256>;

int byteof(char c) { return static_cast<unsigned char>(c); }

// The characters that the class from open to close accepts, read as a set of
// members: a range needs a third character before the closing "]".
memberset accepted(const char* open, const char* close) {
  memberset in{};
  const char* p = open + 1;
  const bool negated = p < close && (*p == '!' || *p == '^');
  if (negated) ++p;
  while (p < close) {
    if (close - p >= 3 && p[1] == '-') {
      for (int c = static_cast<signed char>(p[0]); c <= static_cast<signed char>(p[2]); ++c)
        in[c & 0xFF] = true;
      p += 3;
    } else {
      in[byteof(*p)] = true;
      ++p;
    }
  }
  if (negated)
    for (bool& b : in) b = !b;
  return in;
}

// The class that opens at p, if a "]" follows; otherwise "[" is a literal.
const char* closing(const char* p) { return *p == '[' ? std::strchr(p + 1, ']') : nullptr; }

bool everysplit(const char* p, const char* t) {
  if (!*p) return !*t;
  if (*p == '*') {
    for (const char* rest = t;; ++rest) {
      if (everysplit(p + 1, rest)) return true;
      if (!*rest) return false;
    }
  }
  if (!*t) return false;
  if (*p == '?') return everysplit(p + 1, t + 1);
  if (const char* close = closing(p))
    return accepted(p, close)[byteof(*t)] && everysplit(close + 1, t + 1);
  return *p == *t && everysplit(p + 1, t + 1);
}

const std::string patternchars = "ABC.*?[]!-";
const std::string textchars = "ABC.!-";

struct generator {
  std::mt19937 rng{20240611};

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  char pick(const std::string& from) { return from[below(static_cast<int>(from.size()))]; }

  std::string randomtext(const std::string& from, int longest) {
    std::string s(below(longest + 1), ' ');
    for (char& c : s) c = pick(from);
    return s;
  }

  // A text built element by element from the pattern, so that many pairs
  // match: stars take short runs, classes one character they accept.
  std::string drawnfrom(const std::string& pattern) {
    std::string t;
    for (const char* p = pattern.c_str(); *p;) {
      if (*p == '*') {
        t += randomtext(textchars, 2);
        ++p;
      } else if (*p == '?') {
        t += pick(textchars);
        ++p;
      } else if (const char* close = closing(p)) {
        const memberset in = accepted(p, close);
        std::string members;
        for (char c : textchars)
          if (in[byteof(c)]) members += c;
        t += pick(members.empty() ? textchars : members);
        p = close + 1;
      } else {
        t += textchars.find(*p) != std::string::npos ? *p : pick(textchars);
        ++p;
      }
    }
    return t;
  }
};

TEST(smatch, acceptsonlywhatsomesplitaccepts) {
  generator gen;
  int accepts = 0;
  int faults = 0;
  for (int i = 0; i < 200000 && faults < 10; ++i) {
    const std::string pattern = gen.randomtext(patternchars, 8);
    const std::string text = i % 2 ? gen.drawnfrom(pattern) : gen.randomtext(textchars, 8);
    const bool single = smatch(pattern.c_str(), text.c_str()) == 0;
    const bool slow = everysplit(pattern.c_str(), text.c_str());
    const bool starfree = pattern.find('*') == std::string::npos;
    accepts += single;
    if ((single && !slow) || (starfree && single != slow)) {
      ADD_FAILURE() << "'" << pattern << "' against '" << text << "': smatch " << single
                    << ", every split " << slow;
      ++faults;
    }
  }
  // The drawn texts make the check bite: a good share of pairs must match.
  EXPECT_GT(accepts, 20000);
}

// The pass fed in pieces cut anywhere, with the first places of each piece
// and without, against smatch on the whole text: random patterns, wild
// forms, and long texts in which what a star seeks comes late or never.
TEST(smatch, inpiecesasonthewhole) {
  generator gen;
  const std::string longchars = "AAAAAAAAB.";
  for (int i = 0; i < 100000; ++i) {
    std::string pattern = gen.randomtext(patternchars, 8);
    if (i % 3 == 0) pattern = "*" + gen.randomtext(patternchars, 7) + "*.*";
    std::string text = i % 2 ? gen.drawnfrom(pattern) : gen.randomtext(textchars, 8);
    if (i % 5 == 0) text += gen.randomtext(longchars, 300);
    const int want = smatch(pattern.c_str(), text.c_str()) == 0;
    for (bool known : {false, true}) {
      matchstate s = matchbegin(pattern.c_str());
      std::size_t first[256];
      for (std::size_t at = 0; at < text.size();) {
        std::size_t k = std::min<std::size_t>(text.size() - at, gen.below(i % 7 == 0 ? 90 : 5));
        firstplaces(text.data() + at, k, first);
        matchmore(s, text.data() + at, k, known ? first : nullptr);
        at += k;
      }
      ASSERT_EQ(matchend(s) == 0, want)
          << "'" << pattern << "' against '" << text << "'" << (known ? " with first places" : "");
    }
  }
}

TEST(classmatch, agreeswithmemberset) {
  generator gen;
  const std::string memberchars = "ABCZ-!^[a\x80\xC9\xFF";
  for (int i = 0; i < 20000; ++i) {
    std::string cls = "[";
    cls += gen.randomtext(memberchars, 6);
    cls += ']';
    const memberset in = accepted(cls.c_str(), cls.c_str() + cls.size() - 1);
    for (int c = 1; c < 256; ++c) {
      if ((classmatch(cls.c_str(), static_cast<char>(c)) == 0) != in[c]) {
        FAIL() << "'" << cls << "' with byte " << c;
      }
    }
  }
}

}  // namespace
