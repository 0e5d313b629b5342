#pragma once

#include "platform/posix/ByteStream.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace posix {

// A TCP client connection to a host name or address, tried address by address.
class TcpStream final : public ByteStream {
 public:
  [[nodiscard]] static std::expected<std::unique_ptr<TcpStream>, StreamError> connect(const std::string& host,
                                                                                     std::uint16_t port,
                                                                                     double timeoutSeconds);
  ~TcpStream() override;
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;

  std::expected<std::size_t, StreamError> readSome(char* buffer, std::size_t capacity, double timeoutSeconds) override;
  std::expected<void, StreamError> writeAll(std::string_view bytes) override;
  Wait waitReadable(int wakeFd, double timeoutSeconds) override;
  void interrupt() override;
  bool isOpen() const override;

  // How long a write waits for the peer to take more bytes.
  static constexpr double kWriteTimeout = 60;

  // Waits until bytes can be written; false when the time is up.
  bool waitWritable(double timeoutSeconds);
  int fd() const { return fd_; }
  // Whether `host` names the loopback interface ("localhost", 127.0.0.0/8, ::1).
  static bool isLoopbackHost(const std::string& host);

 private:
  explicit TcpStream(int fd) : fd_(fd) {}
  int fd_;
  std::atomic<bool> broken_ = false;
};

}  // namespace posix
