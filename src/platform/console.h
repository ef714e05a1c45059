// The console: the controlling terminal, written to whatever standard output
// is redirected to. Where the process has no terminal, console text is dropped.
#pragma once

/// True when the open descriptor is a character device (terminal, /dev/null,
/// serial line); false for a file, a pipe, or a descriptor that is not open.
bool isdevice(int fd);

/// True when fd is a terminal and the user's locale has the character set
/// UTF-8: the files' CP437 bytes are then shown as Unicode characters.
bool utf8terminal(int fd);

/// Clears the terminal and puts the cursor at the top left; does nothing on
/// a terminal that cannot move its cursor (TERM unset, empty or "dumb").
void conclear();

/// printf-style text straight to the terminal.
void conprint(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Shows count as "\r%llu" on the terminal, at most a few times a second;
/// the last count asked for is always shown by concountdone.
void concount(unsigned long long count);

/// Shows the last count given to concount if it has not been shown yet.
void concountdone();

/// Ends the terminal's line when text stands on it, so that what comes
/// next (the shell's prompt) starts on a line of its own.
void conend();
