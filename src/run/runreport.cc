// The report of a run: each warning, its break test and its count.
#include "run/runreport.h"

#include "platform/console.h"
#include "run/endrun.h"

bool runreport::take(const linehit& h, fault& f) {
  if (!report_.take(h, f)) return false;
  if (!chkbreak(f)) return false;
  if (!ttyout) {
    ++warnings;
    concount(warnings);
  }
  return true;
}

namespace {

// The warnings of a run counted, the count shown on the console.
void count(std::size_t n) {
  if (ttyout || n == 0) return;
  warnings += n;
  concount(warnings);
}

}  // namespace

bool runreport::made(const madetext& m, fault& f) {
  std::string_view text = m.text;
  if (m.count == 0) return report_.made(m, f);
  report_.made({text.substr(0, m.firstat), 0, 0, 0}, f);
  if (!chkbreak(f)) return false;
  count(1);
  if (m.count > 1) {
    report_.made({text.substr(m.firstat, m.warnat - m.firstat), 0, 0, 0}, f);
    bool go = chkbreak(f);
    count(m.count - 2);
    if (!go) return false;
    count(1);
  }
  return report_.made({text.substr(m.warnat), 0, 0, 0}, f);
}
