/*
 * Talks to a loopback TCP listener over real sockets to check how much of a request its handler is
 * given, which addresses reach it and what still works after cancelling. Each test opens its own
 * listener, asks it for its port, connects with connectTo and passes the socket to sendAndReadAll,
 * which closes it.
 */
#include "platform/posix/TcpListener.h"

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Connects to `address` (port set here); answers the socket, or -1 when refused.
int connectTo(sockaddr_storage address, std::uint16_t port) {
  // The address is a copy, so setting the port leaves the caller's untouched. The length has to
  // match the family's own structure, not the larger sockaddr_storage.
  socklen_t length = 0;
  if (address.ss_family == AF_INET) {
    reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
    length = sizeof(sockaddr_in);
  } else {
    reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
  }
  const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
  ::close(fd);
  return -1;
}

// Sends the request, closes only the sending half so the peer sees its end, then reads until the
// stream ends.
std::string sendAndReadAll(int fd, const std::string& request) {
  std::string_view rest = request;
  while (!rest.empty()) {
    // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a
    // closed connection into an error instead of a signal that would end the test process; the
    // reply is still read afterwards.
    const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(sent));
  }
  ::shutdown(fd, SHUT_WR);
  std::string reply;
  char buffer[4096];
  // Zero means the peer finished and a negative result means an error such as a reset. Either ends
  // the loop, so a reset shows up as a reply that is too short.
  for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return reply;
}

sockaddr_storage loopbackV4() {
  sockaddr_storage address{};
  auto& v4 = reinterpret_cast<sockaddr_in&>(address);
  v4.sin_family = AF_INET;
  v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

TEST(TcpListener, OneBoundedReceiveAndTheWholeAnswerEvenWhenMoreWasSent) {
  // Guards the sizes, which the handler writes and the test reads, in case the handler runs on
  // another thread.
  std::mutex mutex;
  std::vector<std::size_t> received;
  auto listener = posix::TcpListener::openLoopback(1024, [&](std::string_view bytes) {
    const std::lock_guard held(mutex);
    received.push_back(bytes.size());
    return posix::TcpListener::Answer{std::string(100000, 'z'), false};
  });
  ASSERT_TRUE(listener.has_value()) << listener.error().description;
  // Far more than one receive takes: the rest is dropped, and the peer still reads the
  // whole answer rather than a reset.
  const int fd = connectTo(loopbackV4(), (*listener)->port());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(sendAndReadAll(fd, std::string(300000, 'q')), std::string(100000, 'z'));
  const int again = connectTo(loopbackV4(), (*listener)->port());
  ASSERT_GE(again, 0);
  EXPECT_EQ(sendAndReadAll(again, "hi").size(), 100000u);
  const std::lock_guard held(mutex);
  // Two connections gave two handler calls, so the bytes beyond the first receive never caused
  // another.
  ASSERT_EQ(received.size(), 2u);
  // TCP keeps no message boundaries, so the first receive may bring anything from 1 byte up to the
  // limit of 1024.
  EXPECT_GE(received[0], 1u);
  EXPECT_LE(received[0], 1024u);
  EXPECT_EQ(received[1], 2u);
}

TEST(TcpListener, ListensOnLoopbackOnly) {
  auto listener = posix::TcpListener::openLoopback(64, [](std::string_view) { return posix::TcpListener::Answer{"ok"}; });
  ASSERT_TRUE(listener.has_value());
  const std::uint16_t port = (*listener)->port();
  ifaddrs* interfaces = nullptr;
  ASSERT_EQ(::getifaddrs(&interfaces), 0);
  int tried = 0;
  for (ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
    // An interface may have no address at all, and other families cannot be tried with connectTo.
    if (!entry->ifa_addr || (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6)) continue;
    sockaddr_storage address{};
    std::memcpy(&address, entry->ifa_addr,
                entry->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
    const bool loopback = address.ss_family == AF_INET
                              ? reinterpret_cast<sockaddr_in&>(address).sin_addr.s_addr == htonl(INADDR_LOOPBACK)
                              : IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<sockaddr_in6&>(address).sin6_addr);
    if (loopback || (address.ss_family == AF_INET6 &&
                     IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<sockaddr_in6&>(address).sin6_addr))) {
      continue;
    }
    ++tried;
    const int fd = connectTo(address, port);
    EXPECT_LT(fd, 0) << "reachable through " << entry->ifa_name;
    if (fd >= 0) ::close(fd);
  }
  ::freeifaddrs(interfaces);
  // Shows that the listener was alive all along, so the refusals above were not those of a dead
  // port.
  const int fd = connectTo(loopbackV4(), port);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(sendAndReadAll(fd, "x"), "ok");
  // Skipping comes last so that the loopback check runs even on a machine with no other address.
  if (tried == 0) GTEST_SKIP() << "no address but loopback to try";
}

TEST(TcpListener, CancelledListenersTakeNoOneNew) {
  auto listener = posix::TcpListener::openLoopback(64, [](std::string_view) { return posix::TcpListener::Answer{"ok"}; });
  ASSERT_TRUE(listener.has_value());
  // The system can complete a connection before the listener accepts it, so this one may still be
  // waiting in the queue when cancel is called.
  const int waiting = connectTo(loopbackV4(), (*listener)->port());
  ASSERT_GE(waiting, 0);
  (*listener)->cancel();
  // The connection the system had already completed is still served.
  EXPECT_EQ(sendAndReadAll(waiting, "x"), "ok");
  EXPECT_LT(connectTo(loopbackV4(), (*listener)->port()), 0);
}

}  // namespace
