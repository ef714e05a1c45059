// Consonant similarity, the level-2 test. Pure: no state, no input or
// output, no allocation.
#pragma once

#include <cstddef>

/// The places of two skeletons that must agree for a name to be similar.
constexpr int similarplaces = 5;

/// 0 when wild ("*", the pattern, "*.*"; nine characters or more) and the
/// uppercased name (five or more) agree in five places of their skeletons
/// (without "*AEIOUYV?", up to the first "."), place by place; 1 otherwise.
int similar(const char* wild, const char* name);

/// Whether c is left out of a skeleton: a vowel, "V", "*" or "?".
bool skelskip(char c);

/// The skeleton of text as similar compares it: its characters up to its
/// first "." or its end, without "*AEIOUYV?". Writes it into out (room for
/// as many bytes as text has, and a NUL byte) and returns its length.
std::size_t skeleton(const char* text, char* out);
