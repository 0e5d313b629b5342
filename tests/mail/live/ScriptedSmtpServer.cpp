#include "tests/mail/live/ScriptedSmtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace livemail {
namespace {

// A client that stalls this long is dropped, so a broken test never hangs the server.
constexpr int kQuietMilliseconds = 10'000;

void sendText(int client, const std::string& text) {
  const std::string line = text + "\r\n";
  (void)!::send(client, line.data(), line.size(), MSG_NOSIGNAL);
}

}  // namespace

ScriptedSmtpServer::ScriptedSmtpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Bound but not listening: connections to the port are refused, as to a server that is down.
  (void)::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ScriptedSmtpServer::~ScriptedSmtpServer() {
  stopping_ = true;
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
  ::close(wake_);
}

void ScriptedSmtpServer::open() {
  if (thread_.joinable()) return;
  (void)::listen(listener_, 8);
  thread_ = std::thread([this] { serve(); });
}

void ScriptedSmtpServer::answerOnce(const std::string& step, const std::string& reply) {
  std::lock_guard lock(mutex_);
  script_[step].push_back(reply);
}

std::vector<std::string> ScriptedSmtpServer::accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::string ScriptedSmtpServer::replyFor(const std::string& step, const std::string& willing) {
  std::lock_guard lock(mutex_);
  auto& queued = script_[step];
  if (queued.empty()) return willing;
  std::string reply = queued.front();
  queued.pop_front();
  return reply;
}

void ScriptedSmtpServer::serve() {
  while (!stopping_) {
    pollfd waiting[] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(waiting, 2, 1000) <= 0 || (waiting[1].revents & POLLIN)) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++connections_;
    converse(client);
    ::close(client);
  }
}

void ScriptedSmtpServer::converse(int client) {
  std::string buffered;
  // The next CRLF-ended line, or none once the client is gone or quiet for too long.
  auto readLine = [&](std::string& line) {
    for (;;) {
      if (const auto end = buffered.find("\r\n"); end != std::string::npos) {
        line = buffered.substr(0, end);
        buffered.erase(0, end + 2);
        return true;
      }
      pollfd waiting[] = {{client, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(waiting, 2, kQuietMilliseconds) <= 0 || (waiting[1].revents & POLLIN)) return false;
      char chunk[4096];
      const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
      if (got <= 0) return false;
      buffered.append(chunk, static_cast<std::size_t>(got));
    }
  };
  // A reply outside class 2 and 3 ends the exchange the way a real server's refusal does:
  // the client gives up and says QUIT.
  auto answer = [&](const std::string& step, const std::string& willing) {
    const std::string reply = replyFor(step, willing);
    sendText(client, reply);
    return reply[0] == '2' || reply[0] == '3';
  };
  if (!answer("greeting", "220 scripted ready")) return;
  std::string line;
  while (readLine(line)) {
    const std::string verb = line.substr(0, line.find_first_of(" :"));
    if (verb == "EHLO") {
      const std::string reply = replyFor("EHLO", "");
      sendText(client, reply.empty() ? "250-scripted\r\n250 AUTH PLAIN" : reply);
    } else if (verb == "AUTH") {
      answer("AUTH", "235 2.7.0 accepted");
    } else if (verb == "MAIL") {
      answer("MAIL", "250 2.1.0 ok");
    } else if (verb == "RCPT") {
      answer("RCPT", "250 2.1.5 ok");
    } else if (verb == "DATA") {
      if (!answer("DATA", "354 go ahead")) continue;
      std::string message;
      while (readLine(line) && line != ".") message += (line.starts_with("..") ? line.substr(1) : line) + "\r\n";
      if (answer("message", "250 2.0.0 queued")) {
        std::lock_guard lock(mutex_);
        accepted_.push_back(message);
      }
    } else if (verb == "QUIT") {
      sendText(client, "221 bye");
      return;
    } else {
      sendText(client, "500 unknown command");
    }
  }
}

}  // namespace livemail
