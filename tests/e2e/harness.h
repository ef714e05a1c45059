// Running the built trellox binary from tests: in a temporary folder of
// files, with standard output to a file, a device or a pseudo-terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// The bytes of the file at path; empty when it cannot be read.
std::string readall(const std::string& path);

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

/// Where standard output goes: slowpipe is a non-blocking pipe that is read
/// only once it is full or the run has ended.
enum class outto { file, devnull, devfull, closed, slowpipe };

/// Where standard input comes from, when not from the bytes of in: closed,
/// the zero device, or a pipe whose writer never stops.
enum class infrom { bytes, closed, zero, endless };

/// Runs bin with args in cwd, standard input from the bytes of in, with no
/// controlling terminal. Gives up (and kills it) after 60 seconds.
runresult runbin(const std::string& bin, const std::vector<std::string>& args,
                 const std::string& cwd, const std::string& in = "", outto where = outto::file,
                 infrom from = infrom::bytes);

/// Runs trellox itself; see runbin.
runresult runtrellox(const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& in = "", outto where = outto::file,
                     infrom from = infrom::bytes);

/// Runs bin as runbin does, standard input from the null device and standard
/// output to a file, and sets peakkb to the child's peak resident memory in
/// KiB. Gives up (and kills it) after seconds.
runresult runpeak(const std::string& bin, const std::vector<std::string>& args,
                  const std::string& cwd, long& peakkb, int seconds = 600);

/// The environment of a run on a pseudo-terminal unless a test gives its
/// own: a terminal with cursor control, the C locale.
extern const std::vector<std::string> ptyenv;

/// Where the standard output of a run on a pseudo-terminal goes: the
/// terminal, a file, nowhere (closed), or a pipe nobody reads any more.
enum class ptyout { terminal, file, closed, brokenpipe };

/// How a run on a pseudo-terminal is started.
struct ptyopts {
  ptyout out = ptyout::terminal;
  bool closeerr = false;  // standard error closed
  long filelimit = 0;     // when not 0, the largest file the run may write, in bytes
  // The run in a process group of its own, the terminal's foreground group,
  // below a parent that waits for it, as a shell starts a job: only such a
  // run can be stopped from the keyboard.
  bool job = false;
  std::vector<std::string> env = ptyenv;  // the run's whole environment
};

/// A run on a pseudo-terminal, which is the process's controlling terminal
/// and its standard input; standard output goes to the terminal too, to a
/// file when tofile is set, or where opts say.
struct ptyrun {
  int master = -1;
  int pid = -1;
  std::string screen;  // everything the terminal received so far
  std::string outfile;
  ptyrun(const std::vector<std::string>& args, const std::string& cwd, bool tofile,
         const std::vector<std::string>& env = ptyenv);
  ptyrun(const std::vector<std::string>& args, const std::string& cwd, const ptyopts& opts);
  ~ptyrun();
  /// The process that runs trellox: pid, or the job below it.
  int runpid() const;
  /// Waits until the run is blocked in a read of its standard input (true);
  /// false when it has ended or the time is up.
  bool waitsforkey(int seconds = 20);
  /// Waits until the run is blocked in a write to its standard output.
  bool waitsinwrite(int seconds = 20);
  /// Waits until the run is stopped (true) or the time is up.
  bool waitstopped(int seconds = 20);
  /// Waits until the terminal's local modes hold (raw false) or lack (raw
  /// true) both echo and line mode; false when the time is up.
  bool waitmode(bool raw, int seconds = 20);
  /// Waits until the bytes typed so far have reached the run's side of the
  /// terminal, ready to be read.
  bool waittyped(int seconds = 20);
  /// Reads terminal output until text has appeared at or after offset from
  /// of the screen (true) or the time is up.
  bool waitfor(const std::string& text, int seconds = 20, std::size_t from = 0);
  /// Types bytes on the terminal's keyboard.
  void type(const std::string& keys);
  /// Waits for the process to end; returns its status as runresult does.
  int wait(int seconds = 20);

 private:
  bool job = false;
  void drain();  // reads what the terminal has received, without waiting
  template <typename test>
  bool until(test&& done, int seconds, bool reading);
};

/// The bytes of the banner as a redirected report holds them, followed by
/// the empty line the run writes after it.
std::string bannerout();

/// The END block as a redirected report holds it.
std::string endout();

/// Text with every "\n" written as CR LF, as standard output and standard
/// error give it.
std::string dos(const std::string& text);

/// How many CPUs the tests may run on (their affinity mask).
int cpusnow();

/// The first n CPUs the tests may run on as a list for taskset -c
/// ("0,1,2"); all of them when n is larger.
std::string cpulist(int n);

/// The taskset program: a run under it with "-c" and cpulist(n) before
/// the program and its arguments runs on those CPUs only.
extern const std::string taskset;
