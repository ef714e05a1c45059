// Standard output and standard error as DOS text streams: every "\n" goes
// out as CR LF, a "\r" is written unchanged. Standard error is unbuffered.
// Standard output is written out after every call when it is a character
// device, and otherwise goes through a large buffer.
#pragma once

#include <cstddef>

/// Makes sure descriptors 0, 1 and 2 are open before any file is opened,
/// so that no file ever becomes one of them: a closed standard input or
/// standard error is opened on the null device, a closed standard output
/// is taken by a descriptor that cannot be written (not a device), so the
/// report's writes fail as on a full disk.
void openstd();

/// Sets up standard output: device says whether it is a character device,
/// utf8 whether it is a terminal whose character set is UTF-8. On a device,
/// bytes from files given to outfrom are shown visibly.
void outinit(bool device, bool utf8 = false);

/// Whether "\n" goes out as CR LF on standard output and standard error
/// (on at start), in everything but outfromdos, whose text has its CR LF
/// already. Off, line feeds go out as they are, for a program that writes
/// Unix text.
void outcrlf(bool on);

/// Writes n bytes of the program's own text to standard output.
void outwrite(const char* text, std::size_t n);

/// printf-style text to standard output.
void outprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Writes n bytes read from a file to standard output. On a character
/// device the bytes a terminal would act on are shown visibly: caret notation
/// for 0x00-0x1F but tab and line feed, and for 0x7F ("^?"); "\xNN" for
/// 0x80-0x9F, or on a UTF-8 terminal the UTF-8 form of the CP437 character
/// that each byte from 0x80 to 0xFF stands for. Otherwise every byte goes
/// out unchanged.
void outfrom(const char* text, std::size_t n);

/// Writes n bytes from a file as outfrom writes them once their line feeds
/// have been made CR LF: text holds every line feed already after the
/// carriage return that outfrom would add, and that pair is one line end.
/// Otherwise the bytes go out unchanged, with no search; on a character
/// device they are shown as outfrom shows them, each line end as CR LF.
void outfromdos(const char* text, std::size_t n);

/// Where text of at most n bytes can be put straight into the buffer of
/// standard output, to go out as outfromdos would write it once outtake is
/// given its end; what the buffer holds is written out first when it has
/// less room. nullptr when standard output is a character device, a write
/// has failed or n is more than the buffer holds: outfromdos then.
char* outroom(std::size_t n);

/// Takes the text put at outroom's place, up to end, into the buffer.
void outtake(const char* end);

/// Copies n bytes of text to p with every line feed as CR LF, the form in
/// which DOS text goes out; p has room for 2 * n bytes. Returns the end.
/// Writes nothing to standard output.
char* putcrlf(char* p, const char* text, std::size_t n);

/// Writes what is buffered for standard output.
void outflush();

/// True once a write to standard output has failed.
bool outfailed();

/// printf-style text to standard error, unbuffered. On a character device
/// the bytes a terminal would act on are shown as outfrom shows them, and on
/// a UTF-8 terminal the bytes from 0x80 on as CP437 characters.
void errprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Writes n bytes to standard error as errprintf writes the text it makes:
/// for a message too long to be made in one piece.
void errfrom(const char* text, std::size_t n);

/// For the tests of the buffer's edges: from now on standard output is
/// buffered in size bytes (1 up to its usual 64 KiB), what is buffered
/// written out first; 0 gives it its usual size again.
void outsizes(std::size_t size);

/// The bytes buffered for standard output now; never more than its size.
std::size_t outheld();
