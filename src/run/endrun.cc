// Every run ends here: the error block, the warnings line, the END block and
// the exit status; and the pause and the break test.
#include "run/endrun.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/exitprocess.h"
#include "platform/keyboard.h"
#include "platform/output.h"

const char banner[] =
    "Trellox 0.7 - written by the Trellox developers\r\n"
    "Filelist scanner for known trojans, viruses, droppers and hacks\r\n"
    "Free software: it comes with no warranty of any kind\r\n";

bool ttyout = false;
std::uint64_t warnings = 0;

namespace {

// The message is text, then, when it is too long to be held, more as it is
// read back.
void errorblock(const char* message, const longtext* more) {
  concountdone();
  if (!ttyout) conprint("ERROR\n\r");
  // The report written so far comes before the error block when both
  // streams go to the same place.
  outflush();
  errprintf("\n\nERROR :\n%s", message);
  if (more) more->pieces(errfrom);
  errprintf("\n");
  waitkey();
}

void endblock() {
  if (warnings != 0) outprintf("%llu warnings sent\n", static_cast<unsigned long long>(warnings));
  outwrite("\n\nEND\n", 6);
  outwrite(banner, std::strlen(banner));
  const char credits[] =
      "\n"
      "Portions of this soft :\n"
      "Soundex coding after R. C. Russell; alert lists kept by BBS sysops\n";
  outwrite(credits, sizeof credits - 1);
}

[[noreturn]] void finish(int code, const char* message, const longtext* more = nullptr) {
  concountdone();
  if (code != 0) errorblock(message, more);
  endblock();
  outflush();
  if (outfailed() && code == 0) {
    code = 5;
    errorblock("Can't write the report", nullptr);
  }
  // The console's line holds the count or the progress text (after an
  // error, the ERROR mark has ended it).
  if (!ttyout) conend();
  exitprocess(code);
}

}  // namespace

void endrun(int code, const char* format, ...) {
  std::string message;
  if (code != 0 && format) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    message.resize(n > 0 ? n : 0);
    std::vsnprintf(message.data(), message.size() + 1, format, again);
    va_end(again);
  }
  finish(code, message.c_str());
}

void endrun(const fault& f) { finish(f.code, f.text.c_str(), f.more.get()); }

void waitkey() {
  if (!ttyout) return;
  // Only a key pressed after the prompt ends the pause.
  flushkeys();
  conprint("Hit a key to continue ...");
  readkey();
  outwrite("\n", 1);
}

bool askbreak(fault& f, bool now) {
  if (!keybreak(now)) return true;
  return setfault(f, 3, "BREAK");
}
