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

soundexstate soundexbegin() { return {{}, 0, 0, false}; }

// The steps of soundexsteps, byte by byte.
void soundexmore(soundexstate& s, const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n && s.len < 6; ++i) {
    unsigned char c = byteat(text, i);
    if (s.len == 0) {
      if (table.letter[c] == 0) continue;
      s.code[0] = table.letter[c];
      s.len = 1;
      s.before = c;
      s.afterp = isp(text[i]);
      continue;
    }
    if (s.afterp) {
      s.afterp = false;
      if (ish(text[i])) {
        s.code[0] = 'F';
        s.before = 'A';
        continue;
      }
    }
    unsigned d = c != s.before ? table.number[c] : 0;
    s.before = c;
    if (d != 0) s.code[s.len++] = static_cast<char>('0' + d);
  }
}

std::size_t soundexend(const soundexstate& s, char* code) {
  for (std::size_t i = 0; i < s.len; ++i) code[i] = s.code[i];
  code[s.len] = '\0';
  return s.len;
}
