// Consonant similarity, the level-2 test. Pure: no state, no input or
// output, no allocation.
#pragma once

/// 0 when wild ("*", the pattern, "*.*"; nine characters or more) and the
/// uppercased name (five or more) agree in five places of their skeletons
/// (without "*AEIOUYV?", up to the first "."), place by place; 1 otherwise.
int similar(const char* wild, const char* name);
