// A listed name or a name code as the engine's indexes read it: in place,
// with its length and the place of its last ".". Reading the bytes back
// from a copy just made stalls, which cost 30 ns a name.
#pragma once

#include <cstddef>
#include <cstring>

struct textview {
  const unsigned char* b;  // a NUL byte follows the len bytes
  std::ptrdiff_t len;
  std::ptrdiff_t lastdot;  // -1 when it holds no "."
  bool wide = false;       // 16 bytes can be read from b on
};

/// The view of a zero-terminated text.
inline textview viewof(const char* text) {
  textview v;
  v.b = reinterpret_cast<const unsigned char*>(text);
  v.len = static_cast<std::ptrdiff_t>(std::strlen(text));
  const char* dot = std::strrchr(text, '.');
  v.lastdot = dot != nullptr ? dot - text : -1;
  return v;
}
