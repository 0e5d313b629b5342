#pragma once

#include "mail/auth/OAuthError.h"
#include "platform/Time.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace posix {
class TcpListener;
}
namespace platform {
class WorkItem;
}

namespace mail {

// The one-shot listener that takes an OAuth sign-in's redirect back from the browser. It
// listens on 127.0.0.1 and ::1 at one port the system chooses; every connection gets the
// same "Signed in" page, the first request decides the result, and after it no new
// connection is accepted. One listener serves one sign-in.
class LoopbackListener : public std::enable_shared_from_this<LoopbackListener> {
 public:
  using Result = std::expected<std::string, OAuthError>;

  // The bytes every connection gets, whatever it sent.
  static const std::string& answer();
  static constexpr std::size_t kMaxRequestBytes = 16384;

  static std::shared_ptr<LoopbackListener> create();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // Starts listening and answers the port; `listener` with the system's description when
  // the sockets cannot be opened. Called once.
  [[nodiscard]] std::expected<std::uint16_t, OAuthError> start();
  // Main thread; called once, after `start`. `completion` runs once, on the main queue:
  // with the code, or with the error of the first redirect (one that came earlier is judged
  // now, against `expectedState`), or with `timeout` when none came within `timeout`
  // seconds, after which the listener accepts nothing more.
  void waitForCallback(std::string expectedState, platform::TimeInterval timeout,
                       std::function<void(Result)> completion);

  std::uint16_t port() const { return port_; }
  bool listensOnIPv6ForTesting() const;

 private:
  struct Inbox;
  LoopbackListener();
  void deliverIfWaiting();
  void timedOut();
  void finish(Result result);

  std::unique_ptr<posix::TcpListener> listener_;
  std::shared_ptr<Inbox> inbox_;
  std::uint16_t port_ = 0;
  std::string expectedState_;
  std::function<void(Result)> completion_;
  std::shared_ptr<platform::WorkItem> timeout_;
};

}  // namespace mail
