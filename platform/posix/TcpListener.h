#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace posix {

struct NetworkError {
  int code = 0;  // errno
  std::string description;
};

// A TCP listener on the loopback interface only: 127.0.0.1 and, when it can be bound, ::1
// at the same port, which the system chooses. Connections are served on the listener's own
// thread: each gets one receive of at most `maxReceive` bytes, the handler's answer, and a
// close. Nothing else is ever read from a connection.
class TcpListener {
 public:
  struct Answer {
    std::string bytes;
    // Accept no connection after this one; those the system has already completed still
    // get served.
    bool stopAccepting = false;
  };
  // Runs on the listener's thread, one connection at a time, with the bytes of the one
  // receive: empty when the peer sent nothing or the receive failed.
  using Handler = std::function<Answer(std::string_view received)>;

  [[nodiscard]] static std::expected<std::unique_ptr<TcpListener>, NetworkError> openLoopback(std::size_t maxReceive,
                                                                                             Handler handler);
  // Stops the thread and closes every socket, answered or not.
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  std::uint16_t port() const { return port_; }
  bool listensOnIPv6() const { return hasIPv6_; }
  // Stops accepting, as `Answer::stopAccepting` does. Safe from any thread.
  void cancel();

 private:
  TcpListener(int ipv4, int ipv6, int wake, std::uint16_t port, std::size_t maxReceive, Handler handler);
  void serve();

  int ipv4_;
  int ipv6_;
  int wake_;
  std::uint16_t port_;
  bool hasIPv6_;
  std::size_t maxReceive_;
  Handler handler_;
  std::atomic<bool> cancelRequested_ = false;
  std::atomic<bool> stopRequested_ = false;
  std::thread thread_;
};

}  // namespace posix
