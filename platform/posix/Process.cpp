/*
 * Starts child processes and inspects running ones through posix_spawn and Linux's /proc.
 * spawnDetached lets a child run on by itself, while runCapturingOutput collects a child's
 * standard output and kills it when the time limit runs out. One monotonic deadline covers both of
 * its stages, reading the pipe to the end and then waiting for the exit. askLoginShell goes
 * through runCapturingOutput unless an answerer has been set, which is kept behind a mutex. The
 * rest lists running app bundles with their homes and reads the environment and the user's shell.
 */
#include "platform/posix/Process.h"

#include "platform/Bundle.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ctime>
#include <mutex>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace posix {

std::expected<pid_t, std::string> spawnDetached(const std::string& executable, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{executable};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers lead into the strings of `argv`, so they are taken once it is complete, and it
  // must not change before the spawn.
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  pid_t pid = 0;
  const int status = ::posix_spawn(&pid, executable.c_str(), nullptr, nullptr, pointers.data(), environ);
  // posix_spawn returns the error number itself rather than setting errno.
  if (status != 0) return std::unexpected(executable + ": " + std::strerror(status));
  // Someone has to wait for the child, or it stays a zombie after it ends. Once this thread has
  // done so, the system may reuse the returned pid.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return pid;
}

namespace {

// NUL-separated entries of a /proc file of another process (our own user's only).
std::vector<std::string> procEntries(const std::string& pidText, const char* file) {
  std::vector<std::string> out;
  auto text = platform::Files::read("/proc/" + pidText + "/" + file);
  if (!text) return out;
  std::size_t start = 0;
  while (start < text->size()) {
    // The last entry may lack its NUL: find then gives npos, which min turns into the size. "a\0b"
    // yields "a" and "b", and empty entries in between are kept.
    const std::size_t end = std::min(text->find('\0', start), text->size());
    out.emplace_back(text->substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The home another copy runs with: its --home argument, else QUORVEL_HOME, else HOME.
std::string homeOf(const std::string& pidText) {
  const auto arguments = procEntries(pidText, "cmdline");
  // Starts behind the program name and stops one short of the end, so a final "--home" without a
  // value is ignored.
  for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "--home") return arguments[i + 1];
  }
  std::string own;
  std::string plain;
  for (const auto& entry : procEntries(pidText, "environ")) {
    if (entry.starts_with("QUORVEL_HOME=")) own = entry.substr(13);
    if (entry.starts_with("HOME=")) plain = entry.substr(5);
  }
  // An empty QUORVEL_HOME counts as unset. If the process has gone or cannot be read, the result
  // is empty.
  return own.empty() ? plain : own;
}

}  // namespace

std::vector<BundleProcess> runningBundleProcesses() {
  std::vector<BundleProcess> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // /proc also holds names such as "self" and "meminfo"; just those that are numbers throughout
    // are processes.
    if (pid <= 0 || *end != '\0') continue;
    char link[4096];
    const std::string linkPath = std::string("/proc/") + entry->d_name + "/exe";
    const ssize_t length = ::readlink(linkPath.c_str(), link, sizeof link - 1);
    // Fails for kernel threads, for processes we may not inspect and for those that ended
    // meanwhile, and these are skipped. readlink adds no NUL, hence the explicit length below.
    if (length <= 0) continue;
    const std::string executable(link, static_cast<std::size_t>(length));
    const std::string macOS = platform::Files::parentFolder(executable);
    // From "/opt/X.app/Contents/MacOS/X" this gives "/opt/X.app", and the name below becomes "X"
    // once the four characters of ".app" are cut.
    const std::string bundlePath = platform::Files::parentFolder(platform::Files::parentFolder(macOS));
    if (!macOS.ends_with("/Contents/MacOS") || !bundlePath.ends_with(".app")) continue;
    const auto bundle = platform::Bundle::at(bundlePath);
    const auto slash = bundlePath.find_last_of('/');
    std::string name = bundlePath.substr(slash + 1);
    name.resize(name.size() - 4);
    // A bundle that cannot be opened is still listed, without an identifier. The calling process
    // is not left out if it runs from a bundle itself.
    out.push_back(BundleProcess{static_cast<pid_t>(pid), bundle ? bundle->identifier() : std::nullopt, name, bundlePath,
                                homeOf(entry->d_name)});
  }
  ::closedir(proc);
  return out;
}

namespace {

// Unlike the time of day, this clock does not jump when the system time is set, so deadlines hold.
double monotonicSeconds() {
  timespec spec{};
  ::clock_gettime(CLOCK_MONOTONIC, &spec);
  return static_cast<double>(spec.tv_sec) + static_cast<double>(spec.tv_nsec) / 1e9;
}

int millisecondsLeft(double deadline) {
  const double left = deadline - monotonicSeconds();
  if (left <= 0) return 0;
  // The added millisecond keeps a small remainder from becoming 0, which stands for a passed
  // deadline: 0.4 ms left gives 1.
  return static_cast<int>(std::min(left * 1000 + 1, 60000.0));
}

// Reads the pipe to its end; false when the deadline passed first.
bool readUntilEnd(int fd, double deadline, std::string& output) {
  char buffer[4096];
  for (;;) {
    pollfd waiter{fd, POLLIN, 0};
    const int ready = ::poll(&waiter, 1, millisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready < 0;  // a poll failure ends the read rather than spinning
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero bytes mean that every holder of the write end has closed it, including processes the
    // child started. A read error ends the loop in the same way.
    if (got <= 0) return true;
    output.append(buffer, static_cast<std::size_t>(got));
  }
}

// Waits for the child itself; false when the deadline passed first (it closed its output
// but did not end).
bool waitUntilEnded(pid_t pid, double deadline) {
  // The descriptor becomes readable when the child ends, so poll wakes at once. Where the kernel
  // has no such call the result is negative, and the loop looks again at least every 20 ms.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  bool ended = false;
  for (;;) {
    const pid_t answer = ::waitpid(pid, nullptr, WNOHANG);
    // A failure other than an interruption means there is no such child left to wait for, so it
    // counts as ended. On success the child is reaped and its pid must not be signalled any more.
    if (answer == pid || (answer < 0 && errno != EINTR)) {
      ended = true;
      break;
    }
    const int milliseconds = millisecondsLeft(deadline);
    if (milliseconds == 0) break;
    pollfd waiter{pidfd, POLLIN, 0};
    if (pidfd >= 0) {
      ::poll(&waiter, 1, milliseconds);
    } else {
      ::poll(nullptr, 0, std::min(milliseconds, 20));
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return ended;
}

}  // namespace

std::expected<std::string, std::string> runCapturingOutput(const std::string& executable,
                                                         const std::vector<std::string>& arguments, double timeLimit) {
  std::vector<std::string> argv{executable};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  int pipeEnds[2];
  // Close-on-exec keeps both ends out of other children; the copy made for standard output does
  // not carry the flag.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  // The child reads end of file from its input, its standard output goes to the pipe, and its
  // error output is discarded.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // A group of its own, so that what it starts (a login shell's children) ends with it.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int status = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, pointers.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  // Our copy of the write end is closed by now; left open, it would keep the read from ever
  // reaching the end.
  if (status != 0) {
    ::close(pipeEnds[0]);
    return std::unexpected(executable + ": " + std::strerror(status));
  }
  const double deadline = monotonicSeconds() + timeLimit;
  std::string output;
  // Reading comes before waiting, since a child that fills the pipe blocks until someone reads and
  // would never end.
  const bool finished = readUntilEnd(pipeEnds[0], deadline, output) && waitUntilEnded(pid, deadline);
  ::close(pipeEnds[0]);
  // The exit status is not looked at: a command that failed still returns its output. After a
  // time-out the partial output is dropped.
  if (finished) return output;
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  // The child was not reaped on this path, so the pid signalled above was still its own. This wait
  // removes the zombie.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g", timeLimit);
  return std::unexpected(executable + ": no answer within " + limit + " s; stopped");
}

std::map<std::string, std::string> processEnvironment() {
  std::map<std::string, std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    if (equals == std::string::npos) continue;
    // Splits at the first "=", so "A=b=c" gives A the value "b=c". If a name occurs twice, emplace
    // keeps the first.
    out.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return out;
}

std::optional<std::string> loginShell() {
  std::vector<char> scratch(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, scratch.data(), scratch.size(), &found) != 0 || !found) return std::nullopt;
  if (!found->pw_shell || !*found->pw_shell) return std::nullopt;
  // The entry's strings lie in `scratch`, so the shell is copied out before that buffer goes.
  return std::string(found->pw_shell);
}

namespace {

struct LoginShellSeam {
  std::mutex mutex;
  LoginShellAnswerer answerer;
};

LoginShellSeam& loginShellSeam() {
  // Never deleted, so it can still be used while other static objects are being destroyed at exit.
  static LoginShellSeam* shared = new LoginShellSeam();
  return *shared;
}

}  // namespace

std::expected<std::string, std::string> askLoginShell(const std::string& shell, const std::string& command,
                                                      double timeLimit) {
  LoginShellAnswerer answerer;
  {
    std::lock_guard lock(loginShellSeam().mutex);
    // Copied under the lock and called outside it, so a slow answerer holds up nobody and may
    // itself set another one. It is not given the time limit.
    answerer = loginShellSeam().answerer;
  }
  if (answerer) return answerer(shell, command);
  return runCapturingOutput(shell, {"-lc", command}, timeLimit);
}

void setLoginShellAnswererForTesting(LoginShellAnswerer answerer) {
  std::lock_guard lock(loginShellSeam().mutex);
  // An empty answerer brings back the real shell.
  loginShellSeam().answerer = std::move(answerer);
}

// True means that the signal was sent, not that the other process acted on it. The receiver must
// handle SIGUSR1, whose default action ends a process, and `pid` must be positive, since zero and
// negative values address groups.
bool askToActivate(pid_t pid) { return ::kill(pid, SIGUSR1) == 0; }

}  // namespace posix
