// The walk over the lists directory: every plain file but the patterns
// file and the last extensions file is scanned as a filelist.
#pragma once

#include <vector>

#include "platform/dirsearch.h"
#include "platform/fault.h"
#include "run/options.h"
#include "scan/spread.h"

/// The lists directory as the walk finds it, read before the scan.
struct walklist {
  dirfind dir;
  int got = -1;  // what firstfile gave: -2 when the directory cannot be read
  std::vector<listfile> files;
};

/// Reads s.listdir into w: its filelists in the order the directory search
/// gives them, the patterns file and the last extensions file left out.
/// Reads the directory and writes nothing: any thread may make it. With
/// threads above 1, its entries are looked at by up to that many threads.
void listwalk(const settings& s, walklist& w, int threads = 1);

/// Scans the filelists of w, as listwalk read them for s, over cpus CPUs
/// (with one, no thread is started), with a break test after each, into
/// the run's report. Returns false with f set when the run must end before
/// the walk is done: the directory cannot be read (code 6), a filelist
/// cannot be opened, a key was pressed, a pattern's line cannot be read
/// back.
bool walk(const settings& s, walklist& w, int cpus, fault& f);
