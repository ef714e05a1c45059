// How a failure travels up to the one place that ends the run.
// Loaders, the scanner and the hit report never end the process themselves:
// they fill a fault with the exit code and the message, return, and the run
// sequence hands it to endrun. That keeps them testable and fuzzable.
#pragma once

#include <string>

/// An exit code with its message; code 0 means nothing went wrong.
struct fault {
  int code = 0;
  std::string text;
};

/// Sets f to code and the printf-style message. Returns false, so that
/// callers can write `return setfault(f, 6, "Can't open %s", path);`.
bool setfault(fault& f, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
