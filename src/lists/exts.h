// The extensions file and the table of extensions whose names are left out
// of the search.
#pragma once

#include <cstddef>

#include "platform/fault.h"

constexpr int extmax = 256;  // a run goes on with at most extmax - 1 entries

extern char exttab[extmax][3];
extern int extcount;

/// Compares two three-byte entries byte by byte as unsigned values.
int extcmp(const char* a, const char* b);

/// Reads path into exttab, after the entries of earlier loads, and sorts the
/// table. verbose lists the table on standard output. Returns false with f
/// set when the run must end.
bool loadexts(const char* path, bool verbose, fault& f);

/// Empties the table, for a load that starts afresh.
void clearexts();

/// True when the first three characters of ext (n bytes, not uppercased)
/// equal an entry of the table.
bool extfind(const char* ext, std::size_t n);
