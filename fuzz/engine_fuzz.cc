// The indexed decision against the straight one on arbitrary input. The
// first byte picks the level; then come lines: pattern tokens, loaded as the
// loader loads them (cut to seven characters, uppercased, a sound form when
// letters only) or, after a first byte 0x01, a raw wild form and sound form
// parted by a tab, or a line of the single byte 0x03, which fills the table
// up to the most a run takes with variants of the records so far; an empty
// line; then names, each optionally followed by a tab and a name code of
// any shape. Every name is copied into a buffer of
// exactly its size, so a read past its end is caught. Both decisions must
// give the same pattern and test.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lists/patterns.h"
#include "match/soundex.h"
#include "scan/decide.h"
#include "scan/engine.h"

namespace {

std::unique_ptr<char[]> copyof(const std::string& s) {
  std::unique_ptr<char[]> c(new char[s.size() + 1]);
  std::memcpy(c.get(), s.data(), s.size());
  c[s.size()] = '\0';
  return c;
}

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void setfield(char* field, const std::string& text) {
  std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), 15));
}

patrec recordof(const std::string& line) {
  patrec p{};
  if (!line.empty() && line[0] == '\x01') {
    std::size_t tab = line.find('\t');
    setfield(p.wild, line.substr(1, tab == std::string::npos ? std::string::npos : tab - 1));
    if (tab != std::string::npos) setfield(p.sound, line.substr(tab + 1));
    return p;
  }
  std::string pat = upper(line.substr(0, 7));
  std::string wild = "*";
  setfield(p.wild, wild.append(pat).append("*.*"));
  bool letters = !pat.empty();
  for (char c : pat) letters = letters && isletter(c);
  if (letters) {
    char code[8];
    std::string copy = pat;
    soundex(copy.data(), code);
    std::string sound = "*";
    setfield(p.sound, sound.append(code).append("*.*"));
  }
  return p;
}

// Fills tab up to patmax - 1 records: copies of its records, each with the
// byte before a tail "*.*" of its wild form changed, so that a table of
// one shape is tried at the limit.
void fill(std::vector<patrec>& tab) {
  std::size_t given = tab.size();
  for (std::size_t i = 0; given > 0 && tab.size() < patmax - 1; ++i) {
    patrec p = tab[i % given];
    std::size_t n = std::strlen(p.wild);
    if (n >= 5 && std::strcmp(p.wild + n - 3, "*.*") == 0)
      p.wild[n - 4] = static_cast<char>('A' + (i / given) % 26);
    tab.push_back(p);
  }
}

void compare(const std::vector<patrec>& tab, const std::string& name, const char* namecode,
             int level) {
  auto n = copyof(name);
  hit want = decide(tab.data(), static_cast<int>(tab.size()), n.get(), namecode, level);
  hit got = decidefast(n.get(), namecode, level);
  if (want.index != got.index || want.test != got.test) __builtin_trap();
}

// The scanner's variant, which makes the name's own code when sounds is set.
void compareown(const std::vector<patrec>& tab, const std::string& name, bool sounds, int level) {
  auto n = copyof(name);
  char code[8];
  soundexcode(n.get(), name.size(), code);
  auto namecode = copyof(std::string(code) + ".");
  hit want = decide(tab.data(), static_cast<int>(tab.size()), n.get(),
                    sounds ? namecode.get() : nullptr, level);
  std::size_t dot = name.rfind('.');
  std::ptrdiff_t lastdot = dot == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(dot);
  hit got = decidename(n.get(), name.size(), lastdot, sounds, level);
  if (want.index != got.index || want.test != got.test) __builtin_trap();
  // Read as the scanner's blocks let it: 16 bytes from the name on, what
  // follows its end not to count.
  if (name.size() < 16) {
    char at[32];
    std::memcpy(at, "BCDFGHJKLMNPQRS.TVWXZ.BCDFGHJKLM", sizeof at);
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\0';
    got = decidename(at, name.size(), lastdot, sounds, level, true);
    if (want.index != got.index || want.test != got.test) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int level = data[0] % 6 - 1;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  // NUL bytes end strings; they cannot stand in a name or a form.
  for (char& c : rest)
    if (c == '\0') c = '\x02';

  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= rest.size();) {
    std::size_t nl = rest.find('\n', at);
    if (nl == std::string::npos) nl = rest.size();
    lines.push_back(rest.substr(at, nl - at));
    at = nl + 1;
  }
  std::vector<patrec> tab;
  std::size_t i = 0;
  for (; i < lines.size() && !lines[i].empty() && tab.size() < patmax; ++i) {
    if (lines[i] == "\x03") {
      fill(tab);
    } else {
      tab.push_back(recordof(lines[i]));
    }
  }
  buildengine(tab.data(), static_cast<int>(tab.size()));

  for (++i; i < lines.size(); ++i) {
    std::string name = lines[i];
    std::size_t t = name.find('\t');
    if (t != std::string::npos) {
      auto code = copyof(name.substr(t + 1));
      name.resize(t);
      compare(tab, name, code.get(), level);
    }
    // The name code as the scanner makes it, for letters and dots only.
    bool letters = !name.empty();
    for (char c : name) letters = letters && (isletter(c) || c == '.');
    char code[8];
    std::string copy = upper(name);
    soundex(copy.data(), code);
    auto namecode = copyof(std::string(code) + ".");
    compare(tab, name, letters ? namecode.get() : nullptr, level);
    compare(tab, upper(name), nullptr, level);
    compareown(tab, name, letters, level);
    compareown(tab, upper(name), letters, level);
  }
  return 0;
}
