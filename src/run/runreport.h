// The report of a run: the scanner's sink that prints every warning, then
// makes the break test and, with standard output redirected, counts the
// warning on the console.
#pragma once

#include <string_view>

#include "scan/reporthit.h"
#include "scan/sink.h"

class runreport final : public scansink {
 public:
  void heading(std::string_view path) override { report_.heading(path); }
  bool excluded(std::string_view name, const longname* longn, fault& f) override {
    return report_.excluded(name, longn, f);
  }

  /// The warning, then the break test: a key pressed during the warning
  /// or before it ends the run (code 3), and the warning is then not
  /// counted. Returns false with f set when the run must end.
  bool take(const linehit& h, fault& f) override;

  void unclosed(std::string_view path) override { report_.unclosed(path); }

  /// The warnings made ahead, with a break test after the first of them
  /// and one after the last: a key pressed before the text ends the run
  /// after its first warning, one pressed while it is written after its
  /// last (code 3); that warning is then not counted. The count is shown
  /// at both.
  bool made(const madetext& m, fault& f) override;

 private:
  reportsink report_;
};
