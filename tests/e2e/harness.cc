// The runner of the end-to-end tests: forks the built binary with its
// standard streams where a test wants them.
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// An exit code comes back unchanged and a signal is moved above it, so exit 6 gives 6 and death by
// signal 11 gives 139.
int statusof(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Waits for the child at most seconds, then kills it (status -1). peakkb,
// when given, receives the child's peak resident memory in KiB.
int waitchild(int pid, int seconds, long* peakkb = nullptr) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int raw = 0;
  bool killed = false;
  struct rusage use {};
  // With WNOHANG wait4 gives 0 while the child still runs; unlike waitpid it also fills in the
  // resource usage of this one child.
  while (wait4(pid, &raw, WNOHANG, &use) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // Waiting again after the kill reaps the child and fills use, so the peak is known for a
      // killed run too.
      wait4(pid, &raw, 0, &use);
      killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (peakkb) *peakkb = use.ru_maxrss;
  return killed ? -1 : statusof(raw);
}

// The pointers lead into bin and args themselves, so both must stay alive and unchanged until
// exec. The closing null ends the list, as exec requires.
std::vector<char*> argvof(const std::string& bin, const std::vector<std::string>& args) {
  std::vector<char*> v;
  v.push_back(const_cast<char*>(bin.c_str()));
  for (auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

}  // namespace

std::string readall(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

tempdir::tempdir() {
  // An array rather than a pointer to the literal, because mkdtemp writes the chosen name over the
  // X's.
  char name[] = "/tmp/trellox-e2e-XXXXXX";
  path = mkdtemp(name);
}

tempdir::~tempdir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path, ec);
}

void tempdir::put(const std::string& name, const std::string& bytes) const {
  fs::path p = fs::path(path) / name;
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

std::string tempdir::get(const std::string& name) const { return readall(path + "/" + name); }

namespace {

// Sets standard input up in the child as from says; for endless, writer
// receives the process that writes into the pipe.
void setinput(infrom from, const std::string& in, const std::string& inpath, int& writer) {
  if (from == infrom::closed) {
    close(0);
    return;
  }
  if (from == infrom::endless) {
    int fds[2];
    if (pipe(fds) != 0) _exit(126);
    writer = fork();
    if (writer == 0) {
      // A writer that kept its own read end would count as a reader, and its writes could never
      // fail for want of one.
      close(fds[0]);
      std::string lots;
      for (int i = 0; i < 2048; ++i) lots += "y\n";
      while (write(fds[1], lots.data(), lots.size()) > 0) {
      }
      _exit(0);
    }
    dup2(fds[0], 0);
    close(fds[0]);
    close(fds[1]);
    return;
  }
  // An empty in selects the null device, so the run meets the end of input at once; otherwise the
  // file runchild wrote is used.
  const char* name = from == infrom::zero ? "/dev/zero" : in.empty() ? "/dev/null" : inpath.c_str();
  int fd = open(name, O_RDONLY);
  dup2(fd, 0);
  // If open returned 0 the file is already in place, and closing it would undo that.
  if (fd > 0) close(fd);
}

// Waits until the pipe at fd is full or the child has ended, then reads it
// to its end.
std::string readslowly(int fd, int pid) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int size = fcntl(fd, F_GETPIPE_SZ);
  for (;;) {
    int queued = 0;
    ioctl(fd, FIONREAD, &queued);
    siginfo_t info{};
    if (queued >= size || std::chrono::steady_clock::now() > end) break;
    // WNOWAIT leaves the ended child to be reaped, so that waitchild can still collect its status
    // and memory use. While it runs, waitid also returns 0, and only the zeroed si_pid tells the
    // two apart.
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // These reads block until the last write end is closed, which is why runchild closes its own
  // copy before calling.
  std::string out;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

// The child sets up its streams and executes bin, while the parent collects the results from files
// in a temporary folder or from the slow pipe. The chdir comes before exec, so a relative bin is
// looked up from cwd.
runresult runchild(const std::string& bin, const std::vector<std::string>& args,
                   const std::string& cwd, const std::string& in, outto where, long* peakkb,
                   int seconds, infrom from = infrom::bytes) {
  tempdir io;
  io.put("stdin", in);
  std::string outpath = io.path + "/stdout", errpath = io.path + "/stderr";
  auto argv = argvof(bin, args);
  int slow[2] = {-1, -1};
  if (where == outto::slowpipe) {
    if (pipe(slow) != 0) return {};
    // The flag belongs to the open pipe end, not to the descriptor number, so it survives dup2 and
    // fork and holds for the run's standard output. The read end stays blocking.
    fcntl(slow[1], F_SETFL, O_NONBLOCK);
  }
  int pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, so the run cannot reach the one the tests were
    // started from.
    setsid();
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const char* outname = where == outto::devnull   ? "/dev/null"
                          : where == outto::devfull ? "/dev/full"
                                                    : outpath.c_str();
    int fd = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    if (where == outto::closed) {
      close(1);
    } else if (where == outto::slowpipe) {
      dup2(slow[1], 1);
      close(slow[0]);
      close(slow[1]);
    } else {
      fd = open(outname, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      if (fd > 2) close(fd);
    }
    int writer = -1;
    // Input comes last: with descriptor 0 closed earlier, the opens above would take that number,
    // and the run would not start with it closed.
    setinput(from, in, io.path + "/stdin", writer);
    if (writer < 0) execv(bin.c_str(), argv.data());
    // With a writer beside it, the run is a child of its own, so that the
    // writer can be ended with it.
    int run = fork();
    if (run == 0) {
      execv(bin.c_str(), argv.data());
      _exit(127);
    }
    int raw = 0;
    waitpid(run, &raw, 0);
    // This process still holds the pipe's read end as its standard input, so the writer would
    // otherwise block on a full pipe for good after the run has ended.
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    // Passes the result on in the form statusof uses: a run ended by signal 11 becomes exit 139,
    // the same value as without the process in between.
    if (WIFSIGNALED(raw)) _exit(128 + WTERMSIG(raw));
    _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 127);
  }
  runresult r;
  if (where == outto::slowpipe) {
    close(slow[1]);
    // The pipe is emptied before waiting, since a run whose report exceeds the pipe's capacity
    // cannot finish until someone reads.
    r.out = readslowly(slow[0], pid);
    close(slow[0]);
  }
  r.status = waitchild(pid, seconds, peakkb);
  if (where != outto::slowpipe) r.out = readall(outpath);
  r.err = readall(errpath);
  return r;
}

}  // namespace

runresult runbin(const std::string& bin, const std::vector<std::string>& args,
                 const std::string& cwd, const std::string& in, outto where, infrom from) {
  return runchild(bin, args, cwd, in, where, nullptr, 60, from);
}

runresult runtrellox(const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& in, outto where, infrom from) {
  return runbin(TRELLOX_BINARY, args, cwd, in, where, from);
}

runresult runpeak(const std::string& bin, const std::vector<std::string>& args,
                  const std::string& cwd, long& peakkb, int seconds) {
  return runchild(bin, args, cwd, "", outto::file, &peakkb, seconds);
}

const std::vector<std::string> ptyenv = {"TERM=xterm", "LC_ALL=C"};

// The options are given by position, so the order of the fields in ptyopts matters here.
ptyrun::ptyrun(const std::vector<std::string>& args, const std::string& cwd, bool tofile,
               const std::vector<std::string>& env)
    : ptyrun(args, cwd, ptyopts{tofile ? ptyout::file : ptyout::terminal, false, 0, false, env}) {}

namespace {

// In the child of forkpty: standard output and error as opts say.
void setoutput(const ptyopts& opts, const std::string& outfile) {
  // For ptyout::terminal no branch applies, and the output stays where forkpty put it.
  if (opts.out == ptyout::file) {
    int fd = open(outfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    if (fd > 1) close(fd);
  } else if (opts.out == ptyout::closed) {
    close(1);
  } else if (opts.out == ptyout::brokenpipe) {
    int fds[2];
    if (pipe(fds) != 0) _exit(126);
    // Once both original ends are closed the pipe has a writer but no reader, so the first write
    // raises SIGPIPE or fails with EPIPE.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
  }
  if (opts.closeerr) close(2);
}

// In the child of forkpty, as a shell starts a job: the run in a process
// group of its own that holds the terminal; this process waits for it and
// ends as it ended.
void startjob(char* const* argv, char* const* envp) {
  int run = fork();
  if (run == 0) {
    setpgid(0, 0);
    sigset_t block, old;
    sigemptyset(&block);
    // The new group is still in the background when it claims the terminal, and an unblocked
    // SIGTTOU would stop it right there. The old mask is put back before exec because the program
    // inherits it.
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &old);
    tcsetpgrp(0, getpid());
    sigprocmask(SIG_SETMASK, &old, nullptr);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  int raw = 0;
  while (waitpid(run, &raw, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(raw)) _exit(128 + WTERMSIG(raw));
  _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 127);
}

// The first fields of /proc/pid/syscall: the call the process is blocked
// in and its first argument; empty when it runs or has ended.
std::string blockedin(int pid) {
  // A process blocked in a read of descriptor 0 shows "0 0x0" first on x86-64. A running one shows
  // the single word "running", so the second field fails to parse and the result is empty.
  std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
  std::string call, first;
  if (!(f >> call >> first)) return "";
  return call + " " + first;
}

// The state letter of /proc/pid/stat, or 0 when the process has ended.
char stateof(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold a parenthesis, so the last one
  // counts: "812 (trellox) S 1" gives S.
  auto at = text.rfind(") ");
  if (at == std::string::npos || at + 2 >= text.size()) return 0;
  char state = text[at + 2];
  // A zombie keeps its entry until it is waited for, yet counts as ended.
  return state == 'Z' || state == 'X' ? 0 : state;
}

}  // namespace

ptyrun::ptyrun(const std::vector<std::string>& args, const std::string& cwd, const ptyopts& opts)
    : job(opts.job) {
  if (opts.out == ptyout::file) outfile = cwd + "/.report";
  std::string bin = TRELLOX_BINARY;
  auto argv = argvof(bin, args);
  std::vector<char*> envp;
  for (auto& e : opts.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  struct winsize ws = {24, 80, 0, 0};
  pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // A run that crashes leaves no core file among the test's files.
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    if (opts.filelimit > 0) {
      struct rlimit most = {static_cast<rlim_t>(opts.filelimit),
                            static_cast<rlim_t>(opts.filelimit)};
      setrlimit(RLIMIT_FSIZE, &most);
    }
    setoutput(opts, outfile);
    // startjob does not return, so the execve below serves only runs without a job.
    if (opts.job) startjob(argv.data(), envp.data());
    execve(bin.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // Reads must return at once when nothing is queued, or drain and wait would hang instead of
  // checking their deadlines.
  fcntl(master, F_SETFL, O_NONBLOCK);
}

ptyrun::~ptyrun() {
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
    // The job goes first, while its parent still lives: killing only the parent would leave the
    // run behind. The negative number signals the whole group.
    if (job && runpid() != pid) kill(-runpid(), SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (master >= 0) close(master);
}

int ptyrun::runpid() const {
  if (!job) return pid;
  // The job leads its own group, so the terminal's foreground group number is also its process id.
  // Until it has claimed the terminal, this is still the parent.
  int group = tcgetpgrp(master);
  return group > 0 ? group : pid;
}

void ptyrun::drain() {
  char buf[4096];
  ssize_t n;
  while ((n = read(master, buf, sizeof buf)) > 0) screen.append(buf, n);
}

// The condition is tested before the clock, so one that already holds succeeds even with seconds
// 0. With reading false the screen is left undrained, for waits that depend on the run not being
// read.
template <typename test>
bool ptyrun::until(test&& done, int seconds, bool reading) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (reading) drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool ptyrun::waitsforkey(int seconds) {
  std::string want = std::to_string(SYS_read) + " 0x0";
  // An ended run stops the wait early, and the last check turns that into false. Reading meanwhile
  // keeps the run from blocking on its output before it gets to the key.
  return until([&] { return blockedin(runpid()) == want || stateof(runpid()) == 0; }, seconds,
               true) &&
         stateof(runpid()) != 0;
}

bool ptyrun::waitsinwrite(int seconds) {
  std::string want = std::to_string(SYS_write) + " 0x1";
  // Nothing is read here, because draining the terminal would release the very write being waited
  // for.
  return until([&] { return blockedin(runpid()) == want; }, seconds, false);
}

bool ptyrun::waitstopped(int seconds) {
  return until([&] { return stateof(runpid()) == 'T'; }, seconds, true);
}

bool ptyrun::waitmode(bool raw, int seconds) {
  return until(
      [&] {
        termios t{};
        if (tcgetattr(master, &t) != 0) return false;
        // Both modes are compared together, so a terminal with only one of them set satisfies
        // neither value of raw.
        tcflag_t modes = t.c_lflag & (ECHO | ICANON);
        return raw ? modes == 0 : modes == (ECHO | ICANON);
      },
      seconds, true);
}

bool ptyrun::waittyped(int seconds) {
  const char* name = ptsname(master);
  if (!name) return false;
  // O_NOCTTY keeps this open from making the terminal the test process's own controlling terminal.
  int slave = open(name, O_RDWR | O_NOCTTY);
  if (slave < 0) return false;
  bool got = until(
      [&] {
        int queued = 0;
        return ioctl(slave, FIONREAD, &queued) == 0 && queued > 0;
      },
      seconds, false);
  close(slave);
  return got;
}

bool ptyrun::waitfor(const std::string& text, int seconds, std::size_t from) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The whole screen from the offset on is searched each time, so text split over two reads is
  // still found.
  while (screen.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0)
        screen.append(buf, n);
      else if (n == 0 || (n < 0 && errno != EAGAIN)) {
        // Once the run's side is closed, poll reports at once and read fails, so the pause keeps
        // the loop from spinning until the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  return true;
}

void ptyrun::type(const std::string& keys) {
  if (write(master, keys.data(), keys.size()) < 0) return;
}

// Output is read on every turn, because a run blocked on a full terminal would never end. pid
// becomes -1 once the process is reaped, so the destructor does not signal a number that may since
// belong to another process.
int ptyrun::wait(int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int raw = 0;
  for (;;) {
    char buf[4096];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) screen.append(buf, n);
    if (waitpid(pid, &raw, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
      pid = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(master, buf, sizeof buf)) > 0) screen.append(buf, n);
  pid = -1;
  return statusof(raw);
}

// A CR already in the text is kept, not merged: "a\r\n" becomes "a\r\r\n".
std::string dos(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

std::string bannerout() {
  // The first three lines carry their own CR, so after dos they end in CR CR LF, while the empty
  // line ends in CR LF.
  return dos(
      "Trellox 0.7 - written by the Trellox developers\r\n"
      "Filelist scanner for known trojans, viruses, droppers and hacks\r\n"
      "Free software: it comes with no warranty of any kind\r\n"
      "\n");
}

std::string endout() {
  // The banner is part of the closing block, so a report with no lists holds it twice.
  return dos("\n\nEND\n") + bannerout() +
         dos("Portions of this soft :\n"
             "Soundex coding after R. C. Russell; alert lists kept by BBS sysops\n");
}

int cpusnow() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

std::string cpulist(int n) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::string list;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "0";
  // With CPUs 2, 3 and 5 allowed, n = 2 gives "2,3" and n = 9 gives "2,3,5"; n = 0 gives an empty
  // list.
  for (int c = 0; c < CPU_SETSIZE && n > 0; ++c) {
    if (!CPU_ISSET(c, &set)) continue;
    if (!list.empty()) list += ",";
    list += std::to_string(c);
    --n;
  }
  return list;
}

const std::string taskset = "/usr/bin/taskset";
