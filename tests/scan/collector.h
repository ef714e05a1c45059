// A sink for the scanner's tests: everything it is handed, in order, one
// text an event, and the hits held whole with their remainders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"
#include "scan/sink.h"

/// The hits are said as "hit TEST INDEX NAME LINE", their remainders held
/// apart; names too long to be held are read back whole, and counted.
/// With failat set, the hit of that number (from 0) is the last: it is
/// held, and take then ends the run as a key pressed would.
class collector final : public scansink {
 public:
  void heading(std::string_view path) override { said.push_back("heading " + std::string(path)); }
  bool excluded(std::string_view name, const longname* longn, fault&) override {
    longnames += longn != nullptr;
    std::string whole(name);
    if (longn) readname(*longn, false, [&](const char* d, std::size_t n) { whole.append(d, n); });
    said.push_back("excluded " + whole);
    return true;
  }
  bool take(const linehit& h, fault& f) override {
    longnames += h.longn != nullptr;
    const heldhit& held = hits.emplace_back(hold(h));
    said.push_back("hit " + std::to_string(held.test) + " " + std::to_string(held.index) + " " +
                   held.name + " " + std::to_string(held.lineno));
    if (static_cast<long>(hits.size()) == failat + 1) return setfault(f, 3, "BREAK");
    return true;
  }
  void unclosed(std::string_view path) override { said.push_back("unclosed " + std::string(path)); }

  std::vector<std::string> said;
  std::vector<heldhit> hits;
  long failat = -1;
  long longnames = 0;
};
