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
