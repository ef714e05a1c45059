// Counting over filelists. The warnings of each level are what the scanner
// hands over at that level, as in a run of trellox. The names a pattern
// hits whether or not an earlier one wins are found from the hits of
// level 3, where every name that any pattern hits at any level gives a
// warning: for each such name the straight decision, begun again after
// every pattern it finds, finds every pattern that hits it and the lowest
// test each hits it by.
#include "check/count.h"

#include <string_view>

#include "lists/patterns.h"
#include "match/soundex.h"
#include "platform/dirsearch.h"
#include "platform/paths.h"
#include "scan/decide.h"
#include "scan/scanlist.h"

namespace {

// Counts the hits of one level; at level 3 also every pattern each name hits.
class countsink final : public scansink {
 public:
  countsink(listcounts& c, int level) : c(c), level(level) {}

  void heading(std::string_view path) override {
    if (level == 1) c.lists.emplace_back(path);
  }
  bool excluded(std::string_view, const longname*, fault&) override { return true; }
  bool take(const linehit& h, fault& f) override {
    ++c.pats[h.index].warnings[level - 1];
    ++c.warnings[level - 1];
    if (level == 3) {
      // A name too long for the scanner to hold is read back whole.
      std::string name;
      if (!wholename(h, name, f)) return false;
      countalone(name, h.sounds, h.index);
    }
    return true;
  }
  void unclosed(std::string_view) override {}

 private:
  // Every pattern that hits name at level 3, from won, the first one that
  // does: no pattern before it hits the name at any level. Starting there
  // instead of at the first pattern took a 64 MiB corpus with 1023
  // patterns (105,709 warnings at level 3) from 6.1 to 4.4 s.
  void countalone(const std::string& name, bool sounds, int won) {
    char code[16];
    std::size_t n = soundexcode(name.c_str(), name.size(), code);
    code[n] = '.';
    code[n + 1] = '\0';
    for (int from = won; from < patcount;) {
      hit h = decide(pattab + from, patcount - from, name.c_str(), sounds ? code : nullptr, 3);
      if (h.index < 0) break;
      int index = from + h.index;
      for (int l = h.test; l <= 3; ++l) ++c.pats[index].alone[l - 1];
      from = index + 1;
    }
  }

  listcounts& c;
  int level;
};

// The directory part of a walk's paths: dir and a backslash, as trellox
// builds them, unless it is empty or ends with a separator already.
std::string dirpart(const std::string& dir) {
  if (dir.empty() || dir.back() == '\\' || dir.back() == '/') return dir;
  return dir + "\\";
}

bool leftout(const std::string& path, const listplaces& places) {
  return cmpnocase(path.c_str(), places.patfile.c_str()) == 0 ||
         (!places.extfile.empty() && cmpnocase(path.c_str(), places.extfile.c_str()) == 0);
}

bool scanone(const std::string& path, countsink& sink, int level, listcounts& c, fault& f,
             const dirfind* entry) {
  if (scanlist(path.c_str(), {level, false}, sink, f, entry)) return true;
  c.failed = path;
  return false;
}

// Scans one place: a directory's regular files, or else the place as a filelist.
bool scanplace(const std::string& place, const listplaces& places, int level, countsink& sink,
               listcounts& c, fault& f) {
  std::string dir = dirpart(place);
  dirfind e;
  int got = firstfile((dir + "*.*").c_str(), e);
  if (got == -2) return scanone(place, sink, level, c, f, nullptr);
  std::string path;
  for (; got == 0; got = nextfile(e)) {
    path.assign(dir).append(e.name);
    if (leftout(path, places)) continue;
    if (!scanone(path, sink, level, c, f, &e)) return false;
  }
  return true;
}

}  // namespace

bool countlists(const listplaces& places, listcounts& c, fault& f) {
  c = listcounts{};
  c.pats.resize(patcount);
  for (int level = 1; level <= 3; ++level) {
    countsink sink(c, level);
    for (const std::string& place : places.lists) {
      if (!scanplace(place, places, level, sink, c, f)) return false;
    }
  }
  return true;
}
