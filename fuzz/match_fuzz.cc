// Feeds arbitrary bytes to the three matching functions. The input is split
// at its first NUL byte (or half way when it has none) into a pattern and a
// text, each copied into a buffer of exactly its size, so that a read one
// byte past either end is caught. The results must keep their shapes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "match/similar.h"
#include "match/smatch.h"
#include "match/soundex.h"

namespace {

std::unique_ptr<char[]> copyof(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<char[]> s(new char[size + 1]);
  std::memcpy(s.get(), data, size);
  s[size] = '\0';
  return s;
}

bool isdigitcode(char c) { return c >= '1' && c <= '6'; }

// An uppercase letter and up to five digits from 1 to 6, or nothing.
bool wellformed(const char* code) {
  if (!code[0]) return true;
  if (code[0] < 'A' || code[0] > 'Z') return false;
  std::size_t n = 1;
  while (n < 7 && isdigitcode(code[n])) ++n;
  return n < 7 && !code[n];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const void* nul = std::memchr(data, 0, size);
  const std::size_t cut = nul ? static_cast<const std::uint8_t*>(nul) - data : size / 2;
  const std::size_t rest = nul ? cut + 1 : cut;
  auto pattern = copyof(data, cut);
  auto text = copyof(data + rest, size - rest);

  smatch(pattern.get(), text.get());
  smatch(text.get(), pattern.get());
  const int verdict = similar(pattern.get(), text.get());
  if (verdict != 0 && verdict != 1) __builtin_trap();

  auto word = copyof(data + rest, size - rest);
  std::unique_ptr<char[]> code(new char[7]);
  soundex(word.get(), code.get());
  if (!wellformed(code.get())) __builtin_trap();
  return 0;
}
