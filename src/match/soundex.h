// The Soundex code of this system: the first letter and up to five digits.
// Pure: no state, no input or output, no allocation.
#pragma once

/// Writes the code of text into code (at least 7 bytes): an uppercase
/// letter and up to five digits, or "" when text holds no letter. A "PH" at
/// the first letter is changed in place to "FA" (any case of either letter:
/// "ph" becomes "FA"), so pass a copy when the text must stay.
void soundex(char* text, char* code);
