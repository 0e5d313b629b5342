/*
 * Starts a child on a pseudo-terminal, carries bytes through the controlling side and reaps the
 * child when it ends. spawn makes that side non-blocking, so the reads and writes wait in poll and
 * not in the transfer itself. pid_ and fd_ are -1 once given up, and status_ keeps the exit
 * status, because a reaped child cannot be waited for a second time. exitStatus and waitForExit
 * both fill status_, and the destructor kills and reaps a child that is still owned and running.
 */
#include "platform/posix/Pty.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace posix {

std::expected<Pty, std::string> Pty::spawn(const Options& options) {
  // Everything the child needs is built before the fork: only async-signal-safe calls after it.
  std::vector<std::string> argv{options.executable};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argPointers;
  // The pointers lead into the strings of argv, so argv must not grow or change after this loop.
  // The same holds for env below.
  for (auto& argument : argv) argPointers.push_back(argument.data());
  argPointers.push_back(nullptr);
  std::vector<std::string> env;
  for (const auto& [name, value] : options.environment) env.push_back(name + "=" + value);
  std::vector<char*> envPointers;
  for (auto& entry : env) envPointers.push_back(entry.data());
  envPointers.push_back(nullptr);

  winsize size{};
  size.ws_row = options.rows;
  size.ws_col = options.columns;
  int master = -1;
  // forkpty makes the child a session and group leader, so its pid is also its group id, which the
  // kill calls on -pid_ depend on.
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return std::unexpected(std::string("forkpty: ") + std::strerror(errno));
  if (pid == 0) {
    // A blocked-signal mask survives execve, so it is emptied here; otherwise the program would
    // start with this thread's blocked signals.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Failures after the fork cannot be returned by spawn. They show up as exit status 126 for the
    // folder and 127 for the program.
    if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) ::_exit(126);
    // Nothing of ours beyond the terminal reaches the child, marked close-on-exec or not.
    ::close_range(3, ~0U, 0);
    ::execve(options.executable.c_str(), argPointers.data(), envPointers.data());
    ::_exit(127);
  }
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return Pty(pid, master);
}

// The source is left with -1 in both fields, so its destructor neither kills the child nor closes
// the terminal.
Pty::Pty(Pty&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), fd_(std::exchange(other.fd_, -1)), status_(other.status_) {}

Pty& Pty::operator=(Pty&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = std::exchange(other.pid_, -1);
    fd_ = std::exchange(other.fd_, -1);
    status_ = other.status_;
  }
  return *this;
}

Pty::~Pty() { release(); }

void Pty::release() {
  // exitStatus reaps a child that has already ended, so the kill and the blocking wait happen only
  // for one still running.
  if (pid_ > 0 && !exitStatus()) {
    terminate();
    ::waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pid_ = -1;
}

// Short writes advance the view and go on. A full terminal gets up to a second per wait to make
// room, then the answer is false, and part of the bytes may already have been written.
bool Pty::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd waiter{fd_, POLLOUT, 0};
        if (::poll(&waiter, 1, 1000) <= 0) return false;
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Waits only for the first bytes, then drains until the terminal would block. An empty string
// means nothing yet; bytes read just before the end are returned first, and the next call reports
// the end.
std::optional<std::string> Pty::read(double timeoutSeconds) {
  pollfd waiter{fd_, POLLIN, 0};
  const int ready = ::poll(&waiter, 1, static_cast<int>(timeoutSeconds * 1000));
  if (ready < 0) return std::nullopt;
  if (ready == 0) return std::string();
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      out.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // EIO: the child closed its side; EAGAIN: nothing more for now.
    if (got == 0 || errno == EIO) return out.empty() ? std::nullopt : std::optional<std::string>(out);
    return out;
  }
}

std::optional<int> Pty::exitStatus() {
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
  // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

void Pty::terminate() {
  // Once status_ is set the pid has been reaped and may belong to another process, hence the
  // check.
  if (pid_ > 0 && !status_) ::kill(-pid_, SIGKILL);
}

Pty::Chunk Pty::readChunk(double pollSeconds, std::size_t maxBytes) {
  Chunk chunk;
  if (fd_ < 0) {
    chunk.ended = true;
    chunk.hungUp = true;
    return chunk;
  }
  pollfd waiter{fd_, POLLIN, 0};
  const int ready = ::poll(&waiter, 1, static_cast<int>(pollSeconds * 1000));
  // A time-out and a failed poll both give an empty chunk with neither flag set.
  if (ready <= 0) return chunk;
  if (waiter.revents & POLLIN) {
    chunk.bytes.resize(maxBytes);
    const ssize_t got = ::read(fd_, chunk.bytes.data(), maxBytes);
    if (got > 0) {
      chunk.bytes.resize(static_cast<std::size_t>(got));
    } else {
      chunk.bytes.clear();
      // EIO is how a terminal whose other side closed says so.
      chunk.ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
  }
  // Set beside the bytes of the same poll, so a chunk can carry output and hungUp together.
  chunk.hungUp = (waiter.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
  return chunk;
}

void Pty::signalGroup(int signalNumber) {
  // A process group's id is not handed out again while any member lives.
  if (pid_ > 0) ::kill(-pid_, signalNumber);
}

void Pty::closeTerminal() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// Unaffected by changes to the wall clock, which would otherwise stretch or cut a wait.
double monotonicSeconds() {
  timespec spec{};
  ::clock_gettime(CLOCK_MONOTONIC, &spec);
  return static_cast<double>(spec.tv_sec) + static_cast<double>(spec.tv_nsec) / 1e9;
}

}  // namespace

bool Pty::waitForExit(double timeoutSeconds) {
  if (status_ || pid_ <= 0) return true;
  auto reaped = [&] {
    int status = 0;
    const pid_t answer = ::waitpid(pid_, &status, WNOHANG);
    if (answer == 0) return false;
    if (answer == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
      // The recorded -1 also stops later calls from waiting again, and exitStatus then answers -1.
      status_ = -1;  // no longer ours to wait for
    }
    return true;
  };
  if (reaped()) return true;
  const double deadline = monotonicSeconds() + timeoutSeconds;
  // A pidfd becomes readable when the child ends, so the wait ends with it.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  for (;;) {
    const double left = deadline - monotonicSeconds();
    if (left <= 0) break;
    // The cast drops fractions, so 0.4 ms left would become 0 and spin; adding one makes it 1 ms.
    const int milliseconds = static_cast<int>(left * 1000) + 1;
    // Without a pidfd, an empty poll serves as a sleep of at most 50 ms between checks.
    if (pidfd >= 0) {
      pollfd waiter{pidfd, POLLIN, 0};
      ::poll(&waiter, 1, milliseconds);
    } else {
      ::poll(nullptr, 0, milliseconds < 50 ? milliseconds : 50);
    }
    if (reaped()) break;
  }
  if (pidfd >= 0) ::close(pidfd);
  // One last look catches a child that ended right at the deadline.
  return status_.has_value() || reaped();
}

// Only the child is given up; the terminal stays open and is still closed by the destructor.
pid_t Pty::releaseChild() {
  const pid_t pid = status_ ? -1 : pid_;
  pid_ = -1;
  return pid;
}

void reapChild(pid_t pid) {
  if (pid <= 0) return;
  // Only an interrupted wait is repeated; any other failure ends the loop.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace posix
