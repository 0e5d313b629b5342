#pragma once

#include "platform/posix/ByteStream.h"
#include "platform/posix/ImapTypes.h"
#include "platform/posix/ImapValue.h"

#include <cstdint>
#include <expected>
#include <memory>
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

  static constexpr double kCommandTimeout = 60;

  // Connects, reads the greeting, upgrades with STARTTLS when asked (failing when the server
  // does not offer it) and reads the capabilities. `plain` is refused unless the host is
  // loopback.
  [[nodiscard]] static std::expected<std::unique_ptr<ImapConnection>, ImapError> open(const std::string& host,
                                                                                     std::uint16_t port,
                                                                                     ImapSecurity security);
  [[nodiscard]] std::expected<void, ImapError> login(const std::string& user, const std::string& password);

  // Sends one tagged command and reads until its completion; NO and BAD are failures.
  [[nodiscard]] std::expected<Completion, ImapError> run(const std::vector<Part>& parts);
  [[nodiscard]] std::expected<Completion, ImapError> run(const std::string& command) {
    return run(std::vector<Part>{{command}});
  }

  // Low level, for IDLE: send a line, read one response.
  [[nodiscard]] std::expected<std::string, ImapError> sendTagged(const std::string& command);
  [[nodiscard]] std::expected<void, ImapError> sendLine(const std::string& line);
  [[nodiscard]] std::expected<ImapResponse, ImapError> readResponse(double timeoutSeconds);
  ByteStream& stream() { return *stream_; }

  bool hasCapability(const std::string& name) const;
  // Tests: how many commands with this first word (e.g. "LOGIN", "LIST") all connections sent.
  static int commandsSentForTesting(const std::string& verb);
  bool isOpen() const { return stream_ && stream_->isOpen(); }
  void interrupt() {
    if (stream_) stream_->interrupt();
  }
  // Sends LOGOUT when it can and closes.
  void close();

 private:
  explicit ImapConnection(std::unique_ptr<ByteStream> stream) : stream_(std::move(stream)) {}
  [[nodiscard]] std::expected<void, ImapError> refreshCapabilities(const ImapResponse* tagged);
  void takeCapabilities(const ImapResponse& response);
  [[nodiscard]] std::expected<std::string, ImapError> readLine(double timeoutSeconds);
  std::string nextTag();

  std::unique_ptr<ByteStream> stream_;
  std::string buffered_;
  std::set<std::string> capabilities_;
  std::uint64_t tagCounter_ = 0;
};

// Quoted IMAP string with "\" and '"' escaped, or none when the text needs a literal (CR,
// LF, NUL or 8-bit bytes).
std::optional<std::string> imapQuoted(std::string_view text);

}  // namespace posix
