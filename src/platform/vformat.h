// printf-style formatting for the platform's output calls without an
// allocation per call: the text goes into the caller's stack buffer and only
// a text too long for it into a string.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

/// Formats into buf (size bytes) when the text fits, else into big; returns
/// the text, empty when the format fails.
inline std::string_view vformat(char* buf, std::size_t size, std::string& big, const char* format,
                                std::va_list ap) {
  std::va_list again;
  va_copy(again, ap);
  int n = std::vsnprintf(buf, size, format, ap);
  std::string_view text;
  if (n >= 0 && static_cast<std::size_t>(n) < size) {
    text = std::string_view(buf, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    big.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    big.resize(static_cast<std::size_t>(n));
    text = big;
  }
  va_end(again);
  return text;
}
