// Reading the program's own executable file.
#pragma once

#include <string>

/// Reads the file the process was started from (/proc/self/exe, else
/// argv0) into data. Returns false when it cannot be read; path then names
/// the file that was tried.
bool readself(const char* argv0, std::string& data, std::string& path);
