// The character set of the files: CP437, the set of the PCs that ran the
// boards. Its upper half holds accented letters, Greek letters, symbols
// and the box drawing of BBS screens; a UTF-8 terminal is shown them as the
// Unicode characters they stand for.
#pragma once

#include <cstddef>

/// The Unicode code point that byte 0x80 + i stands for in CP437.
extern const char16_t cp437high[128];

/// Writes the UTF-8 form of CP437 byte c (0x80-0xFF) to text, which has room
/// for three bytes. Returns its length, 2 or 3.
std::size_t cp437utf8(unsigned char c, char* text);
