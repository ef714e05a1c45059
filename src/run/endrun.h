// The end of every run, and the pause, the break test, the banner and the
// count of warnings that go with it.
#pragma once

#include <cstdint>

#include "platform/fault.h"
#include "platform/keyboard.h"

/// The three banner lines, each ending in "\r\n".
extern const char banner[];

/// Set once at the start: standard output is a character device.
extern bool ttyout;

/// Warnings counted so far; counted only while standard output is not a
/// character device. 64-bit: it never wraps.
extern std::uint64_t warnings;

/// Ends the run: the error block on standard error when code is not 0, the
/// warnings line, the END block, and code as the exit status. A report that
/// could not be written turns an exit status of 0 into 5.
[[noreturn]] void endrun(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Ends the run with the code and message of f.
[[noreturn]] void endrun(const fault& f);

/// Pauses for a key with "Hit a key to continue ..." when standard output
/// is a character device; returns at once otherwise, or when no key can come.
void waitkey();

/// The break test: true when no key is pending. Otherwise the keys typed so
/// far are thrown away, and it returns false with f set to code 3 "BREAK".
/// With now set the keyboard is asked at once, however recently it was.
/// Once no key can come it is a flag's test: it follows every warning.
bool askbreak(fault& f, bool now);
inline bool chkbreak(fault& f, bool now = false) { return keysover() || askbreak(f, now); }
