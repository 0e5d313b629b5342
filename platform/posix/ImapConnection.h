#pragma once

#include "platform/posix/ByteStream.h"
#include "platform/posix/ImapTypes.h"
#include "platform/posix/ImapValue.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace posix {

// One IMAP connection: the socket (TLS or upgraded), tags, capabilities, and commands whose
// arguments may be literals. Not thread-safe; its owner serialises calls.
class ImapConnection {
 public:
  // A piece of a command: text sent as it is, or a string argument that goes as a quoted
  // string or a literal, whichever it needs.
  struct Part {
    std::string bytes;
    bool isString = false;
    bool forceLiteral = false;
  };
  struct Completion {
    std::vector<ImapResponse> untagged;
    ImapResponse tagged;
  };

  // While it lives, every read and write of the connection fails once the command time-out
  // has passed since it began; the connection is then dropped. Scopes nest: the earliest
  // deadline holds.
  class DeadlineScope {
   public:
    explicit DeadlineScope(ImapConnection& connection);
    ~DeadlineScope();
    DeadlineScope(const DeadlineScope&) = delete;
    DeadlineScope& operator=(const DeadlineScope&) = delete;

   private:
    ImapConnection& connection_;
    ByteStream::Deadline previous_;
  };

  // Connects, reads the greeting, upgrades with STARTTLS when asked (failing when the server
  // does not offer it) and reads the capabilities, all within one command time-out. `plain`
  // is refused unless the host is loopback.
  [[nodiscard]] static std::expected<std::unique_ptr<ImapConnection>, ImapError> open(const std::string& host,
                                                                                     std::uint16_t port,
                                                                                     ImapSecurity security,
                                                                                     ImapTimeouts timeouts = {});
  [[nodiscard]] std::expected<void, ImapError> login(const std::string& user, const std::string& password);

  // Sends one tagged command and reads until its completion, within the command time-out;
  // NO and BAD are failures. An answer past the size caps drops the connection.
  [[nodiscard]] std::expected<Completion, ImapError> run(const std::vector<Part>& parts);
  [[nodiscard]] std::expected<Completion, ImapError> run(const std::string& command) {
    return run(std::vector<Part>{{command}});
  }

  // Low level, for IDLE: send a line, read one response.
  [[nodiscard]] std::expected<std::string, ImapError> sendTagged(const std::string& command);
  [[nodiscard]] std::expected<void, ImapError> sendLine(const std::string& line);
  [[nodiscard]] std::expected<ImapResponse, ImapError> readResponse(double timeoutSeconds);
  // Whether a whole response line has already been read from the server: waiting on the
  // socket for it would wait for bytes that have come.
  bool hasBufferedLine() const { return buffered_.find("\r\n") != std::string::npos; }
  ByteStream& stream() { return *stream_; }
  const ImapTimeouts& timeouts() const { return timeouts_; }

  bool hasCapability(const std::string& name) const;
  // Tests: how many commands with this first word (e.g. "LOGIN", "LIST") all connections sent.
  static int commandsSentForTesting(const std::string& verb);
  // Tests: a smaller budget for what one command's parsed answers keep (none: the real one),
  // and the most any command has kept since it was set.
  static void setUntaggedBudgetForTesting(std::optional<std::size_t> bytes);
  static std::size_t mostKeptBytesForTesting();
  bool isOpen() const { return stream_ && stream_->isOpen(); }
  void interrupt() {
    if (stream_) stream_->interrupt();
  }
  // Sends LOGOUT when it can and closes.
  void close();

 private:
  ImapConnection(std::unique_ptr<ByteStream> stream, ImapTimeouts timeouts)
      : stream_(std::move(stream)), timeouts_(timeouts) {}
  [[nodiscard]] std::expected<void, ImapError> refreshCapabilities(const ImapResponse* tagged);
  void takeCapabilities(const ImapResponse& response);
  [[nodiscard]] std::expected<std::string, ImapError> readLine(double timeoutSeconds);
  // One response as the server sent it, literals in place. With `untaggedRoom`, the bytes one
  // command's answers may still keep: a response whose text alone would need more fails before
  // the literal that would pass it is read, with `untaggedBytesError`.
  [[nodiscard]] std::expected<std::string, ImapError> readResponseText(
      double timeoutSeconds, std::optional<std::size_t> untaggedRoom = std::nullopt);
  // "too many responses to one command: more than N bytes", N the cap on one command's answers.
  static std::string untaggedBytesError();
  // Parsed within `room` kept bytes; past it, `untaggedBytesError` and the connection dropped.
  [[nodiscard]] std::expected<ImapResponse, ImapError> parsed(const std::string& text, std::size_t room);
  // A failed read or write: past the deadline the connection is dropped and says so.
  ImapError streamFailure(const StreamError& error);
  void setDeadline(ByteStream::Deadline deadline);
  std::string nextTag();

  std::unique_ptr<ByteStream> stream_;
  ImapTimeouts timeouts_;
  ByteStream::Deadline deadline_;
  std::string buffered_;
  std::set<std::string> capabilities_;
  std::uint64_t tagCounter_ = 0;
};

// Quoted IMAP string with "\" and '"' escaped, or none when the text needs a literal (CR,
// LF, NUL or 8-bit bytes).
std::optional<std::string> imapQuoted(std::string_view text);

}  // namespace posix
