// The filelist scanner: reads one filelist line by line, cuts the listed
// name from each line and has a warning printed for the first pattern hit.
#pragma once

#include "platform/fault.h"

/// What the scanner needs to know of the run.
struct scanconf {
  int level;  // the detection level, a signed byte
  bool verbose;
  bool ttyout;  // standard output is a character device
};

/// Prints the heading and scans the filelist at path. Returns false with f
/// set when the run must end (the file cannot be opened, a key was pressed
/// after a warning, a pattern's line cannot be read back).
bool scanlist(const char* path, const scanconf& conf, fault& f);
