#pragma once

#include "platform/posix/ImapIdleConfig.h"
#include "platform/posix/ImapTypes.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace posix {

class ImapConnection;

// IDLE on one mailbox over a connection of its own. A thread of the session reads the
// server's events in order and hands each to `onEvent`; IDLE is renewed, NOOPs keep the
// connection alive and a lost connection is made again with back-off. Every timer of the
// session runs on the main queue's clock, so virtual time drives it in tests.
class ImapIdleSession : public std::enable_shared_from_this<ImapIdleSession> {
 public:
  using Opener = std::function<std::expected<std::unique_ptr<ImapConnection>, ImapError>()>;
  using EventHandler = std::function<void(const ImapIdleEvent&)>;

  // `open` makes a logged-in connection with the mailbox selected; the first one is made
  // before this returns, so a refused IDLE fails at once.
  [[nodiscard]] static std::expected<std::shared_ptr<ImapIdleSession>, ImapError> start(Opener open,
                                                                                       ImapIdleConfig config,
                                                                                       EventHandler onEvent);
  ~ImapIdleSession();

  // Stops the events at once and closes the connection on the session's thread. Any thread;
  // more than once is harmless.
  void end();
  bool hasEnded() const;

  // Whether IDLE is running now, its timers armed.
  bool isIdlingForTesting() const;
  int renewalsForTesting() const;
  int reconnectsForTesting() const;
  // Tests: the spread of the reconnect delays, instead of a random draw.
  void setJitterSpreadForTesting(double spread);

 private:
  struct Shared;
  explicit ImapIdleSession(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  static void run(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
};

}  // namespace posix
