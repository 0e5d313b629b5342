#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace posix {

// A failure of a network stream: what went wrong, in words for a log or an error text.
struct StreamError {
  enum class Kind { connect, tls, certificate, closed, timedOut, io };
  Kind kind = Kind::io;
  std::string description;
};

// A connected byte stream (plain TCP or TLS over it). One thread reads and writes at a time;
// `interrupt` may come from any thread and makes a blocked read fail.
class ByteStream {
 public:
  enum class Wait { readable, woken, timedOut };

  virtual ~ByteStream() = default;
  // Up to `capacity` bytes; waits at most `timeoutSeconds`. Zero bytes never come back:
  // an orderly close is StreamError::closed.
  [[nodiscard]] virtual std::expected<std::size_t, StreamError> readSome(char* buffer, std::size_t capacity,
                                                                        double timeoutSeconds) = 0;
  [[nodiscard]] virtual std::expected<void, StreamError> writeAll(std::string_view bytes) = 0;
  // Waits until bytes can be read, `wakeFd` (an eventfd, or -1) is signalled, or the time is up.
  virtual Wait waitReadable(int wakeFd, double timeoutSeconds) = 0;
  virtual void interrupt() = 0;
  virtual bool isOpen() const = 0;

  // From now on every read, write and wait ends by `deadline` (none: only their own time-outs),
  // so a peer that trickles bytes cannot hold a command for as long as it likes.
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;
  static std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
  }
  virtual void setDeadline(Deadline deadline) { deadline_ = deadline; }
  Deadline deadline() const { return deadline_; }
  bool deadlinePassed() const { return deadline_ && std::chrono::steady_clock::now() >= *deadline_; }

 protected:
  // `timeoutSeconds` cut to what is left before the deadline.
  double withinDeadline(double timeoutSeconds) const {
    if (!deadline_) return timeoutSeconds;
    const double left = std::chrono::duration<double>(*deadline_ - std::chrono::steady_clock::now()).count();
    return left < timeoutSeconds ? (left > 0 ? left : 0) : timeoutSeconds;
  }
  static StreamError deadlineError() { return {StreamError::Kind::timedOut, "no answer before the deadline"}; }

 private:
  Deadline deadline_;
};

}  // namespace posix
