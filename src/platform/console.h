// The console: the controlling terminal, written to whatever standard output
// is redirected to. Where the process has no terminal, console text is dropped.
#pragma once

/// True when the open descriptor is a character device (terminal, /dev/null,
/// serial line); false for a file, a pipe, or a descriptor that is not open.
bool isdevice(int fd);

/// Clears the terminal and puts the cursor at the top left.
void conclear();

/// printf-style text straight to the terminal.
void conprint(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Shows count as "\r%llu" on the terminal, at most a few times a second;
/// the last count asked for is always shown by concountdone.
void concount(unsigned long long count);

/// Shows the last count given to concount if it has not been shown yet.
void concountdone();
