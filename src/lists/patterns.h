// The patterns file and the pattern table. The file stays open for the
// whole run, since every warning reads its pattern's line again.
#pragma once

#include <cstdint>

#include "platform/fault.h"
#include "platform/textfile.h"

/// One pattern: its wild form "*P*.*", its sound form "*CODE*.*" (empty
/// when the pattern has none) and the start of its own line in the file.
struct patrec {
  char wild[16];
  char sound[16];
  std::int64_t linepos;
};

constexpr int patmax = 1024;  // a run goes on with at most patmax - 1 patterns

extern patrec pattab[patmax];
extern int patcount;
extern textfile* patfp;

/// Reads patfile into pattab and keeps it open as patfp, in place of the
/// patterns file of an earlier load. level decides
/// whether sound forms are made (above 1); verbose lists the table on
/// standard output. Returns false with f set when the run must end.
bool loadpatterns(const char* patfile, int level, bool verbose, fault& f);
