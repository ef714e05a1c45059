// The runner of the end-to-end tests: forks the built binary with its
// standard streams where a test wants them.
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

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
  while (wait4(pid, &raw, WNOHANG, &use) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      wait4(pid, &raw, 0, &use);
      killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (peakkb) *peakkb = use.ru_maxrss;
  return killed ? -1 : statusof(raw);
}

std::vector<char*> argvof(const std::string& bin, const std::vector<std::string>& args) {
  std::vector<char*> v;
  v.push_back(const_cast<char*>(bin.c_str()));
  for (auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

std::string readall(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

tempdir::tempdir() {
  char name[] = "/tmp/trellox-e2e-XXXXXX";
  path = mkdtemp(name);
}

tempdir::~tempdir() {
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

runresult runchild(const std::string& bin, const std::vector<std::string>& args,
                   const std::string& cwd, const std::string& in, outto where, long* peakkb,
                   int seconds) {
  tempdir io;
  io.put("stdin", in);
  std::string outpath = io.path + "/stdout", errpath = io.path + "/stderr";
  auto argv = argvof(bin, args);
  int pid = fork();
  if (pid == 0) {
    setsid();
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int fd = open(in.empty() ? "/dev/null" : (io.path + "/stdin").c_str(), O_RDONLY);
    dup2(fd, 0);
    const char* outname = where == outto::devnull   ? "/dev/null"
                          : where == outto::devfull ? "/dev/full"
                                                    : outpath.c_str();
    fd = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    if (where == outto::closed) {
      close(1);
    } else {
      fd = open(outname, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      if (fd > 2) close(fd);
    }
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  runresult r;
  r.status = waitchild(pid, seconds, peakkb);
  r.out = readall(outpath);
  r.err = readall(errpath);
  return r;
}

}  // namespace

runresult runbin(const std::string& bin, const std::vector<std::string>& args,
                 const std::string& cwd, const std::string& in, outto where) {
  return runchild(bin, args, cwd, in, where, nullptr, 60);
}

runresult runtrellox(const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& in, outto where) {
  return runbin(TRELLOX_BINARY, args, cwd, in, where);
}

runresult runpeak(const std::string& bin, const std::vector<std::string>& args,
                  const std::string& cwd, long& peakkb, int seconds) {
  return runchild(bin, args, cwd, "", outto::file, &peakkb, seconds);
}

const std::vector<std::string> ptyenv = {"TERM=xterm", "LC_ALL=C"};

ptyrun::ptyrun(const std::vector<std::string>& args, const std::string& cwd, bool tofile,
               const std::vector<std::string>& env) {
  if (tofile) outfile = cwd + "/.report";
  std::string bin = TRELLOX_BINARY;
  auto argv = argvof(bin, args);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  struct winsize ws = {24, 80, 0, 0};
  pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (tofile) {
      int fd = open(outfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
    }
    execve(bin.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  fcntl(master, F_SETFL, O_NONBLOCK);
}

ptyrun::~ptyrun() {
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (master >= 0) close(master);
}

bool ptyrun::waitfor(const std::string& text, int seconds, std::size_t from) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (screen.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0)
        screen.append(buf, n);
      else if (n == 0 || (n < 0 && errno != EAGAIN)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  return true;
}

void ptyrun::type(const std::string& keys) {
  if (write(master, keys.data(), keys.size()) < 0) return;
}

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

std::string dos(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

std::string bannerout() {
  return dos(
      "Trellox 0.7 - written by the Trellox developers\r\n"
      "Filelist scanner for known trojans, viruses, droppers and hacks\r\n"
      "Free software: it comes with no warranty of any kind\r\n"
      "\n");
}

std::string endout() {
  return dos("\n\nEND\n") + bannerout() +
         dos("Portions of this soft :\n"
             "Soundex coding after R. C. Russell; alert lists kept by BBS sysops\n");
}
