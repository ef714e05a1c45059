// The Soundex code: the first letter and up to five digits of American
// Soundex. Only a repeat of the very same byte is passed over, so letters
// with equal digits, letters parted by H or W and letters parted by a
// non-letter all count.
#include "match/soundex.h"

namespace {

// The digit of each letter A to Z; "0" adds nothing to the code.
constexpr char digits[] = "01230120022455012623010202";

// For every byte: its digit when it is a letter that adds one, else 0; and
// the letter uppercased, or 0 for a non-letter. With one look-up a byte
// instead of range tests, coding a listed name fell from about 200 to
// about 165 instructions, and soundexcode needs no copy of it.
struct codetable {
  char digit[256] = {};
  char letter[256] = {};
  constexpr codetable() {
    for (int c = 'A'; c <= 'Z'; ++c) {
      char d = digits[c - 'A'];
      digit[c] = digit[c - 'A' + 'a'] = d != '0' ? d : 0;
      letter[c] = letter[c - 'A' + 'a'] = static_cast<char>(c);
    }
  }
};

constexpr codetable table;

unsigned char byteat(const char* text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

bool isp(char c) { return c == 'P' || c == 'p'; }

bool ish(char c) { return c == 'H' || c == 'h'; }

}  // namespace

void soundex(char* text, char* code) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  std::size_t first = 0;
  while (first < n && table.letter[byteat(text, first)] == 0) ++first;
  if (first < n && isp(text[first]) && ish(text[first + 1])) {
    text[first] = 'F';
    text[first + 1] = 'A';
  }
  soundexcode(text, n, code);
}

std::size_t soundexcode(const char* text, std::size_t n, char* code) {
  std::size_t i = 0;
  while (i < n && text[i] != '\0' && table.letter[byteat(text, i)] == 0) ++i;
  if (i == n || text[i] == '\0') {
    code[0] = '\0';
    return 0;
  }
  // The 'PH' rule as soundex applies it to its text: the first letter
  // becomes "F" and the "H" an "A", which adds nothing and is the byte that
  // the next one is compared with.
  code[0] = table.letter[byteat(text, i)];
  char before = text[i];
  if (i + 1 < n && isp(text[i]) && ish(text[i + 1])) {
    code[0] = 'F';
    before = 'A';
    ++i;
  }
  std::size_t count = 0;
  for (++i; i < n && text[i] != '\0' && count < 5; ++i) {
    char digit = table.digit[byteat(text, i)];
    if (digit != 0 && text[i] != before) code[++count] = digit;
    before = text[i];
  }
  code[count + 1] = '\0';
  return count + 1;
}
