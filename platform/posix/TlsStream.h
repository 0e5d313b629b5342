#pragma once

#include "platform/posix/TcpStream.h"

#include <memory>
#include <optional>
#include <string>

struct ssl_st;

namespace posix {

// A TLS 1.2+ client session over a TCP connection. The server's chain is always verified
// against the system's trust store and its certificate must name the host (DNS name or IP
// address in the subject alternative names); there is no way to relax either check.
class TlsStream final : public ByteStream {
 public:
  // Takes the connection, sends SNI and shakes hands: a fresh connection for implicit TLS,
  // or one that has just been told to STARTTLS.
  [[nodiscard]] static std::expected<std::unique_ptr<TlsStream>, StreamError> handshake(std::unique_ptr<TcpStream> tcp,
                                                                                       const std::string& host,
                                                                                       double timeoutSeconds);
  ~TlsStream() override;
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  std::expected<std::size_t, StreamError> readSome(char* buffer, std::size_t capacity, double timeoutSeconds) override;
  std::expected<void, StreamError> writeAll(std::string_view bytes) override;
  Wait waitReadable(int wakeFd, double timeoutSeconds) override;
  void interrupt() override;
  bool isOpen() const override;
  // The TCP connection below waits by the same deadline.
  void setDeadline(Deadline deadline) override;

  // Tests: trust only the certificates of this PEM file instead of the system's store (a
  // test CA); std::nullopt goes back to the system store. Verification stays fully on.
  static void setTrustAnchorForTesting(std::optional<std::string> pemFile);

 private:
  TlsStream(std::unique_ptr<TcpStream> tcp, ssl_st* ssl) : tcp_(std::move(tcp)), ssl_(ssl) {}
  std::unique_ptr<TcpStream> tcp_;
  ssl_st* ssl_;
};

}  // namespace posix
