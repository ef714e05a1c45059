// The index of plain and anchored texts: filing the forms, and the search
// of a name or a name code.
#include "scan/textindex.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "match/smatch.h"

namespace {

// Whether byte c is met for the first time.
struct seenset {
  std::uint64_t words[4] = {0, 0, 0, 0};
  bool first(unsigned c) {
    std::uint64_t bit = 1ull << (c & 63);
    bool fresh = (words[c >> 6] & bit) == 0;
    words[c >> 6] |= bit;
    return fresh;
  }
};

// The smallest index below best of an anchored form that matches the text:
// the rest of the form must match from just after the first occurrence of
// its first literal.
int anchfind(const textindex& ix, const textview& v, int best) {
  const char* text = reinterpret_cast<const char*>(v.b);
  seenset seen;
  for (std::ptrdiff_t k = 0; k < v.len; ++k) {
    unsigned c = v.b[k];
    if (!seen.first(c)) continue;
    for (int a = ix.anchfirst[c]; a < ix.anchfirst[c + 1] && ix.anch[a].index < best; ++a) {
      if (smatch(ix.anch[a].rest, text + k + 1) == 0) {
        best = ix.anch[a].index;
        break;
      }
    }
  }
  return best;
}

// The n bytes (one to seven) at p as a key, the first lowest. Where eight
// bytes can be read at p, one load and a mask make it.
std::uint64_t leadkey(const unsigned char* p, int n, bool eight) {
  std::uint64_t key = 0;
  if (eight && std::endian::native == std::endian::little) {
    std::memcpy(&key, p, sizeof key);
    return key & lowbytes(n);
  }
  for (int j = 0; j < n; ++j) key |= static_cast<std::uint64_t>(p[j]) << (8 * j);
  return key;
}

// The smallest index below best of the texts of lead key that stand at
// place k, end at or before the last "." and begin at the first occurrence
// of their first byte.
int startfind(const textindex& ix, std::uint64_t key, const textview& v, std::ptrdiff_t k,
              int best) {
  bucket at = ix.leads.find(key);
  const textent* e = ix.texts + at.first;
  for (const textent* last = e + at.count; e < last && e->index < best; ++e) {
    if (k + e->len <= v.lastdot &&
        std::memcmp(v.b + k, e->text, static_cast<std::size_t>(e->len)) == 0 &&
        std::memchr(v.b, e->text[0], static_cast<std::size_t>(k)) == nullptr)
      return e->index;
  }
  return best;
}

}  // namespace

formfacts textform(const char* form) {
  formfacts f;
  std::size_t n = std::strlen(form);
  if (n < 2 || form[0] != '*' || std::strchr("*?[", form[1]) != nullptr) return f;
  f.how = shape::anchored;
  bool tail = n >= 5 && std::strcmp(form + n - 3, "*.*") == 0;
  std::size_t plainlen = n - 4;
  if (tail && plainlen <= textmax && std::strcspn(form + 1, "*?[") == plainlen) {
    f.how = shape::plain;
    f.text = reinterpret_cast<const unsigned char*>(form + 1);
    f.len = static_cast<int>(plainlen);
  }
  return f;
}

void textclear(textindex& ix) {
  ix.textn = 0;
  ix.leadlen = 0;
  ix.anchn = 0;
  std::fill(std::begin(ix.anchfirst), std::end(ix.anchfirst), 0);
}

void textadd(textindex& ix, const formfacts& f, const char* form, int i) {
  if (f.how == shape::anchored) {
    ix.anch[ix.anchn++] = {form + 2, i, static_cast<unsigned char>(form[1])};
    return;
  }
  textent& e = ix.texts[ix.textn++];
  std::memcpy(e.text, f.text, static_cast<std::size_t>(f.len));
  e.len = f.len;
  e.index = i;
}

void textready(textindex& ix) {
  ix.leadlen = textmax;
  for (int t = 0; t < ix.textn; ++t) ix.leadlen = std::min(ix.leadlen, ix.texts[t].len);
  auto keyof = [&](const textent& e) { return leadkey(e.text, ix.leadlen, false); };
  std::stable_sort(ix.texts, ix.texts + ix.textn,
                   [&](const textent& a, const textent& b) { return keyof(a) < keyof(b); });
  ix.leads.file(ix.textn, [&](int a) { return keyof(ix.texts[a]); });

  std::stable_sort(ix.anch, ix.anch + ix.anchn,
                   [](const anchent& a, const anchent& b) { return a.first < b.first; });
  for (int a = 0; a < ix.anchn; ++a) ++ix.anchfirst[ix.anch[a].first + 1];
  for (int c = 0; c < 256; ++c) ix.anchfirst[c + 1] += ix.anchfirst[c];
}

bool textholds(const textindex& ix) { return ix.textn > 0 || ix.anchn > 0; }

int textfind(const textindex& ix, const textview& v, int best) {
  if (ix.anchn > 0) best = anchfind(ix, v, best);
  if (ix.textn == 0) return best;
  // The text and the NUL byte after it can be read.
  std::ptrdiff_t readable = v.len + 1;
  for (std::ptrdiff_t k = 0; k + ix.leadlen <= v.lastdot; ++k) {
    std::uint64_t key = leadkey(v.b + k, ix.leadlen, k + 8 <= readable);
    if (ix.leads.mayhold(key)) best = startfind(ix, key, v, k, best);
  }
  return best;
}
