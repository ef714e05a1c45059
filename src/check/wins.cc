// The rule by which an earlier pattern a always wins against a later b.
// Each test of the level is covered on its own: when b hits a name by a
// test, a hits the same name by the same test.
//
// Test 1, the wild forms "*A*.*" and "*B*.*", where B's pattern begins
// with A's and every "[" of A is closed inside A, so that A's elements are
// B's first elements (a "[" closed only after A's end would be a class in
// B and a plain character in A). The matcher makes one pass, and what it
// does at an element (bind a literal or a class to its first fit after
// stars, take a character for "?", count a star) depends on nothing but the
// element, the text and where the pass stands. So on any name both passes
// go alike through A's elements. B matches only when the text then goes on
// and holds a "." from there (B's tail needs one after all its elements);
// A's tail "*.*" finds that ".", or an earlier one, and takes the rest. So
// A matches. The pattern must begin B's: a mere substring does not do, as
// "*CAN*.*" binds the "C" of "CSCAN.ZIP" at its first place and fails,
// where "*SCAN*.*" matches.
//
// Test 2 compares the skeleton of the pattern with the skeleton of the
// name, and nothing else of the pattern: when the skeletons of A and B are
// equal, a name is similar to both or to neither. A skeleton of fewer
// places than must agree is similar to no name at all.
//
// Test 3 matches "*CODE*.*" against the name's code followed by ".": the
// code's only letter is its first byte, so the match holds exactly when
// the name's code begins with CODE. When A's code begins B's, every code
// that begins with B's begins with A's. The Soundex test is made for a
// name or not by the name alone, the same for both patterns.
#include "check/wins.h"

#include <string_view>

#include "match/similar.h"

namespace {

// Every "[" of the pattern has a "]" after it in the pattern.
bool closed(std::string_view pattern) {
  std::size_t open = pattern.rfind('[');
  return open == std::string_view::npos || pattern.find(']', open) != std::string_view::npos;
}

std::string_view skeletonof(std::string_view pattern, char* out) {
  std::string text(pattern);
  return std::string_view(out, skeleton(text.c_str(), out));
}

}  // namespace

std::string_view soundcode(const patrec& rec) {
  std::string_view sound = rec.sound;
  if (sound.size() < 4) return {};
  return sound.substr(1, sound.size() - 4);
}

bool alwayswins(const patrec& a, const patrec& b, int level) {
  std::string_view pa = patname(a);
  std::string_view pb = patname(b);
  if (pa.empty() || !closed(pa) || !pb.starts_with(pa)) return false;
  if (level >= 2) {
    char sa[16];
    char sb[16];
    std::string_view ka = skeletonof(pa, sa);
    std::string_view kb = skeletonof(pb, sb);
    if (kb.size() >= similarplaces && ka != kb) return false;
  }
  if (level >= 3 && b.sound[0] != '\0') {
    if (a.sound[0] == '\0' || !soundcode(b).starts_with(soundcode(a))) return false;
  }
  return true;
}
