// Deciding which pattern a listed name hits: the patterns in table order,
// for each the tests of the level, the first test that hits decides.
#include "scan/decide.h"

#include <cstring>

#include "match/similar.h"
#include "match/smatch.h"

hit decide(const patrec* tab, int count, const char* name, const char* namecode, int level) {
  if (level < 1 || level > 3) return {-1, 0};
  for (int i = 0; i < count; ++i) {
    const patrec& p = tab[i];
    if (smatch(p.wild, name) == 0) return {i, 1};
    if (level >= 2 && similar(p.wild, name) == 0) return {i, 2};
    // A pattern without a sound form (it holds a non-letter) never hits here.
    if (level == 3 && namecode != nullptr && p.sound[0] != '\0' && smatch(p.sound, namecode) == 0)
      return {i, 3};
  }
  return {-1, 0};
}

decidestream::decidestream(const patrec* tab, int count, int level, bool sounds)
    : tab_(tab), count_(count), level_(level), sounds_(sounds), code_(soundexbegin()) {
  if (level_ < 1 || level_ > 3) count_ = 0;
  wild_.reserve(static_cast<std::size_t>(count_));
  for (int i = 0; i < count_; ++i) wild_.push_back(matchbegin(tab_[i].wild));
}

void decidestream::more(const char* piece, std::size_t n) {
  if (count_ == 0) return;
  // What a star seeks from the first byte of the piece is found by one
  // pass over it for all patterns, not one walk for each.
  firstplaces(piece, n, first_);
  for (matchstate& s : wild_) matchmore(s, piece, n, first_);
  len_ += n;
  for (std::size_t i = 0; i < n && !dotseen_ && skellen_ < sizeof skel_; ++i) {
    if (piece[i] == '.') {
      dotseen_ = true;
    } else if (!skelskip(piece[i])) {
      skel_[skellen_++] = piece[i];
    }
  }
  if (sounds_ && level_ == 3) soundexmore(code_, piece, n);
}

hit decidestream::end() const {
  // similar compares the skeletons place by place up to the first "." of
  // each, as far as the shorter goes, once the name has five bytes: the
  // skeleton of a wild form is shorter than the field that holds it, so
  // these places and dots stand for the name.
  char name[sizeof skel_ + 6] = {};
  if (len_ >= 5) {
    std::memcpy(name, skel_, skellen_);
    std::memcpy(name + skellen_, ".....", 5);
  }
  char code[sizeof code_.code + 2];
  std::size_t k = soundexend(code_, code);
  code[k] = '.';
  code[k + 1] = '\0';
  for (int i = 0; i < count_; ++i) {
    const patrec& p = tab_[i];
    if (matchend(wild_[static_cast<std::size_t>(i)]) == 0) return {i, 1};
    if (level_ >= 2 && similar(p.wild, name) == 0) return {i, 2};
    if (level_ == 3 && sounds_ && p.sound[0] != '\0' && smatch(p.sound, code) == 0) return {i, 3};
  }
  return {-1, 0};
}
