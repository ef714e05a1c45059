// Running the built trellox binary from tests: in a temporary folder of
// files, with standard output to a file, a device or a pseudo-terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// A temporary folder, removed with everything in it at the end of its scope.
struct tempdir {
  std::string path;
  tempdir();
  ~tempdir();
  /// Writes a file (creating folders on the way) with exactly these bytes.
  void put(const std::string& name, const std::string& bytes) const;
  std::string get(const std::string& name) const;
};

/// What a run gave.
struct runresult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // standard output (empty when it was not a file)
  std::string err;
};

/// Where standard output goes.
enum class outto { file, devnull, devfull, closed };

/// Runs bin with args in cwd, standard input from the bytes of in, with no
/// controlling terminal. Gives up (and kills it) after 60 seconds.
runresult runbin(const std::string& bin, const std::vector<std::string>& args,
                 const std::string& cwd, const std::string& in = "", outto where = outto::file);

/// Runs trellox itself; see runbin.
runresult runtrellox(const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& in = "", outto where = outto::file);

/// Runs bin as runbin does, standard input from the null device and standard
/// output to a file, and sets peakkb to the child's peak resident memory in
/// KiB. Gives up (and kills it) after seconds.
runresult runpeak(const std::string& bin, const std::vector<std::string>& args,
                  const std::string& cwd, long& peakkb, int seconds = 600);

/// The environment of a run on a pseudo-terminal unless a test gives its
/// own: a terminal with cursor control, the C locale.
extern const std::vector<std::string> ptyenv;

/// A run on a pseudo-terminal, which is the process's controlling terminal
/// and its standard input; standard output goes to the terminal too, or to
/// a file when tofile is set. env is the run's whole environment.
struct ptyrun {
  int master = -1;
  int pid = -1;
  std::string screen;  // everything the terminal received so far
  std::string outfile;
  ptyrun(const std::vector<std::string>& args, const std::string& cwd, bool tofile,
         const std::vector<std::string>& env = ptyenv);
  ~ptyrun();
  /// Reads terminal output until text has appeared at or after offset from
  /// of the screen (true) or the time is up.
  bool waitfor(const std::string& text, int seconds = 20, std::size_t from = 0);
  /// Types bytes on the terminal's keyboard.
  void type(const std::string& keys);
  /// Waits for the process to end; returns its status as runresult does.
  int wait(int seconds = 20);
};

/// The bytes of the banner as a redirected report holds them, followed by
/// the empty line the run writes after it.
std::string bannerout();

/// The END block as a redirected report holds it.
std::string endout();

/// Text with every "\n" written as CR LF, as standard output and standard
/// error give it.
std::string dos(const std::string& text);
