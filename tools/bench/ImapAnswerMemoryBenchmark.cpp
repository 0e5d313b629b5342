// One IMAP command answered by a hostile loopback server with lines of one-letter atoms: how
// much memory the client holds before it gives up. Bound: the process's peak resident size
// grows by at most four times the budget on what one command's answers may keep.
//
//   ImapAnswerMemoryBenchmark [MEGABYTES]   (the answer's size in text, 139 by default)
//
// Prints the answer's size, how the command ended, the peak growth and the bound; exits 1
// when the peak passes the bound.

#include "platform/posix/ImapConnection.h"
#include "platform/posix/ImapValue.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool sendAll(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    at += static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 139;
  const std::size_t answerBytes = megabytes << 20;

  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("listen");
    return 2;
  }
  std::string line = "* 1 FETCH (UID 1 X (";
  while (line.size() < 1'000'000) line += "a ";
  line += "))\r\n";
  std::size_t sent = 0;
  std::thread server([&] {
    const int peer = ::accept(listener, nullptr, nullptr);
    if (peer < 0) return;
    char command[256];
    if (sendAll(peer, "* OK [CAPABILITY IMAP4rev1] ready\r\n") && ::recv(peer, command, sizeof command, 0) > 0) {
      while (sent < answerBytes && sendAll(peer, line)) sent += line.size();
      (void)sendAll(peer, "a1 OK done\r\n");
    }
    ::close(peer);
  });

  const long before = peakKilobytes();
  auto connection = posix::ImapConnection::open("127.0.0.1", ntohs(address.sin_port), posix::ImapSecurity::plain);
  if (!connection) {
    std::fprintf(stderr, "open: %s\n", connection.error().description().c_str());
    return 2;
  }
  const auto done = (*connection)->run("UID FETCH 1 (X)");
  const long peakGrowth = (peakKilobytes() - before) / 1024;
  const std::string ending = done ? "succeeded, " + std::to_string(done->untagged.size()) + " responses kept"
                                  : "failed: " + done.error().text;
  (*connection)->close();
  server.join();
  ::close(listener);

  const long bound = static_cast<long>(4 * (posix::kImapMostUntaggedBytes >> 20));
  std::printf("answer %zu MB of one-letter atoms (%zu MB sent before the client stopped)\n", megabytes, sent >> 20);
  std::printf("command %s\n", ending.c_str());
  std::printf("peak growth %ld MB, bound %ld MB: %s\n", peakGrowth, bound, peakGrowth <= bound ? "within" : "PAST");
  return peakGrowth <= bound ? 0 : 1;
}
