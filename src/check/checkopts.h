// The command line of trellox-check, read the way GNU programs read theirs:
// options anywhere before "--", short ones with their value attached or as
// the next argument, long ones with "=" or the next argument.
#pragma once

#include <string>
#include <vector>

/// The forms of the table of counts on standard output.
enum checkformat { fmttext, fmttsv, fmtjson };

/// What the command line asks for.
struct checkopts {
  int level = 2;                      // as trellox's default
  std::vector<std::string> extfiles;  // extensions files, in command-line order
  checkformat format = fmttext;
  std::string patfile;
  std::vector<std::string> lists;  // filelists and directories of filelists
  bool help = false;
  bool version = false;
};

/// Reads args, the arguments after the program's name, into o. A long
/// option may be cut to any start that names it alone. Returns false with
/// error set to what is wrong, in the words GNU programs use.
bool readcheckopts(const std::vector<std::string>& args, checkopts& o, std::string& error);
