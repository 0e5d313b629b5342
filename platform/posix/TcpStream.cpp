/*
 * Opens client TCP connections and moves bytes over a non-blocking socket, turning would-block
 * results into poll waits with a time-out. connect resolves the host, tries its addresses through
 * connectOne and hands the first connected descriptor to a TcpStream, which closes it on
 * destruction. readSome and writeAll try the system call first and wait only when it would block,
 * checking broken_ and the deadline on each pass. interrupt ends such a wait from another thread.
 */
#include "platform/posix/TcpStream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace posix {
namespace {

// Rounds up, so that a short positive wait does not become a poll of 0 ms that returns at once:
// 0.0004 s gives 1. The cap of one day, 86400000 ms, keeps the cast within int.
int toMilliseconds(double seconds) {
  if (seconds <= 0) return 0;
  if (seconds > 86400) return 86400 * 1000;
  return static_cast<int>(std::ceil(seconds * 1000));
}

// A non-blocking connect to one address, finished within the time-out; the socket stays
// non-blocking. -1 with errno set on failure.
int connectOne(const addrinfo& address, double timeoutSeconds) {
  const int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  pollfd waiting{fd, POLLOUT, 0};
  const int ready = ::poll(&waiting, 1, toMilliseconds(timeoutSeconds));
  // Stands if poll ends without the socket being ready. Otherwise getsockopt overwrites it, with 0
  // for a completed connect; readiness alone proves nothing, as a refused connect ends the wait
  // too.
  int failure = ETIMEDOUT;
  if (ready > 0) {
    socklen_t length = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) failure = errno;
  }
  if (failure != 0) {
    ::close(fd);
    errno = failure;
    return -1;
  }
  return fd;
}

}  // namespace

std::expected<std::unique_ptr<TcpStream>, StreamError> TcpStream::connect(const std::string& host, std::uint16_t port,
                                                                         double timeoutSeconds) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int failed = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); failed != 0) {
    return std::unexpected(StreamError{StreamError::Kind::connect,
                                       "cannot resolve " + host + ": " + ::gai_strerror(failed)});
  }
  int lastError = ECONNREFUSED;
  int fd = -1;
  // Each attempt gets the full time-out, so two silent addresses at 5 s take about 10 s. Only the
  // last failure is reported.
  for (const addrinfo* address = found; address && fd < 0; address = address->ai_next) {
    fd = connectOne(*address, timeoutSeconds);
    if (fd < 0) lastError = errno;
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    return std::unexpected(StreamError{StreamError::Kind::connect, "cannot connect to " + host + ":" + service + ": " +
                                                                       std::strerror(lastError)});
  }
  const int on = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return std::unique_ptr<TcpStream>(new TcpStream(fd));
}

TcpStream::~TcpStream() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns as soon as some bytes are there, often fewer than capacity. capacity must be above zero:
// recv answers 0 for an empty buffer, which is taken here for the server's close.
std::expected<std::size_t, StreamError> TcpStream::readSome(char* buffer, std::size_t capacity, double timeoutSeconds) {
  for (;;) {
    if (broken_) return std::unexpected(StreamError{StreamError::Kind::closed, "connection closed"});
    if (deadlinePassed()) return std::unexpected(deadlineError());
    const ssize_t got = ::recv(fd_, buffer, capacity, 0);
    if (got > 0) return static_cast<std::size_t>(got);
    if (got == 0) return std::unexpected(StreamError{StreamError::Kind::closed, "connection closed by the server"});
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      return std::unexpected(StreamError{StreamError::Kind::io, std::string("read failed: ") + std::strerror(errno)});
    }
    const Wait waited = waitReadable(-1, timeoutSeconds);
    if (waited == Wait::timedOut && deadlinePassed()) return std::unexpected(deadlineError());
    if (waited == Wait::timedOut) return std::unexpected(StreamError{StreamError::Kind::timedOut, "read timed out"});
  }
}

// If send takes 4 of 10 bytes, the next pass offers the other 6. After an error part of the bytes
// may already be sent, and the caller is not told how many.
std::expected<void, StreamError> TcpStream::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    if (broken_) return std::unexpected(StreamError{StreamError::Kind::closed, "connection closed"});
    if (deadlinePassed()) return std::unexpected(deadlineError());
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitWritable(kWriteTimeout)) {
        if (deadlinePassed()) return std::unexpected(deadlineError());
        return std::unexpected(StreamError{StreamError::Kind::timedOut, "write timed out"});
      }
      continue;
    }
    return std::unexpected(StreamError{StreamError::Kind::io, std::string("write failed: ") + std::strerror(errno)});
  }
  return {};
}

// A wake wins over waiting data and is left unread, so the caller has to drain wakeFd. Hang-ups
// and errors on the socket count as readable, so that the next recv reports them.
ByteStream::Wait TcpStream::waitReadable(int wakeFd, double timeoutSeconds) {
  pollfd waiting[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(waiting, wakeFd >= 0 ? 2 : 1, toMilliseconds(withinDeadline(timeoutSeconds)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Wait::timedOut;
    if (wakeFd >= 0 && (waiting[1].revents & POLLIN)) return Wait::woken;
    return Wait::readable;
  }
}

bool TcpStream::waitWritable(double timeoutSeconds) {
  pollfd waiting{fd_, POLLOUT, 0};
  for (;;) {
    const int ready = ::poll(&waiting, 1, toMilliseconds(withinDeadline(timeoutSeconds)));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

void TcpStream::interrupt() {
  // Set before the shutdown, so that a reader woken by it finds the flag and does not blame the
  // server for the close.
  broken_ = true;
  (void)::shutdown(fd_, SHUT_RDWR);
}

bool TcpStream::isOpen() const {
  if (broken_) return false;
  // A peer that closed leaves the socket readable with nothing to read (or an error).
  pollfd probe{fd_, POLLIN, 0};
  if (::poll(&probe, 1, 0) <= 0) return true;
  if (probe.revents & (POLLERR | POLLHUP)) return false;
  char byte = 0;
  // Peeking leaves the byte for the next readSome. Unread data counts as open, even if the peer
  // closed after sending it.
  const ssize_t peeked = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

bool TcpStream::isLoopbackHost(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  std::string bare = host;
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  return ::inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace posix
