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
