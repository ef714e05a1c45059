// The Soundex code: the first letter and up to five digits of American
// Soundex. Only a repeat of the very same byte is passed over, so letters
// with equal digits, letters parted by H or W and letters parted by a
// non-letter all count.
#include "match/soundex.h"

namespace {

// The digit of each letter A to Z; "0" adds nothing to the code.
constexpr char digits[] = "01230120022455012623010202";

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void soundex(char* text, char* code) {
  char* first = text;
  while (*first && !isletter(*first)) ++first;
  if (!*first) {
    code[0] = '\0';
    return;
  }
  if ((first[0] == 'P' || first[0] == 'p') && (first[1] == 'H' || first[1] == 'h')) {
    first[0] = 'F';
    first[1] = 'A';
  }
  code[0] = upper(first[0]);
  int count = 0;
  for (const char* p = first + 1; *p && count < 5; ++p) {
    if (!isletter(*p) || *p == p[-1]) continue;
    const char digit = digits[upper(*p) - 'A'];
    if (digit != '0') code[++count] = digit;
  }
  code[count + 1] = '\0';
}
