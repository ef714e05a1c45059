// Feeds arbitrary bytes to the filelist scanner as a filelist. A small
// pattern table (wildcards, a class, Soundex forms, a comment before the
// first pattern and a detail line far longer than a piece) and an
// extension table are loaded once; every input is then scanned at level 3
// in verbose mode twice: once as for a redirected report and once as for a
// terminal (file bytes shown visibly). With a sound
// patterns file and no key ever pending, every scan must come to its end,
// and the report made for a terminal must hold no byte that a terminal
// would act on. Then the scan by blocks (the line feeds found each way
// the build has), the plain loop, a line at a time, and the scan with a
// reader of pieces of a few bytes, where first words run past the piece
// and their names are read back, must hand a sink the same events, hits
// and remainders whole, at level 3 and at level 1 (where the scan by
// blocks passes over names without a byte that begins a lead of the
// table's keys, and the plain loop decides every name); and so must the
// scan over three worker threads,
// the filelist cut into parts of 1 to 61 bytes (the input's size decides
// how small). The report those workers make themselves, line numbers
// included, must be the one-thread report byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzenv.h"
#include "lists/exts.h"
#include "lists/patterns.h"
#include "platform/bytescan.h"
#include "platform/fault.h"
#include "platform/output.h"
#include "platform/textfile.h"
#include "scan/reporthit.h"
#include "scan/scanlist.h"
#include "scan/spread.h"

namespace {

const scratchfile* input = nullptr;
const scratchfile* shownfile = nullptr;

std::string patternsfile() {
  return "; patterns for the filelist fuzzer\r\n"
         "DISKFIX,Trojan horse: erases the FAT \x1b[2J\r\n"
         "SCAN87, It's a hack !\r\n"
         "FIXER,Dropper\r\n"
         "[A-C]?BOMB,class with a \x9b"
         "31m byte\r\n"
         "V*RUS,star inside\r\n"
         "*KILL,star first\r\n"
         "UTILS\\PKZIP,directory part dropped\r\n"
         "LONG," +
         std::string(400, 'x') + "\r\n";
}

// Loads the tables once; any refusal means the fuzzer itself is broken.
void loadtables() {
  static const scratchfile pats("filelist-patterns");
  static const scratchfile exts("filelist-exts");
  pats.put(patternsfile());
  exts.put(std::string("; left out\r\nEXE\r\nCOM\r\nC\r\nHTM\r\n"));
  fault f;
  if (!loadexts(exts.path.c_str(), true, f)) std::abort();
  if (!loadpatterns(pats.path.c_str(), 3, true, f)) std::abort();
  readyscan();
}

// A byte a terminal acts on, other than the tab and the line ends that the
// report itself is made of.
bool active(unsigned char c) {
  if (c == '\t' || c == '\n' || c == '\r') return false;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void scan(bool device) {
  outinit(device);
  scanconf conf{3, true};
  reportsink report;
  fault f;
  // The file is there, the patterns file reads back and no key comes: a
  // fault here, even one from the table, is a fault of the scanner.
  if (!scanlist(input->path.c_str(), conf, report, f)) __builtin_trap();
  outflush();
}

// Every event a scan hands over, one text each.
class recorder final : public scansink {
 public:
  void heading(std::string_view path) override { said.push_back("h" + std::string(path)); }
  bool excluded(std::string_view name, const longname* longn, fault&) override {
    std::string whole(name);
    if (longn) readname(*longn, false, [&](const char* d, std::size_t n) { whole.append(d, n); });
    said.push_back("x" + whole);
    return true;
  }
  bool take(const linehit& h, fault&) override {
    heldhit held = hold(h);
    said.push_back(std::to_string(held.index) + " " + std::to_string(held.test) + " " +
                   std::to_string(held.lineno) + " " + held.name + "|" + held.rest);
    return true;
  }
  void unclosed(std::string_view path) override { said.push_back("u" + std::string(path)); }
  std::vector<std::string> said;
};

// The scan by blocks against the line at a time, the line feeds found by
// the plain loop, by SSE2 or by AVX2 (the input's size decides which); and
// against itself with a reader of pieces of a few bytes, where first words
// run past the piece and their names are decided and shown as they are
// read back.
void scanbothways(std::size_t size) {
  for (int level : {3, 1}) {
    scanconf conf{level, true};
    recorder bulk, plain, pieces;
    fault fb, fp, fs;
    const vectors ways[] = {vectors::plain, vectors::sse2, vectors::avx2};
    usevectors(ways[size % 3]);
    bool okb = scanlist(input->path.c_str(), conf, bulk, fb);
    usevectors(vectors::widest);
    bool okp = scanlistplain(input->path.c_str(), conf, plain, fp);
    if (okb != okp || fb.code != fp.code || bulk.said != plain.said) __builtin_trap();
    textsizes(16, 5);
    bool oks = scanlist(input->path.c_str(), conf, pieces, fs);
    textsizes(0, 0);
    if (okb != oks || fb.code != fs.code || bulk.said != pieces.said) __builtin_trap();
  }
}

// The scan over threads against the scan by one thread; for inputs of an
// odd size, with the workers' readers in pieces of a few bytes, so that
// names read back are carried from them too.
void scanspread(std::size_t size) {
  scanconf conf{3, true};
  recorder alone, spread;
  fault fa, fs;
  bool oka = scanlist(input->path.c_str(), conf, alone, fa);
  bool oks;
  if (size % 2) textsizes(16, 5);
  {
    std::vector<listfile> files = {{input->path, "", static_cast<std::int64_t>(size)}};
    spreadscan s(files, -1, conf, 3, static_cast<std::int64_t>(size % 61 + 1));
    oks = s.next(spread, fs);
  }
  textsizes(0, 0);
  if (oka != oks || fa.code != fs.code || alone.said != spread.said) __builtin_trap();
}

// The report a scan prints, redirected to a file: by one thread, or made
// by three workers over parts of 1 to 61 bytes.
std::string printed(std::size_t size, bool spread) {
  scanconf conf{3, true};
  reportsink report;
  fault f;
  shownfile->redirect(1);
  if (spread) {
    std::vector<listfile> files = {{input->path, "", static_cast<std::int64_t>(size)}};
    spreadscan s(files, -1, conf, 3, static_cast<std::int64_t>(size % 61 + 1), true);
    if (!s.next(report, f)) __builtin_trap();
  } else if (!scanlist(input->path.c_str(), conf, report, f)) {
    __builtin_trap();
  }
  outflush();
  nullout();
  return shownfile->get();
}

void printspread(std::size_t size) {
  if (printed(size, false) != printed(size, true)) __builtin_trap();
}

// The scan as for a terminal, its report kept and searched.
void scanforterminal() {
  shownfile->redirect(1);
  scan(true);
  nullout();
  for (char c : shownfile->get()) {
    if (active(static_cast<unsigned char>(c))) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzstreams();
  static const scratchfile file("filelist");
  static const scratchfile shown("filelist-report");
  input = &file;
  shownfile = &shown;
  loadtables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input->put(data, size);
  scan(false);
  scanforterminal();
  outinit(false);
  scanbothways(size);
  scanspread(size);
  printspread(size);
  return 0;
}
