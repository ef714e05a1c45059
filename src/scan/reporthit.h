// The hit report: one warning on standard output, the pattern's own line
// read back from the patterns file, the break test and the console count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fault.h"

struct textfile;

/// Warnings counted so far; counted only while standard output is not a
/// character device. 64-bit: it never wraps.
extern std::uint64_t warnings;

/// Prints the warning for pattern index hit by name (uppercased) on filelist
/// line lineno by test; rest is the remainder of the line (n bytes), which
/// goes on in the pieces fetchpart gives from tail when tail is set.
/// The pattern's line is read back at its record's first warning and, when
/// it is short, kept for the record's later warnings: the patterns file
/// does not change while it is open.
/// Returns false with f set when the run must end: code 11 when the
/// pattern's line cannot be read back, code 3 when a key is pending.
bool reporthit(int index, const char* name, std::int64_t lineno, int test, const char* rest,
               std::size_t n, bool ttyout, fault& f, textfile* tail = nullptr);
