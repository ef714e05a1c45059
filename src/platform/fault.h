// How a failure travels up to the one place that ends the run.
// Loaders, the scanner and the hit report never end the process themselves:
// they fill a fault with the exit code and the message, return, and the run
// sequence hands it to endrun. That keeps them testable and fuzzable.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

/// The end of a message too long to be held: kept where it can be read
/// again when the message is written.
class longtext {
 public:
  virtual ~longtext() = default;

  /// Hands put the text in pieces, in order. Returns false when it cannot
  /// all be read.
  virtual bool pieces(const std::function<void(const char*, std::size_t)>& put) const = 0;
};

/// An exit code with its message; code 0 means nothing went wrong.
struct fault {
  int code = 0;
  std::string text;
  std::shared_ptr<const longtext> more;  // what follows text, when set
};

/// Sets f to code and the printf-style message, with nothing after it. Returns false, so that
/// callers can write `return setfault(f, 6, "Can't open %s", path);`.
bool setfault(fault& f, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
