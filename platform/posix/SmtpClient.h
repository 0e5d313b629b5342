#pragma once

#include "platform/posix/ImapTypes.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace posix {

class ByteStream;

struct SmtpError {
  enum class Kind { connection, authenticationFailed, mechanismUnsupported, rejected, protocol, badAddress };
  Kind kind = Kind::connection;
  std::string text;  // the server's reply for refusals
  std::string description() const;
};

// An SMTP submission client for one message: EHLO, STARTTLS when asked (never falling back
// to plain text), AUTH PLAIN or LOGIN, MAIL FROM, RCPT TO, DATA with dot-stuffing, QUIT.
// Blocks the calling thread. Certificates are always verified; `plain` only to loopback.
class SmtpClient {
 public:
  struct Config {
    std::string host;
    std::uint16_t port = 465;
    ImapSecurity security = ImapSecurity::tls;
  };

  explicit SmtpClient(Config config);
  ~SmtpClient();
  SmtpClient(const SmtpClient&) = delete;
  SmtpClient& operator=(const SmtpClient&) = delete;

  [[nodiscard]] std::expected<void, SmtpError> connect();
  [[nodiscard]] std::expected<void, SmtpError> login(const std::string& user, const std::string& password);
  // Sends the bytes as they are; addresses holding CR, LF, NUL, "<" or ">" are refused.
  [[nodiscard]] std::expected<void, SmtpError> send(const std::string& from, const std::vector<std::string>& to,
                                                    const std::string& bytes);
  void disconnect();

  // Whether an envelope address is safe to put between angle brackets.
  static bool isSafeAddress(const std::string& address);

 private:
  struct Reply {
    int code = 0;
    std::vector<std::string> lines;
    std::string text() const;
  };
  [[nodiscard]] std::expected<Reply, SmtpError> readReply();
  [[nodiscard]] std::expected<Reply, SmtpError> command(const std::string& line, int expectedClass);
  [[nodiscard]] std::expected<void, SmtpError> hello();

  Config config_;
  std::unique_ptr<ByteStream> stream_;
  std::string buffered_;
  std::vector<std::string> extensions_;
};

}  // namespace posix
