// The check the program makes of its own file at every run.
#pragma once

#include <string>

/// What the check of the program file against the checksum stamped into it
/// at build time finds: the warning for standard error when the file was
/// altered or cannot be read, or the empty text. Reads the file and writes
/// nothing: any thread may make it.
std::string checkself(const char* argv0);

/// Writes the warning checkself found, if any, on standard error; the run
/// goes on either way.
void tellcheck(const std::string& warning);

/// checkself and tellcheck in one.
void selfcheck(const char* argv0);
