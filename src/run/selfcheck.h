// The check the program makes of its own file at every run.
#pragma once

/// Compares the program file with the checksum stamped into it at build
/// time. Writes a warning on standard error when the file was altered or
/// cannot be read; the run goes on either way.
void selfcheck(const char* argv0);
