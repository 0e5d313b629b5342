#pragma once

#include "platform/posix/ByteStream.h"
#include "platform/posix/ImapTypes.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace posix {

struct SmtpError {
  enum class Kind { connection, authenticationFailed, mechanismUnsupported, rejected, protocol, badAddress };
  Kind kind = Kind::connection;
  std::string text;  // the server's reply for refusals
  std::string description() const;
};

// An SMTP submission client for one message: EHLO, STARTTLS when asked (never falling back
// to plain text), AUTH PLAIN or LOGIN, MAIL FROM, RCPT TO, DATA with dot-stuffing, QUIT.
// Blocks the calling thread. Certificates are always verified; `plain` only to loopback.
// Whatever a server answers, a call ends with a value or an error, never an exception.
class SmtpClient {
 public:
  struct Config {
    std::string host;
    std::uint16_t port = 465;
    ImapSecurity security = ImapSecurity::tls;
    double readTimeout = 60;  // for each read: a quiet server is a lost connection
    // For the whole transaction, from connecting to the end of the message: a server that
    // trickles bytes, each within the read time-out, must not hold the send for as long as
    // it likes. A few reads' worth, beyond what a working server needs.
    double transactionDeadline = 300;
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
  [[nodiscard]] std::expected<void, SmtpError> connectUncontained();
  [[nodiscard]] std::expected<void, SmtpError> loginUncontained(const std::string& user, const std::string& password);
  [[nodiscard]] std::expected<void, SmtpError> sendUncontained(const std::string& from,
                                                               const std::vector<std::string>& to,
                                                               const std::string& bytes);
  // A failed read or write: past the deadline the connection is dropped and says so.
  SmtpError streamFailure(const StreamError& error);
  // Runs one call; an exception thrown on the way drops the connection and becomes its error.
  template <class Call>
  std::expected<void, SmtpError> contained(Call&& call);

  Config config_;
  std::unique_ptr<ByteStream> stream_;
  std::string buffered_;
  std::vector<std::string> extensions_;
};

}  // namespace posix
