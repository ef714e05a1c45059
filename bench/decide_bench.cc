// The per-line decision, straight loop against the index, at 10, 100 and
// 1023 patterns and each level, on names drawn as the corpus draws them
// (one in a thousand built from a pattern). One iteration decides one name.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "gen.h"
#include "lists/patterns.h"
#include "match/soundex.h"
#include "scan/decide.h"
#include "scan/engine.h"

namespace {

// The names lie one after another in one block, as they come from a read
// buffer; a vector of strings would spread them over more than the cache
// and measure its misses instead of the decision.
struct fixture {
  std::vector<patrec> tab;
  std::string block;               // every name and every code, each ending at a NUL byte
  std::vector<std::size_t> names;  // offset of each name in block
  std::vector<std::size_t> codes;  // offset of its code, or npos when the Soundex test is not made
  std::vector<std::size_t> lens;
  std::vector<std::ptrdiff_t> lastdots;  // -1 for none
};

// Enough names that neither the branch predictor nor the cache can learn
// them: with 8192, repeated, level 3 at 1023 patterns measured 57 ns a
// name, against about 95 ns in a run over a corpus.
constexpr std::size_t namecount = 1 << 18;

patrec loaded(const std::string& p) {
  patrec r{};
  std::snprintf(r.wild, sizeof r.wild, "*%s*.*", p.c_str());
  bool letters = true;
  for (char c : p) letters = letters && c >= 'A' && c <= 'Z';
  if (letters) {
    std::string copy = p;
    char code[8];
    soundex(copy.data(), code);
    std::snprintf(r.sound, sizeof r.sound, "*%s*.*", code);
  }
  return r;
}

const fixture& fixtureof(int count) {
  static fixture made[3];
  fixture& f = made[count <= 10 ? 0 : count <= 100 ? 1 : 2];
  if (!f.tab.empty()) return f;
  genrng r{1};
  std::vector<std::string> pats = genpatterns(r, 1023);
  for (int i = 0; i < count; ++i) f.tab.push_back(loaded(pats[i]));
  // Names are drawn against all 1023 patterns, so every table meets the
  // same names.
  for (std::size_t i = 0; i < namecount; ++i) {
    std::string name = genname(r, pats, 0.001);
    bool coded = true;
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      coded = coded && ((c >= 'A' && c <= 'Z') || c == '.');
    }
    std::string copy = name;
    char code[8];
    soundex(copy.data(), code);
    f.names.push_back(f.block.size());
    f.lens.push_back(name.size());
    std::size_t dot = name.rfind('.');
    f.lastdots.push_back(dot == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(dot));
    f.block += name + '\0';
    f.codes.push_back(coded ? f.block.size() : std::string::npos);
    f.block += std::string(code) + ".";
    f.block += '\0';
  }
  return f;
}

const char* codeof(const fixture& f, std::size_t i, int level) {
  return level == 3 && f.codes[i] != std::string::npos ? f.block.data() + f.codes[i] : nullptr;
}

void straight(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const fixture& f = fixtureof(static_cast<int>(state.range(1)));
  std::size_t i = 0;
  for (auto _ : state) {
    const char* name = f.block.data() + f.names[i];
    benchmark::DoNotOptimize(
        decide(f.tab.data(), static_cast<int>(f.tab.size()), name, codeof(f, i, level), level));
    i = (i + 1) % namecount;
  }
  state.SetItemsProcessed(state.iterations());
}

void indexed(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const fixture& f = fixtureof(static_cast<int>(state.range(1)));
  buildengine(f.tab.data(), static_cast<int>(f.tab.size()));
  std::size_t i = 0;
  for (auto _ : state) {
    const char* name = f.block.data() + f.names[i];
    bool sounds = f.codes[i] != std::string::npos;
    benchmark::DoNotOptimize(decidename(name, f.lens[i], f.lastdots[i], sounds, level));
    i = (i + 1) % namecount;
  }
  state.SetItemsProcessed(state.iterations());
}

void levelsandsizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"level", "patterns"});
  for (int level = 1; level <= 3; ++level)
    for (int count : {10, 100, 1023}) b->Args({level, count});
}

}  // namespace

BENCHMARK(straight)->Apply(levelsandsizes);
BENCHMARK(indexed)->Apply(levelsandsizes);

BENCHMARK_MAIN();
