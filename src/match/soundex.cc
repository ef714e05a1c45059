// The Soundex code: the first letter and up to five digits of American
// Soundex. Only a repeat of the very same byte is passed over, so letters
// with equal digits, letters parted by H or W and letters parted by a
// non-letter all count.
#include "match/soundex.h"

using namespace soundexdetail;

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
  std::size_t len = soundexwalk(text, n, [&](char c) {
    *code++ = c;
    return true;
  });
  *code = '\0';
  return len;
}
