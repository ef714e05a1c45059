// The run settings and the reading of the command line.
#pragma once

#include <string>

/// The run settings, set while the arguments are read.
struct settings {
  signed char level = 2;
  bool verbose = false;
  std::string patfile = "TRELX.DAT";
  std::string listdir;  // empty: the current directory
  std::string extfile;  // the last extensions file read, as given; empty for none
};

/// Acts on one command-line argument: D, E, F, L or V after any leading
/// non-letters. An E option reads its extensions file at once. Any other
/// argument shows the usage screen and ends the run.
void readarg(const char* arg, settings& s);

/// The level of an L value: leading space characters, an optional sign,
/// digits up to the first non-digit; the low 8 bits as a signed byte.
signed char readlevel(const char* value);
