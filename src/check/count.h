// The warnings each pattern gives over filelists, counted with the scanner
// and the engine that trellox runs, at every level, and the names each
// pattern hits whether or not an earlier pattern wins them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fault.h"

/// What the filelists give for one pattern; place 0 is level 1.
struct patcounts {
  std::uint64_t warnings[3] = {};  // the warnings it gives in a run at each level
  std::uint64_t alone[3] = {};     // the names it hits at each level, won or not
};

/// The counts over all the filelists.
struct listcounts {
  std::vector<patcounts> pats;     // one for each record of pattab
  std::uint64_t warnings[3] = {};  // the warnings of a run at each level
  std::vector<std::string> lists;  // the filelists scanned, in order
  std::string failed;              // the filelist a scan failed at, if one did
};

/// Where the filelists come from, and what a walk leaves out.
struct listplaces {
  std::vector<std::string> lists;  // filelists, and directories of filelists
  std::string patfile;             // left out of a walk, as trellox leaves it out
  std::string extfile;             // the last extensions file, left out too; may be empty
};

/// Scans the filelists of places at levels 1, 2 and 3 with the pattern
/// table loaded (with its sound forms) and readied for the scan, and the
/// extension table loaded. A directory is walked as trellox walks its lists
/// directory. Returns false with f set, and c.failed naming the filelist,
/// when a filelist cannot be opened or read.
bool countlists(const listplaces& places, listcounts& c, fault& f);
