// DOS paths on Linux: splitting a path into its parts, case rules, and
// finding the file that a DOS path names.
#pragma once

#include <string>

enum : int {
  pathwild = 1,   // "*" or "?" in the last component
  pathext = 2,    // an extension (a "." in the last component)
  pathname = 4,   // a file name part
  pathdir = 8,    // a directory part
  pathdrive = 16  // a drive, "X:"
};

/// Splits path into drive (3 bytes), dir (66), name (9) and ext (5), each
/// zero-terminated and cut to 2, 65, 8 and 4 characters. Any of them may be
/// nullptr when not wanted. Returns the flags of the uncut parts.
int splitpath(const char* path, char* drive, char* dir, char* name, char* ext);

/// 0 when a and b are equal once a..z are folded to A..Z; else nonzero.
int cmpnocase(const char* a, const char* b);

/// a..z become A..Z, in place; every other byte stays.
void upcase(char* text);

/// The Linux path that a DOS path names: "\\" and "/" both separate, a
/// leading "X:" stands for the root, and a component that does not exist as
/// written is looked up ignoring ASCII case (the first such name in byte
/// order). Components that cannot be found are kept as written.
std::string resolvepath(const char* dospath);
