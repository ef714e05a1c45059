// DOS text files on Linux: carriage returns never reach the caller, a Ctrl-Z
// byte ends the file until the next seek (in a filelist only one that
// nothing but padding follows), positions are byte offsets in the
// file (carriage returns counted). Reads are large and buffered: a line costs
// no system call of its own, and can be handed out in place without a copy.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

struct textfile;

/// A buffer for a whole physical line; it grows when a longer line comes
/// and is reused for every line, so reading allocates nothing per line.
struct linebuf {
  char* data = nullptr;  // zero-terminated after a successful fetchline
  std::size_t len = 0;   // bytes in data, line feed included when the line has one
  std::size_t cap = 0;
  ~linebuf();
};

/// Opens path (a DOS path, resolved as paths.h says) for reading as DOS text.
/// Returns nullptr when it cannot be opened or is not a regular file (or a
/// link to one), without waiting on a FIFO or a device.
textfile* opentext(const char* path);

/// Opens name, an entry of the open directory dir (dirfind::dir), as
/// opentext opens a path: by its exact name, so that a "\\" or "X:" in it
/// is an ordinary byte of the name, never a path.
textfile* opentextat(int dir, const char* name);

/// Reads a piece of a line: the bytes up to and including the next line
/// feed, at most n - 1 of them, then stores a zero byte. NUL bytes are
/// stored like any other; stored, when given, is set to the number of
/// bytes stored. Returns buf, or nullptr at end of file before any byte or
/// once a read has failed.
char* fetchpiece(textfile* tf, char* buf, int n, std::size_t* stored = nullptr);

/// Reads one whole physical line, however long, line feed included when it
/// has one, into lb (zero-terminated; NUL bytes inside are kept and counted
/// in lb.len). Returns false at end of file before any byte or on a failed read.
bool fetchline(textfile* tf, linebuf& lb);

/// What fetchhead handed out: nothing (end of file before any byte, or a
/// failed read), a whole line, or the first piece of a line that may go on.
enum head { headnone = 0, headline, headpiece };

/// Hands out a physical line in place in the stream's buffer, as fetchline
/// would give it, but at most its first piece of 1 MiB: line[len] is a
/// zero byte, and the caller may change line[0, len] until the next call
/// on the stream. fetchpart gives the rest of a line that goes on, up to
/// its end or skippart, before the next fetchhead. The stream's buffer
/// grows to about a piece at most. Costs no copy.
head fetchhead(textfile* tf, char*& line, std::size_t& len);

/// What fetchblock handed out: nothing (end of file before any byte, or a
/// failed read), whole lines, or nothing because the next line is longer
/// than a piece (fetchhead hands it out).
enum block { blocknone = 0, blocklines, blocklong };

/// The bytes that may be read past a block of lines (and are never written).
constexpr std::size_t blockslack = 64;

/// Hands out in place, as the file holds them (carriage returns and all),
/// the whole lines held in the stream's buffer from the next byte on: data
/// [0, len) ends just after a line feed, or at a Ctrl-Z that ends the file,
/// or at its end. The caller may change data[0, len) until the next call on
/// the stream; the blockslack bytes after it can be read. Costs no copy
/// and no search of each line.
block fetchblock(textfile* tf, char*& data, std::size_t& len);

/// The next piece of a line fetchhead gave the first piece of, in place as
/// fetchhead gives it; more is set when the line may go on past it.
/// Returns false once the line has ended (the piece before ended it), at
/// end of file, at a Ctrl-Z, or on a failed read.
bool fetchpart(textfile* tf, char*& data, std::size_t& len, bool& more);

/// Reads past what is left of a line handed out in pieces; nothing when the
/// last piece ended it.
void skippart(textfile* tf);

/// Reads past the rest of the current physical line, its line feed included.
void skipline(textfile* tf);

/// Reads past the rest of the current physical line, its line feed
/// included, as skipline does, but reads no byte at or past byte end of
/// the file. Returns true when the line feed stood before end; false when
/// end came first (the stream then stands at end) or the text ended.
bool skiplineto(textfile* tf, std::int64_t end);

/// True when reading stopped at a Ctrl-Z byte, not at the end of the file:
/// the next byte is that Ctrl-Z (tellpos gives its place).
bool stoppedatctrlz(textfile* tf);

/// True once a read of the stream has failed.
bool readfailed(textfile* tf);

/// Position of the next byte to be read, as a byte offset in the file; -1 on failure.
std::int64_t tellpos(textfile* tf);

/// A stream of its own over the file that whole reads, its first byte the
/// one at pos (a byte offset in the file). It reads with positional reads
/// on whole's descriptor, so that several streams, one a thread, can read
/// one file at once; whole itself must not be read meanwhile, and stays
/// open while it is used. Its reads stop at byte until, the end of the
/// part it is for, and go on past it in small ones: what it gives is the
/// same. Closing it leaves the descriptor open. Returns nullptr when no
/// buffer can be had.
textfile* opentextpart(const textfile* whole, std::int64_t pos, std::int64_t until = INT64_MAX);

/// Makes part, a stream opentextpart gave, read the file whole reads from
/// byte pos on, as a new part stream would; its buffer is kept, so that
/// one stream can read part after part without a new one each time.
void movepart(textfile* part, const textfile* whole, std::int64_t pos,
              std::int64_t until = INT64_MAX);

/// A stretch of the text a stream reads, told from a line start: len bytes
/// of text from the skip-th byte of text after byte pos of the file.
/// Carriage returns are no text, as the stream drops them.
struct textspan {
  std::int64_t pos;
  std::uint64_t skip;
  std::uint64_t len;
};

/// Reads span of the file tf reads again, from the file, in pieces of at
/// most 64 KiB (the stream's buffer size when the tests make it smaller),
/// each handed to put. Positional reads leave tf as it is, so that another
/// thread may read tf meanwhile. Returns false when a read fails or the
/// file ends before the span does.
bool readspan(const textfile* tf, const textspan& span,
              const std::function<void(const char*, std::size_t)>& put);

/// A stream with a descriptor of its own on the file tf reads, so that
/// readspan can read it once tf is closed, on any thread. It reads nothing
/// itself; closetext closes it. nullptr when no descriptor can be had.
textfile* keeptext(const textfile* tf);

/// From now on tf reads nothing and readfailed says so, as after a failed
/// read: for a reader that found the file no longer holds what it read.
void failtext(textfile* tf);

/// The next read starts at pos, a value told on this stream. Clears end of
/// file, a Ctrl-Z stop included. Seeking inside what is buffered costs no
/// system call, except back into lines fetchhead handed out (they may have
/// been changed in place), which are read from the file again. Returns 0, or -1.
int seekpos(textfile* tf, std::int64_t pos);

/// Closes the stream. Returns 0, or -1 when closing failed.
int closetext(textfile* tf);

/// The rule of filelists from now on: a Ctrl-Z ends the stream only when
/// nothing but padding (Ctrl-Z, NUL, CR, LF, blank, tab) follows it to the
/// end of the file; any other is an ordinary byte of its line.
void padstops(textfile* tf);

/// From now on, once *stop is set (by any thread), tf reads nothing more:
/// what it has not read yet reads as the end of the file, within one read
/// of the moment it is set. For a thread that must have another one's read
/// of a long line end soon. nullptr: never.
void textstop(textfile* tf, const std::atomic<bool>* stop);

/// For the tests of the reader's edges: streams opened after this call
/// read into a buffer of buffer bytes at first and hand out long lines in
/// pieces of piece bytes. 0 gives either its usual size (256 KiB, 1 MiB).
void textsizes(std::size_t buffer, std::size_t piece);
