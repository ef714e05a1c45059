// The run settings and the reading of the command line.
#pragma once

#include <string>

#include "platform/fault.h"

/// The run settings, set while the arguments are read.
struct settings {
  signed char level = 2;
  bool verbose = false;
  std::string patfile = "TRELX.DAT";
  std::string listdir;  // empty: the current directory
  std::string extfile;  // the last extensions file read, as given; empty for none
};

/// Acts on one command-line argument: D, E, F, L or V after any leading
/// non-letters. An E option reads its extensions file at once. Returns
/// false with f set when the run must end: for any other argument, as
/// usagefault sets it (the usage screen is then due); or when the
/// extensions file is refused.
bool readarg(const char* arg, settings& s, fault& f);

/// The level of an L value: leading space characters, an optional sign,
/// digits up to the first non-digit; the low 8 bits as a signed byte.
signed char readlevel(const char* value);
