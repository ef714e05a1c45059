// Writes a benchmark corpus into a directory: TRELX.DAT with the patterns in
// the shape asked (plain names by default), TABLES/<SHAPE>.DAT with a table
// of every shape built from the same plain names, names.txt with the plain
// names in lowercase for grep -F and rg -F, and LISTS/ with FILES.BBS-style
// filelists (CR LF, area headings, continuation lines, lowercase names) of
// the size asked. The same arguments give the same bytes.
//
//   gencorpus DIR [-seed N] [-size N[K|M|G]] [-patterns N] [-hitrate F] [-shape S]
//
// hitrate is the share of entries whose name is built from a plain name;
// S one of PLAIN, WILD3, NOWILD, ALLWILD, ALLCLASS, LEADQ, LEAD, MIXED,
// LOWER, SHORT (see gen.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gen.h"

namespace {

constexpr std::uint64_t filemax = 32ull << 20;  // one filelist holds at most 32 MiB

struct options {
  std::string dir;
  std::uint64_t seed = 1;
  std::uint64_t size = 256ull << 20;
  int patterns = 1023;
  double hitrate = 0.001;
  std::string shape = "PLAIN";
};

std::uint64_t sizeof_(const char* text) {
  char* end;
  std::uint64_t n = std::strtoull(text, &end, 10);
  if (*end == 'K' || *end == 'k') n <<= 10;
  if (*end == 'M' || *end == 'm') n <<= 20;
  if (*end == 'G' || *end == 'g') n <<= 30;
  return n;
}

bool readoptions(int argc, char** argv, options& o) {
  if (argc < 2) return false;
  o.dir = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    if (k == "-seed")
      o.seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (k == "-size")
      o.size = sizeof_(argv[i + 1]);
    else if (k == "-patterns")
      o.patterns = std::atoi(argv[i + 1]);
    else if (k == "-hitrate")
      o.hitrate = std::atof(argv[i + 1]);
    else if (k == "-shape")
      o.shape = argv[i + 1];
    else
      return false;
  }
  bool known = false;
  for (const shapename& s : tableshapes) known = known || o.shape == s.name;
  return (argc % 2) == 0 && o.patterns >= 0 && known;
}

std::FILE* create(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  static char buf[1 << 20];
  std::setvbuf(f, buf, _IOFBF, sizeof buf);
  return f;
}

// A patterns file of the tokens, a comment line first; empty tokens are
// left out.
void writetable(const std::string& path, const std::vector<std::string>& tokens) {
  std::FILE* f = create(path);
  std::fputs("; Generated patterns for the benchmark.\r\n", f);
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (!tokens[i].empty())
      std::fprintf(f, "%s,Trojan: generated pattern %zu\r\n", tokens[i].c_str(), i + 1);
  std::fclose(f);
}

void writepatterns(const options& o, const std::vector<std::string>& pats) {
  std::filesystem::create_directories(o.dir + "/TABLES");
  for (const shapename& s : tableshapes) {
    // Each table draws from a generator of its own, so adding a shape
    // changes no other table.
    genrng r{o.seed * 1000003 + static_cast<std::uint64_t>(s.shape)};
    std::vector<std::string> tokens = gentable(r, pats, s.shape);
    writetable(o.dir + "/TABLES/" + s.name + ".DAT", tokens);
    if (o.shape == s.name) writetable(o.dir + "/TRELX.DAT", tokens);
  }
  std::FILE* f = create(o.dir + "/names.txt");
  for (const std::string& p : pats) {
    std::string low = p;
    for (char& c : low)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::fprintf(f, "%s\n", low.c_str());
  }
  std::fclose(f);
}

// One entry: its name line and, now and then, continuation lines.
std::string entry(genrng& r, const std::vector<std::string>& pats, double hitrate) {
  char line[256];
  std::string name = genname(r, pats, hitrate);
  std::snprintf(line, sizeof line, "%-12s %8d %02d-%02d-%02d %s\r\n", name.c_str(),
                100 + r.below(2000000), 1 + r.below(12), 1 + r.below(28), 88 + r.below(10),
                gendesc(r).c_str());
  std::string s = line;
  for (int n = r.chance(0.25) ? 1 + r.below(2) : 0; n > 0; --n) {
    s += "                             | ";
    s += gendesc(r);
    s += "\r\n";
  }
  return s;
}

std::string heading(genrng& r) {
  char line[128];
  std::snprintf(line, sizeof line, "\r\nArea %d : %s\r\n%s\r\n", 1 + r.below(99),
                gendesc(r).c_str(), std::string(60, '-').c_str());
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!readoptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: gencorpus DIR [-seed N] [-size N[K|M|G]] [-patterns N] [-hitrate F] "
                 "[-shape S]\n");
    return 2;
  }
  std::string lists = o.dir + "/LISTS";
  std::filesystem::create_directories(lists);
  genrng r{o.seed};
  std::vector<std::string> pats = genpatterns(r, o.patterns);
  writepatterns(o, pats);

  std::uint64_t written = 0;
  for (int fileno = 1; written < o.size; ++fileno) {
    char path[64];
    std::snprintf(path, sizeof path, "/FILES%03d.BBS", fileno);
    std::FILE* f = create(lists + path);
    std::uint64_t infile = 0;
    while (infile < filemax && written < o.size) {
      std::string s = r.chance(0.005) ? heading(r) : entry(r, pats, o.hitrate);
      std::fwrite(s.data(), 1, s.size(), f);
      infile += s.size();
      written += s.size();
    }
    std::fclose(f);
  }
  return 0;
}
