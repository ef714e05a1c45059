// Consonant similarity, the level-2 test. Pure: no state, no input or
// output, no allocation.
#pragma once

/// wild is a pattern's wild form ("*", the pattern, "*.*"), name the
/// uppercased listed name. 0 when at least five places of their skeletons
/// (without "*AEIOUYV?", the name only up to its first ".") are equal,
/// compared place by place; 1 otherwise.
int similar(const char* wild, const char* name);
