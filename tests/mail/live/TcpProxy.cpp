#include "tests/mail/live/TcpProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace livemail {

TcpProxy::TcpProxy(int targetPort) : targetPort_(targetPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  (void)::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  (void)::listen(listener_, 8);
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = std::thread([this] { relay(); });
}

TcpProxy::~TcpProxy() {
  stopping_ = true;
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
  thread_.join();
  ::close(listener_);
  ::close(wake_);
}

void TcpProxy::cut() {
  cutRequested_ = true;
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

void TcpProxy::hold() {
  holdRequested_ = true;
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

void TcpProxy::freeze() {
  freezing_ = true;
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

void TcpProxy::thaw() { freezing_ = false; }

void TcpProxy::relay() {
  auto closeAll = [this] {
    for (const auto& pair : pairs_) {
      ::close(pair.client);
      ::close(pair.server);
    }
    pairs_.clear();
  };
  while (!stopping_) {
    std::vector<pollfd> waiting = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (auto& pair : pairs_) {
      if (freezing_) pair.frozen = true;
      waiting.push_back({pair.client, static_cast<short>(pair.frozen ? 0 : POLLIN), 0});
      waiting.push_back({pair.server, static_cast<short>(pair.held || pair.frozen ? 0 : POLLIN), 0});
    }
    if (::poll(waiting.data(), waiting.size(), 10000) <= 0) continue;
    if (waiting[1].revents & POLLIN) {
      std::uint64_t value = 0;
      (void)!::read(wake_, &value, sizeof value);
      if (cutRequested_.exchange(false)) closeAll();
      if (holdRequested_.exchange(false)) {
        for (auto& pair : pairs_) pair.held = true;
      }
      continue;
    }
    if (waiting[0].revents & POLLIN) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(targetPort_));
      if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        ::close(server);
        continue;
      }
      ++accepted_;
      pairs_.push_back({client, server, false, freezing_.load()});
      continue;
    }
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
      const int a = pairs_[i].client;
      const int b = pairs_[i].server;
      bool broken = false;
      for (const auto& [from, to, revents] : {std::tuple{a, b, waiting[2 + 2 * i].revents},
                                              std::tuple{b, a, waiting[3 + 2 * i].revents}}) {
        if (!(revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[65536];
        const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
        if (got <= 0 || ::send(to, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got) broken = true;
      }
      if (broken) {
        ::close(a);
        ::close(b);
        pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
        break;  // the poll indexes no longer match
      }
    }
  }
  closeAll();
}

}  // namespace livemail
