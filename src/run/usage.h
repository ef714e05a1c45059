// The usage screen.
#pragma once

#include "platform/fault.h"

/// The exit code of a run that shows the usage screen.
constexpr int usagecode = 20;

/// Sets f to the end of such a run: usagecode and "Take a look at the
/// documentation !". Returns false.
bool usagefault(fault& f);

/// Writes the usage screen, with its pause after the E block; the run then
/// ends with code usagecode.
void showusage();

/// Writes one option block of the usage screen. The first character of
/// description is a marker: "<" a name follows the letter, ">" another
/// value, "&" nothing.
void usageline(char letter, const char* description, const char* explanation, const char* example);
