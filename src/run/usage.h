// The usage screen.
#pragma once

/// Writes the usage screen and ends the run with code 20.
[[noreturn]] void showusage();

/// Writes one option block of the usage screen. The first character of
/// description is a marker: "<" a name follows the letter, ">" another
/// value, "&" nothing.
void usageline(char letter, const char* description, const char* explanation, const char* example);
