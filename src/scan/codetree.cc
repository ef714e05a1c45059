// The tree of Soundex codes: adding the codes, and the walk of a name code.
#include "scan/codetree.h"

#include <algorithm>
#include <cstddef>

namespace {

bool iscodeletter(unsigned c) { return c >= 'A' && c <= 'Z'; }

bool iscodedigit(unsigned c) { return c >= '1' && c <= '6'; }

// A node with no children and no code of its own.
codenode emptynode(int self) {
  codenode n{{}, noown};
  // Step 0 stays on the node. For node 0 this makes all its children 0, so a walk that reaches the
  // dead end never leaves it.
  n.child[0] = static_cast<std::uint16_t>(self);
  return n;
}

}  // namespace

bool codeshape(const unsigned char* text, int len) {
  if (len < 1 || !iscodeletter(text[0]) || len > 1 + codedepth) return false;
  for (int j = 1; j < len; ++j)
    if (!iscodedigit(text[j])) return false;
  return true;
}

bool plaincode(const char* namecode) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(namecode);
  if (!iscodeletter(b[0])) return false;
  std::size_t j = 1;
  while (iscodedigit(b[j])) ++j;
  return b[j] == '.' && b[j + 1] == '\0';
}

void codeclear(codetree& t) {
  t.nodes = 27;
  for (int n = 0; n < 27; ++n) t.node[n] = emptynode(n);
}

// The loops fill first in the order codename indexes it: letter B with digits 1, 2, 0 is entry (1
// * 7 + 1) * 49 + 2 * 7 + 0 = 406. The entries are copies, so a code added later needs this made
// again.
void codeready(codetree& t) {
  codefirst* f = t.first;
  for (int l = 0; l < 26; ++l) {
    std::uint16_t top = t.node[1 + l].own;
    for (int a = 0; a <= codedigits; ++a) {
      int na = t.node[1 + l].child[a];
      std::uint16_t owna = std::min(top, t.node[na].own);
      for (int b = 0; b <= codedigits; ++b) {
        int nb = t.node[na].child[b];
        std::uint16_t ownb = std::min(owna, t.node[nb].own);
        for (int c = 0; c <= codedigits; ++c) {
          int nc = t.node[nb].child[c];
          *f++ = {std::min(ownb, t.node[nc].own), static_cast<std::uint16_t>(nc)};
        }
      }
    }
  }
}

void codeadd(codetree& t, const unsigned char* text, int len, int i) {
  int node = 1 + (text[0] - 'A');
  for (int j = 1; j < len; ++j) {
    std::uint16_t& next = t.node[node].child[text[j] - '0'];
    // No code leads to node 0, so 0 can mark a missing child. A code takes at most codedepth new
    // nodes, which is what codenodemax allows for each of patmax codes.
    if (next == 0) {
      next = static_cast<std::uint16_t>(t.nodes);
      t.node[t.nodes] = emptynode(t.nodes);
      ++t.nodes;
    }
    node = next;
  }
  // Patterns with the same code share this node, and the smallest index stays whatever the order
  // of adding.
  t.node[node].own = std::min(t.node[node].own, static_cast<std::uint16_t>(i));
}

// With A1 as pattern 7 and A12 as pattern 3, "A123." meets 7, then 3, then the dead end: the
// result is 3 for a best of 5, and 2 for a best of 2.
int codefind(const codetree& t, const char* namecode, int best) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(namecode);
  int node = 1 + (b[0] - 'A');
  std::uint16_t own = t.node[node].own;
  // Past the tree's depth the walk stays at the dead end, node 0.
  for (std::size_t j = 1; iscodedigit(b[j]); ++j) {
    node = t.node[node].child[b[j] - '0'];
    own = std::min(own, t.node[node].own);
  }
  return own == noown ? best : std::min(best, static_cast<int>(own));
}
