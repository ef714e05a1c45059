// The patterns file and the pattern table. The file stays open for the
// whole run, since every warning reads its pattern's line again.
#pragma once

#include <cstdint>

#include "platform/fault.h"
#include "platform/textfile.h"

constexpr int tokenmax = 80;  // a longer token is passed over silently

/// One pattern: its wild form "*P*.*", its sound form "*CODE*.*" (empty
/// when the pattern has none), the start of its own line in the file, and
/// the token as the line gave it, tokenat bytes into the line (the space
/// characters before it), by which the line is known when it is read back.
struct patrec {
  char wild[16];
  char sound[16];
  std::int64_t linepos;
  char token[tokenmax];
  unsigned char tokenat;
};

/// True when line (n bytes, read back at rec.linepos) is the line that gave
/// rec: space characters up to the token as it was loaded, then the token.
bool sameline(const patrec& rec, const char* line, std::size_t n);

constexpr int patmax = 1024;  // a run goes on with at most patmax - 1 patterns

extern patrec pattab[patmax];
extern int patcount;
extern textfile* patfp;

/// Reads patfile into pattab and keeps it open as patfp, in place of the
/// patterns file of an earlier load. level decides
/// whether sound forms are made (above 1); verbose lists the table on
/// standard output. Returns false with f set when the run must end.
bool loadpatterns(const char* patfile, int level, bool verbose, fault& f);
