// The walk over the lists directory: every plain file but the patterns
// file and the last extensions file is scanned as a filelist.
#pragma once

#include "platform/fault.h"
#include "run/options.h"

/// Scans the filelists of s.listdir in the order the directory search
/// gives them, with a break test after each, into the run's report.
/// Returns false with f set when the run must end before the walk is done:
/// the directory cannot be read (code 6), a filelist cannot be opened, a
/// key was pressed, a pattern's line cannot be read back.
bool walk(const settings& s, fault& f);
