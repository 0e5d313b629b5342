#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace scripted {

// What the loopback socket buffers can hold at most, both ends together (the system's
// largest receive and send buffers): bytes a server got out that no client has read.
inline std::size_t socketBufferBytes() {
  const auto largest = [](const char* path) {
    std::ifstream file(path);
    std::size_t least = 0, initial = 0, most = 0;
    return file >> least >> initial >> most ? most : std::size_t{32} << 20;
  };
  return largest("/proc/sys/net/ipv4/tcp_rmem") + largest("/proc/sys/net/ipv4/tcp_wmem");
}

// The server's end of one loopback connection, as a test scripts it.
class Peer {
 public:
  explicit Peer(int fd) : fd_(fd) {}

  // Sends all of `bytes`; false once the client has gone (or stopped reading for 5 s).
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      bytesSent_ += static_cast<std::size_t>(sent);
    }
    return true;
  }

  // The next line from the client without its CRLF; none when it closes or 5 s pass.
  std::optional<std::string> readLine() {
    for (;;) {
      if (const auto end = buffered_.find("\r\n"); end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 2);
        return line;
      }
      pollfd waiting{fd_, POLLIN, 0};
      if (::poll(&waiting, 1, 5000) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  std::size_t bytesSent() const { return bytesSent_; }

 private:
  int fd_;
  std::string buffered_;
  std::size_t bytesSent_ = 0;
};

// A server on 127.0.0.1 that accepts one connection and runs `script` with it on a thread of
// its own; the connection closes when the script returns.
class Server {
 public:
  explicit Server(std::function<void(Peer&)> script) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool listening = ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                           ::listen(listener_, 4) == 0 &&
                           ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    EXPECT_TRUE(listening);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, script = std::move(script)] {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 10000) <= 0) return;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      const timeval patience{5, 0};  // a client that stops reading ends the script's sending
      (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
      Peer peer(fd);
      script(peer);
      bytesSent_ = peer.bytesSent();
      ::close(fd);
    });
  }
  ~Server() {
    finish();
    ::close(listener_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const { return port_; }
  // Waits for the script to end.
  void finish() {
    if (thread_.joinable()) thread_.join();
  }
  // What the script got out before it ended: the client can hold no more than this.
  std::size_t bytesSent() {
    finish();
    return bytesSent_;
  }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<std::size_t> bytesSent_ = 0;
  std::thread thread_;
};

}  // namespace scripted
