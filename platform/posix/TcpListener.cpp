#include "platform/posix/TcpListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace posix {
namespace {

constexpr int kBacklog = 16;

NetworkError errorFromErrno(const std::string& what) {
  const int code = errno;
  return NetworkError{code, what + ": " + std::strerror(code)};
}

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A bound, listening loopback socket of `family` at `port` (0: the system chooses), or -1.
int listenOn(int family, std::uint16_t port) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  const int on = 1;
  (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  int bound = -1;
  if (family == AF_INET) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } else {
    // Only ::1: never a dual-stack socket that could widen to other addresses.
    (void)::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(port);
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  if (bound != 0 || ::listen(fd, kBacklog) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

std::uint16_t portOf(int ipv4) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(ipv4, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

void sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;  // the peer went away; nothing more to tell it
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

struct Connection {
  int fd = -1;
  // Answered and half-closed: what the peer still sends is dropped until it closes, so
  // that closing never resets the answer away before the peer has read it.
  bool answered = false;
};

}  // namespace

std::expected<std::unique_ptr<TcpListener>, NetworkError> TcpListener::openLoopback(std::size_t maxReceive,
                                                                                   Handler handler) {
  int ipv4 = listenOn(AF_INET, 0);
  if (ipv4 < 0) return std::unexpected(errorFromErrno("cannot listen on 127.0.0.1"));
  const std::uint16_t port = portOf(ipv4);
  if (port == 0) {
    auto error = errorFromErrno("cannot read the listening port");
    closeQuietly(ipv4);
    return std::unexpected(std::move(error));
  }
  // A browser may resolve "localhost" to ::1 first; without IPv6 the IPv4 socket serves alone.
  const int ipv6 = listenOn(AF_INET6, port);
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    auto error = errorFromErrno("cannot make the listener's wake-up");
    closeQuietly(ipv4);
    int v6 = ipv6;
    closeQuietly(v6);
    return std::unexpected(std::move(error));
  }
  return std::unique_ptr<TcpListener>(new TcpListener(ipv4, ipv6, wake, port, maxReceive, std::move(handler)));
}

TcpListener::TcpListener(int ipv4, int ipv6, int wake, std::uint16_t port, std::size_t maxReceive, Handler handler)
    : ipv4_(ipv4), ipv6_(ipv6), wake_(wake), port_(port), hasIPv6_(ipv6 >= 0), maxReceive_(maxReceive), handler_(std::move(handler)) {
  thread_ = std::thread([this] { serve(); });
}

TcpListener::~TcpListener() {
  stopRequested_ = true;
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  closeQuietly(ipv4_);
  closeQuietly(ipv6_);
  closeQuietly(wake_);
}

void TcpListener::cancel() {
  cancelRequested_ = true;
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

void TcpListener::serve() {
  std::vector<Connection> connections;
  bool accepting = true;
  std::vector<char> buffer(maxReceive_ > 0 ? maxReceive_ : 1);

  const auto acceptWaiting = [&](int listening) {
    while (listening >= 0) {
      const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // EAGAIN: none left (or a failure that the next poll meets again)
      }
      connections.push_back(Connection{fd});
    }
  };
  // Serves what the system has already connected, then closes the listening sockets.
  const auto stopAccepting = [&] {
    if (!accepting) return;
    accepting = false;
    acceptWaiting(ipv4_);
    acceptWaiting(ipv6_);
    closeQuietly(ipv4_);
    closeQuietly(ipv6_);
  };

  while (!stopRequested_) {
    if (cancelRequested_) stopAccepting();
    std::vector<pollfd> watched;
    watched.push_back({wake_, POLLIN, 0});
    if (accepting) {
      watched.push_back({ipv4_, POLLIN, 0});
      if (ipv6_ >= 0) watched.push_back({ipv6_, POLLIN, 0});
    }
    const std::size_t firstConnection = watched.size();
    for (const Connection& connection : connections) watched.push_back({connection.fd, POLLIN, 0});

    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[0].revents) {
      std::uint64_t count = 0;
      (void)!::read(wake_, &count, sizeof count);
    }
    // Checked again after the wait: a cancel made before a peer spoke must be in force by
    // the time that peer hears back.
    if (cancelRequested_) stopAccepting();
    for (std::size_t index = 1; index < firstConnection && accepting; ++index) {
      if (watched[index].revents) acceptWaiting(watched[index].fd);
    }
    for (std::size_t index = firstConnection; index < watched.size(); ++index) {
      if (!watched[index].revents || stopRequested_) continue;
      Connection& connection = connections[index - firstConnection];
      const ssize_t got = ::recv(connection.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (connection.answered) {
        if (got <= 0) closeQuietly(connection.fd);
        continue;
      }
      const std::string_view received(buffer.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
      const Answer answer = handler_(received);
      const int fd = connection.fd;
      // Closed to newcomers before this peer hears back, so nobody connects after the decision.
      if (answer.stopAccepting) stopAccepting();
      Connection& answered = connections[index - firstConnection];
      sendAll(fd, answer.bytes);
      if (got <= 0) {
        closeQuietly(answered.fd);
      } else {
        ::shutdown(fd, SHUT_WR);
        answered.answered = true;
      }
    }
    std::erase_if(connections, [](const Connection& connection) { return connection.fd < 0; });
  }
  for (Connection& connection : connections) closeQuietly(connection.fd);
}

}  // namespace posix
