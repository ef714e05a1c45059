// First words for the scanner's tests of names that run past the reader's
// pieces.
#pragma once

#include <random>
#include <string>

// A first word: half of them names of letters and dots only, which take
// the Soundex test, made of names near the table's, runs of letters that
// push what follows far on, and extensions that the table leaves out and
// others; the rest made of parts: those, dots, backslashes, NUL bytes,
// digits and forbidden characters. Any case, and a leading blank, tab or
// DEL now and then.
inline std::string firstword(std::mt19937& r) {
  static const char* const names[] = {"DISKFIX", "Hack",  "TROJAN",  "fixer",   "PHREAK",
                                      "trogan",  "SKAN",  "DiscFix", "DASKFAX", "scan87",
                                      "DSKFX2",  "hak_2", "FIX3R"};
  static const char* const exts[] = {".zip", ".EXE", ".exe", ".AR", ".ARJ", ".Z", ".ZIPX", "."};
  static const char letters[] = "AEIOUYaeiouybcdfgklmnprstvxzBCDFGKLMNPRSTVXZ";
  static const char odd[] = "*?+,:/><;|\"-_0123456789\x80\xff\x01";
  auto pick = [&](int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); };
  // A run of one letter, or of letters taken at random, short or long.
  auto run = [&] {
    std::string s;
    char one = letters[pick(sizeof letters - 1)];
    bool same = pick(2) == 0;
    for (int n = pick(3) == 0 ? 400 + pick(2000) : pick(40); n > 0; --n)
      s += same ? one : letters[pick(sizeof letters - 1)];
    return s;
  };
  std::string w;
  if (pick(6) == 0) w += " \t\x7f"[pick(3)];
  if (pick(2) == 0) {
    w += pick(4) == 0 ? run() + names[pick(8)] : names[pick(8)] + run();
    for (int n = pick(3); n > 0; --n) w += exts[pick(8)];
    return w;
  }
  for (int parts = 1 + pick(6); parts > 0; --parts) {
    switch (pick(10)) {
      case 0:
      case 1:
        w += run();
        break;
      case 2:
        w += '\\';
        break;
      case 3:
        w += exts[pick(8)];
        break;
      case 4:
        w += pick(4) == 0 ? '\0' : odd[pick(sizeof odd - 1)];
        break;
      default:
        w += names[pick(13)];
        break;
    }
  }
  if (pick(3) != 0) w += exts[pick(8)];
  return w;
}
