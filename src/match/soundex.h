// The Soundex code of this system: the first letter and up to five digits.
// Pure: no state, no input or output, no allocation.
#pragma once

#include <cstddef>

/// Writes the code of text into code (at least 7 bytes): an uppercase
/// letter and up to five digits, or "" when text holds no letter. A "PH" at
/// the first letter is changed in place to "FA" (any case of either letter:
/// "ph" becomes "FA"), so pass a copy when the text must stay.
void soundex(char* text, char* code);

/// The code that soundex gives a copy of the first n bytes of text (which
/// ends earlier at a NUL byte), without changing text. Writes it into code
/// (at least 7 bytes) and returns its length.
std::size_t soundexcode(const char* text, std::size_t n, char* code);

namespace soundexdetail {

// The digit of each letter A to Z; "0" adds nothing to the code.
inline constexpr char digits[] = "01230120022455012623010202";

// For every byte: its digit when it is a letter that adds one, else 0; and
// the letter uppercased, or 0 for a non-letter. With one look-up a byte
// instead of range tests, coding a listed name fell from about 200 to
// about 165 instructions, and soundexcode needs no copy of it.
struct codetable {
  char digit[256] = {};
  unsigned char number[256] = {};  // the digit as a number, 1 to 6, or 0
  char letter[256] = {};
  constexpr codetable() {
    for (int c = 'A'; c <= 'Z'; ++c) {
      char d = digits[c - 'A'];
      digit[c] = digit[c - 'A' + 'a'] = d != '0' ? d : 0;
      number[c] = number[c - 'A' + 'a'] = static_cast<unsigned char>(d - '0');
      letter[c] = letter[c - 'A' + 'a'] = static_cast<char>(c);
    }
  }
};

inline constexpr codetable table;

inline unsigned char byteat(const char* text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

inline bool isp(char c) { return c == 'P' || c == 'p'; }

inline bool ish(char c) { return c == 'H' || c == 'h'; }

}  // namespace soundexdetail

/// Makes the code that soundexcode makes of the first n bytes of text, byte
/// by byte: first(c) is called with its letter, then step(d) for every
/// byte after it that the code looks at, with the digit that byte adds, 1
/// to 6, or 0 when it adds none. The walk stops early when first or step
/// returns false. Returns the length of the code made: 0 when text holds
/// no letter. Whether a byte adds a digit is as random as vowels and
/// consonants in names, so nothing here branches on it.
template <typename firsts, typename steps>
[[gnu::always_inline]] inline std::size_t soundexsteps(const char* text, std::size_t n,
                                                       firsts&& first, steps&& step) {
  using namespace soundexdetail;
  std::size_t i = 0;
  while (i < n && text[i] != '\0' && table.letter[byteat(text, i)] == 0) ++i;
  if (i == n || text[i] == '\0') return 0;
  // The 'PH' rule as soundex applies it to its text: the first letter
  // becomes "F" and the "H" an "A", which adds nothing and is the byte that
  // the next one is compared with.
  char letter = table.letter[byteat(text, i)];
  unsigned char before = byteat(text, i);
  if (i + 1 < n && isp(text[i]) && ish(text[i + 1])) {
    letter = 'F';
    before = 'A';
    ++i;
  }
  if (!first(letter)) return 1;
  std::size_t count = 1;
  for (++i; i < n && text[i] != '\0' && count < 6; ++i) {
    unsigned char c = byteat(text, i);
    // A byte equal to the one before it adds nothing.
    unsigned d = table.number[c] & (0u - static_cast<unsigned>(c != before));
    before = c;
    count += d != 0;
    if (!step(d)) break;
  }
  return count;
}

/// Makes the code that soundexcode makes of the first n bytes of text, byte
/// by byte: step(c) is called with its letter, then with each digit, and
/// the walk stops early when step returns false. Returns the number of
/// bytes given to step: 0 when text holds no letter. Lets a caller stop as
/// soon as it knows enough.
template <typename steps>
std::size_t soundexwalk(const char* text, std::size_t n, steps&& step) {
  return soundexsteps(text, n, step,
                      [&](unsigned d) { return d == 0 || step(static_cast<char>('0' + d)); });
}

/// Where soundexcode stands over a text that comes in pieces: the code so
/// far, the byte the next one is compared with, and whether the first
/// letter was a "P" whose next byte is still to come ('PH' rule).
struct soundexstate {
  char code[7];
  std::size_t len;  // 0 until the first letter
  unsigned char before;
  bool afterp;
};

/// The state before any text.
soundexstate soundexbegin();

/// Moves s over the next n bytes of the text, none of them a NUL byte.
void soundexmore(soundexstate& s, const char* text, std::size_t n);

/// What soundexcode gives for the whole text s was moved over: the code in
/// code (at least 7 bytes), and its length.
std::size_t soundexend(const soundexstate& s, char* code);
