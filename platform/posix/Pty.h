#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace posix {

// A child process on a pseudo-terminal of its own. The child gets only the environment it is
// given (callers filter what they pass on), its own session, and the terminal's size.
class Pty {
 public:
  struct Options {
    std::string executable;  // a path; it is not searched for
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string workingFolder;  // empty: inherit
    unsigned short rows = 50;
    unsigned short columns = 200;
  };

  static std::expected<Pty, std::string> spawn(const Options& options);

  Pty(Pty&& other) noexcept;
  Pty& operator=(Pty&& other) noexcept;
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  // Ends the child (SIGKILL to its process group) if it still runs.
  ~Pty();

  pid_t pid() const { return pid_; }
  int fd() const { return fd_; }

  // Writes everything; false when the terminal is gone.
  bool write(std::string_view bytes);
  // Reads what is there within `timeoutSeconds` (0: only what is ready now); nothing at end.
  std::optional<std::string> read(double timeoutSeconds);
  // The exit status once the child ended (non-blocking); signals give 128 + number.
  std::optional<int> exitStatus();
  void terminate();

  // One poll of the terminal for at most `pollSeconds`, then, when it is readable, one read
  // of at most `maxBytes`.
  struct Chunk {
    std::string bytes;
    bool ended = false;   // the read saw the end of output or failed (not "nothing yet")
    bool hungUp = false;  // the poll reported an error, a hang-up or an invalid terminal
  };
  Chunk readChunk(double pollSeconds, std::size_t maxBytes);
  // Sends a signal to the child's process group (the child leads a session of its own, so
  // this reaches what it started too). Nothing once the child was given up.
  void signalGroup(int signalNumber);
  // Closes the controlling side; the child's side hangs up.
  void closeTerminal();
  // Waits up to `timeoutSeconds` for the child to end, and reaps it. True once it ended, or
  // when it can no longer be waited for; returns as soon as it ends.
  bool waitForExit(double timeoutSeconds);
  // Gives up the child unreaped: its pid, which the caller must reap (-1 when there is none
  // left to reap). The destructor then leaves it alone.
  pid_t releaseChild();

 private:
  Pty(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  void release();

  pid_t pid_ = -1;
  int fd_ = -1;
  std::optional<int> status_;
};

// Blocks until the given child ends, and reaps it.
void reapChild(pid_t pid);

}  // namespace posix
