// The terminal a run is shown on, through the built binary on a
// pseudo-terminal: an interrupt leaves the terminal's settings as they were
// found, and the bytes of untrusted files never reach it raw, while a
// redirected report keeps every one of them.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"

using namespace std::string_literals;

namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The settings every new pseudo-terminal starts with, so the ones a run
// found on its own.
termios freshsettings() {
  int master = -1, slave = -1;
  termios t{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(master, &t);
    close(slave);
    close(master);
  }
  return t;
}

// Checks that the terminal of p has the settings it was made with.
void expectfresh(const ptyrun& p, const termios& fresh) {
  termios after{};
  ASSERT_EQ(tcgetattr(p.master, &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_EQ(after.c_lflag, fresh.c_lflag);
  EXPECT_EQ(after.c_iflag, fresh.c_iflag);
  EXPECT_EQ(after.c_oflag, fresh.c_oflag);
  EXPECT_EQ(after.c_cflag, fresh.c_cflag);
  EXPECT_EQ(after.c_cc[VMIN], fresh.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], fresh.c_cc[VTIME]);
}

TEST(terminal, interruptrestoressettings) {
  // Ctrl-C typed on the terminal ends the run at once, without the END
  // block, and the terminal is back in echo and line mode: once while the
  // run pauses for a key after an error, once while the scan is blocked
  // writing warnings to a terminal that nobody reads.
  std::string many;
  for (int i = 0; i < 50000; ++i) many += "SCAN87.ZIP 1 x\r\n";
  struct row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* waitfor;
  } rows[] = {
      {"pause", {}, "Hit a key to continue ..."},
      {"scan", {{"TRELX.DAT", "SCAN87,It's a hack !\r\n"}, {"LIST.TXT", many}}, "FILELIST :"},
  };
  const termios fresh = freshsettings();
  ASSERT_TRUE(fresh.c_lflag & ECHO);
  ASSERT_TRUE(fresh.c_lflag & ICANON);
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    tempdir d;
    for (auto& [name, bytes] : r.files) d.put(name, bytes);
    ptyrun p({}, d.path, false);
    ASSERT_TRUE(p.waitfor(r.waitfor)) << p.screen;
    termios during{};
    ASSERT_EQ(tcgetattr(p.master, &during), 0);
    EXPECT_FALSE(during.c_lflag & (ECHO | ICANON)) << "the run did not change the terminal";
    p.type("\x03");
    EXPECT_EQ(p.wait(), 128 + SIGINT);
    EXPECT_FALSE(has(p.screen, "END")) << p.screen.substr(0, 2000);
    expectfresh(p, fresh);
  }
}

TEST(terminal, everyendingsignalrestoressettings) {
  // Every signal whose default ends the process still ends it, at once and
  // without the END block, with the terminal as it was found: sent while
  // the run pauses for a key after an error.
  const termios fresh = freshsettings();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2,
                  SIGVTALRM, SIGPROF}) {
    SCOPED_TRACE(strsignal(sig));
    tempdir d;  // no patterns file: the run ends with code 6
    ptyrun p({}, d.path, false);
    ASSERT_TRUE(p.waitfor("Hit a key to continue ...")) << p.screen;
    ASSERT_TRUE(p.waitmode(true));
    kill(p.pid, sig);
    EXPECT_EQ(p.wait(), 128 + sig);
    EXPECT_FALSE(has(p.screen, "END")) << p.screen;
    expectfresh(p, fresh);
  }
}

TEST(terminal, brokenpipeandfilelimitrestoresettings) {
  // The report's own writes end the run by a signal: a pipe whose reader
  // has gone (trellox | head), a file larger than the limit of the shell
  // (ulimit -f). The keyboard is the terminal all the while.
  std::string list;
  for (int i = 0; i < 200; ++i) list += "SCAN87.ZIP " + std::to_string(i) + " x\r\n";
  struct row {
    const char* name;
    ptyopts opts;
    int sig;
  } rows[] = {
      {"broken pipe", {ptyout::brokenpipe}, SIGPIPE},
      {"file size limit", {ptyout::file, false, 4096}, SIGXFSZ},
  };
  const termios fresh = freshsettings();
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    tempdir d;
    d.put("TRELX.DAT", "SCAN87,It's a hack !\r\n");
    d.put("LIST.TXT", list);
    ptyrun p({}, d.path, r.opts);
    EXPECT_EQ(p.wait(), 128 + r.sig) << p.screen;
    expectfresh(p, fresh);
  }
}

TEST(terminal, stopandcontinue) {
  // Stopped from the keyboard or for using the terminal from the
  // background, the run leaves the terminal as it found it; continued, it
  // takes raw mode again and its pause takes a single key.
  const termios fresh = freshsettings();
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(sig));
    tempdir d;  // no patterns file: the run ends with code 6
    ptyopts job;
    job.job = true;
    ptyrun p({}, d.path, job);
    ASSERT_TRUE(p.waitfor("Hit a key to continue ...")) << p.screen;
    ASSERT_TRUE(p.waitmode(true));
    kill(p.runpid(), sig);
    ASSERT_TRUE(p.waitstopped());
    expectfresh(p, fresh);
    kill(p.runpid(), SIGCONT);
    EXPECT_TRUE(p.waitmode(true)) << "raw mode did not come back";
    p.type("k");
    EXPECT_EQ(p.wait(), 6);
    EXPECT_TRUE(has(p.screen, "END")) << p.screen;
    expectfresh(p, fresh);
  }
}

TEST(terminal, typeaheaddoesnotendapause) {
  // The usage screen pauses twice. Two keys typed at the first pause: the
  // first ends it, the second was typed ahead of the second pause, which
  // throws it away and waits for a key of its own.
  tempdir d;
  ptyrun p({"-?"}, d.path, false);
  ASSERT_TRUE(p.waitfor("Hit a key to continue ...")) << p.screen;
  p.type("ab");
  ASSERT_TRUE(p.waitfor("Take a look at the documentation !")) << p.screen;
  auto second = p.screen.find("Take a look at the documentation !");
  ASSERT_TRUE(p.waitfor("Hit a key to continue ...", 20, second)) << p.screen;
  EXPECT_TRUE(p.waitsforkey()) << "the key typed ahead ended the pause";
  p.type("c");
  EXPECT_EQ(p.wait(), 20);
}

TEST(terminal, keyattheendofthescan) {
  // A key pressed while the last warning of the last filelist is still
  // being shown is never missed: the run ends with BREAK.
  tempdir d;
  d.put("TRELX.DAT", "SCAN87,It's a hack !\r\n");
  d.put("LIST.TXT", "SCAN87.ZIP 1 x\r\nSCAN87.ARJ " + std::string(1 << 16, 'A') + "\r\n");
  ptyrun p({}, d.path, false);
  ASSERT_TRUE(p.waitfor("SCAN87.ARJ")) << p.screen;
  p.type("k");
  ASSERT_TRUE(p.waittyped());
  ASSERT_TRUE(p.waitfor("BREAK")) << p.screen.substr(p.screen.size() - 500);
  ASSERT_TRUE(p.waitfor("Hit a key to continue ...", 20, p.screen.find("BREAK")));
  p.type("x");
  EXPECT_EQ(p.wait(), 3);
}

// A byte a terminal would act on: a control character other than tab, line
// feed and carriage return, DEL, or a byte from 0x80 to 0x9F.
bool active(unsigned char c) {
  if (c == '\t' || c == '\n' || c == '\r') return false;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

TEST(terminal, filebytesshownvisibly) {
  // Escape sequences of every kind in a filelist's remainder, in a listed
  // name, in the filelist's own name, in a pattern and in a pattern's
  // detail text: a clear screen, a clipboard write, the one-byte CSI, DEL
  // and other C0 bytes.
  const std::string hostile =
      "a\x1b[2Jb\x1b]52;c;aGVsbG8=\x07"
      "c\x9b"
      "31md\x7f"
      "e\x01"
      "f\x80"
      "g\x9f"
      "h\xa0"
      "i\xff"
      "j\tk";
  const std::string detail =
      "It's a hack \x1b[2J\x1b]52;c;aGVsbG8=\x07 \x9b"
      "31m red\x7f\x01\x08\t end";
  tempdir d;
  d.put("TRELX.DAT", "SCAN87," + detail + "\r\n\x1b[5m,blink\r\n");
  d.put("EXT.DAT", "EXE\r\n");
  d.put("EVIL\x1b[2J.TXT",
        "SCAN87.ZIP " + hostile + "\r\nSCAN87\x1b[1m.ARJ 2\r\nX\x1b[1m.EXE 3\r\n");
  const std::vector<std::string> args = {"-EEXT.DAT", "-V"};

  struct row {
    const char* what;
    std::string raw;      // as a redirected report holds it
    std::string visible;  // as the terminal shows it
  } rows[] = {
      {"remainder", hostile, "a^[[2Jb^[]52;c;aGVsbG8=^Gc\\x9B31md^?e^Af\\x80g\\x9Fh\xa0i\xffj\tk"},
      {"pattern line", "SCAN87," + detail,
       "SCAN87,It's a hack ^[[2J^[]52;c;aGVsbG8=^G \\x9B31m red^?^A^H\t end"},
      {"filelist name", "FILELIST : EVIL\x1b[2J.TXT", "FILELIST : EVIL^[[2J.TXT"},
      {"listed name", "   1 SCAN87\x1b[1M.ARJ - SCAN87", "   1 SCAN87^[[1M.ARJ - SCAN87"},
      {"name not scanned", "Not scanned (extension) : X\x1b[1m.EXE",
       "Not scanned (extension) : X^[[1m.EXE"},
      {"pattern listed", "*\x1b[5M*.*", "*^[[5M*.*"},
  };

  ptyrun p(args, d.path, false);
  ASSERT_EQ(p.wait(), 0) << p.screen;
  runresult file = runtrellox(args, d.path);
  ASSERT_EQ(file.status, 0);
  for (auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_TRUE(has(p.screen, r.visible)) << p.screen;
    EXPECT_TRUE(has(file.out, r.raw)) << file.out;
  }
  for (std::size_t i = 0; i < p.screen.size(); ++i) {
    if (active(static_cast<unsigned char>(p.screen[i]))) {
      ADD_FAILURE() << "byte " << std::hex << (static_cast<unsigned char>(p.screen[i]) & 0xFF)
                    << " at " << std::dec << i << " reached the terminal";
      break;
    }
  }
  EXPECT_TRUE(has(p.screen, "END"));
}

}  // namespace

namespace {

TEST(terminal, errormessagesshownvisibly) {
  // The error block quotes the pattern from the file; on a terminal its
  // escape sequence is shown, in a redirected standard error it is kept.
  tempdir d;
  d.put("TRELX.DAT", "\x1b]0;pwned\x07+,x\r\n");
  ptyrun p({}, d.path, true);
  ASSERT_EQ(p.wait(), 7) << p.screen;
  EXPECT_TRUE(has(p.screen, "Illegal filename ^[]0;pwned^G+ (line 1)")) << p.screen;
  EXPECT_FALSE(has(p.screen, "\x1b]0;pwned")) << p.screen;
  runresult file = runtrellox({}, d.path);
  EXPECT_EQ(file.status, 7);
  EXPECT_EQ(file.err, dos("\n\nERROR :\nIllegal filename \x1b]0;pwned\x07+ (line 1)\n"));
}

}  // namespace

namespace {

// The code points of UTF-8 text; false when it is not valid UTF-8.
bool codepoints(const std::string& text, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : -1;
    if (more < 0 || (more > 0 && c < 0xC2) || i + more >= text.size() + (more == 0)) return false;
    char32_t u = more == 0 ? c : more == 1 ? c & 0x1F : c & 0x0F;
    for (int k = 1; k <= more; k++) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      u = (u << 6) | (d & 0x3F);
    }
    out.push_back(u);
    i += more + 1;
  }
  return true;
}

TEST(terminal, cp437characterswhenthelocaleisutf8) {
  // A filelist in CP437: box drawing and accented letters in the rest of the
  // line, in the listed name and in the pattern's detail, an error message
  // quoting a pattern in CP437, and control bytes among them. On a terminal
  // whose locale is UTF-8 they show as their characters, the controls
  // still visible; in the C locale as before; redirected, never changed.
  const std::string list =
      "SCAN87\x84.ZIP \xc9\xcd\xbb Caf\x82 \x9b"
      "31m\x1b[2J\x7f\xff|\r\n";
  const std::string pats = "SCAN87,Trojan \xb0\xb1\xb2 d\x82j\x85 vu\r\n";
  struct row {
    const char* what;
    std::vector<std::string> env;
    bool utf8;
  } rows[] = {
      {"LANG UTF-8", {"TERM=xterm", "LANG=C.UTF-8"}, true},
      {"LC_CTYPE UTF-8 over LANG", {"TERM=xterm", "LANG=C", "LC_CTYPE=C.UTF-8"}, true},
      {"LC_ALL C over LANG", {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C"}, false},
      {"no locale", {"TERM=xterm"}, false},
  };
  tempdir d;
  d.put("TRELX.DAT", pats);
  d.put("LIST.TXT", list);
  tempdir bad;
  bad.put("TRELX.DAT", "\xc9\xcd\x9b+,x\r\n");
  runresult file = runtrellox({}, d.path);
  ASSERT_EQ(file.status, 0);
  for (auto& r : rows) {
    SCOPED_TRACE(r.what);
    ptyrun p({}, d.path, false, r.env);
    ASSERT_EQ(p.wait(), 0) << p.screen;
    ptyrun e({}, bad.path, true, r.env);  // the report to a file: no pause
    ASSERT_EQ(e.wait(), 7) << e.screen;
    if (r.utf8) {
      EXPECT_TRUE(has(p.screen, "   1 SCAN87ä.ZIP  - SCAN87")) << p.screen;
      EXPECT_TRUE(has(p.screen, "╔═╗ Café ¢31m^[[2J^?\u00a0|\r\r\n")) << p.screen;
      EXPECT_TRUE(has(p.screen, "SCAN87,Trojan ░▒▓ déjà vu\r\r\n")) << p.screen;
      EXPECT_TRUE(has(e.screen, "Illegal filename ╔═¢+ (line 1)")) << e.screen;
      // Past the console's own clear-screen, nothing a terminal acts on.
      const std::string clear = "\x1b[H\x1b[2J";
      ASSERT_TRUE(e.screen.starts_with(clear)) << e.screen;
      for (const std::string& screen : {p.screen, e.screen.substr(clear.size())}) {
        std::vector<char32_t> u;
        ASSERT_TRUE(codepoints(screen, u)) << "not UTF-8: " << screen;
        for (char32_t c : u) {
          bool control =
              (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
          EXPECT_FALSE(control) << "U+" << std::hex << static_cast<unsigned>(c);
        }
      }
    } else {
      EXPECT_TRUE(has(p.screen, "   1 SCAN87\\x84.ZIP  - SCAN87")) << p.screen;
      EXPECT_TRUE(has(p.screen, "\xc9\xcd\xbb Caf\\x82 \\x9B31m^[[2J^?\xff|\r\r\n")) << p.screen;
      EXPECT_TRUE(has(p.screen, "SCAN87,Trojan \xb0\xb1\xb2 d\\x82j\\x85 vu\r\r\n")) << p.screen;
      EXPECT_TRUE(has(e.screen, "Illegal filename \xc9\xcd\\x9B+ (line 1)")) << e.screen;
    }
    // Redirected, the report is the same bytes whatever the locale.
    ptyrun f({}, d.path, true, r.env);
    ASSERT_EQ(f.wait(), 0) << f.screen;
    EXPECT_EQ(d.get(".report"), file.out);
  }
}

TEST(terminal, noscreensequencesonadumbterminal) {
  // With the report redirected the console is cleared before the banner,
  // unless the terminal cannot move its cursor; either way the run's last
  // console line, the count, is ended for the shell's prompt.
  struct row {
    const char* what;
    std::vector<std::string> env;
    bool clears;
  } rows[] = {
      {"xterm", {"TERM=xterm", "LC_ALL=C"}, true},
      {"dumb", {"TERM=dumb", "LC_ALL=C"}, false},
      {"empty", {"TERM=", "LC_ALL=C"}, false},
      {"unset", {"LC_ALL=C"}, false},
  };
  tempdir d;
  d.put("TRELX.DAT", "SCAN87,It's a hack !\r\n");
  d.put("LIST.TXT", "SCAN87.ZIP 1 x\r\nSCAN87.ARJ 2 y\r\n");
  for (auto& r : rows) {
    SCOPED_TRACE(r.what);
    ptyrun p({}, d.path, true, r.env);
    ASSERT_EQ(p.wait(), 0) << p.screen;
    EXPECT_EQ(p.screen.starts_with("\x1b[H\x1b[2JTrellox 0.7"), r.clears) << p.screen;
    if (!r.clears) {
      EXPECT_TRUE(p.screen.starts_with("Trellox 0.7")) << p.screen;
      EXPECT_FALSE(has(p.screen, "\x1b")) << p.screen;
    }
    EXPECT_TRUE(p.screen.ends_with("\r2\r\r\n")) << p.screen;
  }
}

}  // namespace
