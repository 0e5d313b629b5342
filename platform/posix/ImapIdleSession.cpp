/*
 * Keeps one IMAP connection in IDLE on a thread of its own and passes on the events the server
 * reports. start() opens the first connection on the caller's thread, then run() repeats a cycle:
 * begin IDLE, read until a timer, a stop or a failure, send DONE, perhaps send NOOP, and begin
 * again, or reconnect after a growing delay. Timers fire on the main queue and only raise an
 * atomic flag and write to an eventfd; the thread does the work. The session object and the thread
 * share the state, so the thread can finish after the session object has gone.
 */
#include "platform/posix/ImapIdleSession.h"

#include "platform/MainQueue.h"
#include "platform/posix/ImapConnection.h"
#include "platform/posix/ImapParsing.h"

#include <atomic>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace posix {

namespace {

// A connection from the session's opener; an exception on the way is a failed attempt.
template <class Shared>
std::expected<std::unique_ptr<ImapConnection>, ImapError> opened(Shared& shared) {
  try {
    // The opener is supplied by the caller and may throw. Turned into an error here, that fails
    // start() or costs one reconnect attempt, but does not end the thread.
    return shared.open();
  } catch (const std::exception& failure) {
    return std::unexpected(ImapError::unreadable(failure));
  }
}

}  // namespace

struct ImapIdleSession::Shared {
  Opener open;
  ImapIdleConfig config;
  EventHandler onEvent;
  int wakeFd = -1;

  std::mutex mutex;  // guards connection (pointer swaps) and timers
  std::unique_ptr<ImapConnection> connection;
  std::shared_ptr<platform::WorkItem> renewalTimer;
  std::shared_ptr<platform::WorkItem> noopTimer;
  std::shared_ptr<platform::WorkItem> doneTimer;
  std::shared_ptr<platform::WorkItem> reconnectTimer;
  std::shared_ptr<platform::WorkItem> settleTimer;

  std::atomic<bool> stopRequested = false;
  std::atomic<bool> renewDue = false;
  std::atomic<bool> noopDue = false;
  std::atomic<bool> doneTimedOut = false;
  std::atomic<bool> reconnectDue = false;
  std::atomic<bool> settleDue = false;
  std::atomic<bool> idling = false;
  std::atomic<int> renewals = 0;
  std::atomic<int> reconnects = 0;
  // A value outside -1 to 1 means that none is fixed, so spread() draws at random.
  std::atomic<double> fixedSpread = 2;

  ~Shared() {
    // Runs when the last owner lets go. A timer callback holds a shared pointer while it writes,
    // so the descriptor cannot be closed under it.
    if (wakeFd >= 0) ::close(wakeFd);
  }

  // Flags are raised before this call, and the waiting loops test them again after draining. A
  // wake that falls between a test and the wait leaves the eventfd readable, so the wait returns
  // at once.
  void wake() const {
    const std::uint64_t one = 1;
    (void)!::write(wakeFd, &one, sizeof one);
  }
  // One read resets the counter to zero, so several wakes merge into one. The descriptor is
  // non-blocking, so draining with nothing pending returns at once.
  void drainWake() const {
    std::uint64_t value = 0;
    (void)!::read(wakeFd, &value, sizeof value);
  }

  // A main-queue timer that raises `flag` and wakes the thread.
  std::shared_ptr<platform::WorkItem> arm(double delay, std::atomic<bool> Shared::*flag,
                                          const std::weak_ptr<Shared>& weak) {
    // The callback holds only a weak pointer: a timer still pending does not keep the state alive
    // and does nothing once it has gone.
    return platform::MainQueue::asyncAfter(delay, [weak, flag] {
      if (auto shared = weak.lock()) {
        (shared.get()->*flag) = true;
        shared->wake();
      }
    });
  }
  // The caller holds the mutex. Resetting the pointer matters as well, because run() takes a null
  // noopTimer as the sign to arm a new one.
  static void cancel(std::shared_ptr<platform::WorkItem>& timer) {
    if (timer) timer->cancel();
    timer.reset();
  }
  void cancelAll() {
    // Takes the mutex itself, which is not recursive, so it must not be called with the lock held.
    std::lock_guard lock(mutex);
    cancel(renewalTimer);
    cancel(noopTimer);
    cancel(doneTimer);
    cancel(reconnectTimer);
    cancel(settleTimer);
  }

  void deliver(const ImapResponse& response) {
    // Once a stop is requested no further handler call begins, though one already running on the
    // thread may still finish after end() returns.
    if (stopRequested) return;
    if (auto event = ImapParsing::idleEvent(response)) onEvent(*event);
  }

  // Issues IDLE and waits for the server's go-ahead.
  std::expected<void, ImapError> beginIdle(ImapConnection& connection, std::string& tag) {
    // Covers only the start of IDLE. It ends with this method, so the long wait for events that
    // follows is not cut off by the command time-out.
    const ImapConnection::DeadlineScope deadline(connection);
    auto sent = connection.sendTagged("IDLE");
    if (!sent) return std::unexpected(sent.error());
    tag = *sent;
    for (;;) {
      auto response = connection.readResponse(connection.timeouts().read);
      if (!response) return std::unexpected(response.error());
      if (response->isContinuation()) return {};
      // A tagged answer before the continuation means the server refused IDLE, so there is nothing
      // to end with DONE.
      if (!response->values.empty() && response->values[0].isAtom(tag)) {
        return std::unexpected(ImapError{ImapError::Kind::commandFailed, response->statusText()});
      }
      deliver(*response);
    }
  }

  // Sends DONE and reads to the end of the IDLE command, within the DONE time-out.
  std::expected<void, ImapError> endIdle(ImapConnection& connection, const std::string& tag,
                                         const std::weak_ptr<Shared>& weak) {
    const ImapConnection::DeadlineScope deadline(connection);
    if (auto sent = connection.sendLine("DONE"); !sent) return std::unexpected(sent.error());
    // Lowered before the timer is armed, so that an expiry from an earlier round cannot fail this
    // one. On an error return the timer stays armed until run() calls cancelAll().
    doneTimedOut = false;
    {
      std::lock_guard lock(mutex);
      doneTimer = arm(config.doneTimeout, &Shared::doneTimedOut, weak);
    }
    for (;;) {
      if (doneTimedOut) return std::unexpected(ImapError{ImapError::Kind::connection, "IDLE did not end in time"});
      // Responses that came with the last read are answered before the socket is waited on.
      const auto waited = connection.hasBufferedLine()
                              ? ByteStream::Wait::readable
                              : connection.stream().waitReadable(wakeFd, connection.timeouts().read);
      if (waited == ByteStream::Wait::timedOut) {
        return std::unexpected(ImapError{ImapError::Kind::connection, "IDLE did not end"});
      }
      // The wake may have been meant for a stop, a renewal or a NOOP. Draining it loses nothing,
      // since their flags stay raised for run(); only doneTimedOut matters in this loop.
      if (waited == ByteStream::Wait::woken) {
        drainWake();
        continue;
      }
      auto response = connection.readResponse(connection.timeouts().read);
      if (!response) return std::unexpected(response.error());
      if (!response->values.empty() && response->values[0].isAtom(tag)) {
        std::lock_guard lock(mutex);
        cancel(doneTimer);
        return {};
      }
      // Events can still arrive between DONE and the tagged answer, and they are passed on like
      // those during IDLE.
      deliver(*response);
    }
  }

  double spread() const {
    const double fixed = fixedSpread;
    if (fixed >= -1 && fixed <= 1) return fixed;
    static thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(-1.0, 1.0)(engine);
  }
};

std::expected<std::shared_ptr<ImapIdleSession>, ImapError> ImapIdleSession::start(Opener open, ImapIdleConfig config,
                                                                                 EventHandler onEvent) {
  auto shared = std::make_shared<Shared>();
  shared->open = std::move(open);
  shared->config = config;
  shared->onEvent = std::move(onEvent);
  shared->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (shared->wakeFd < 0) return std::unexpected(ImapError{ImapError::Kind::connection, "cannot make a wake-up event"});
  auto connection = opened(*shared);
  if (!connection) return std::unexpected(connection.error());
  // Checked once, on the first connection, so that the caller learns of it from start() and no
  // thread is begun.
  if (!(*connection)->hasCapability("IDLE")) {
    (*connection)->close();
    return std::unexpected(ImapError{ImapError::Kind::commandFailed, "server does not offer IDLE"});
  }
  // No lock is needed yet, as the thread that shares this state starts on the next line.
  shared->connection = std::move(*connection);
  // The lambda's copy of the pointer keeps the state alive until run() returns, which a detached
  // thread depends on.
  std::thread([shared] { run(shared); }).detach();
  return std::shared_ptr<ImapIdleSession>(new ImapIdleSession(shared));
}

ImapIdleSession::~ImapIdleSession() { end(); }

void ImapIdleSession::end() {
  // Only the first call wakes the thread. Nothing waits for it to finish, so the DONE and LOGOUT
  // may go out after this returns.
  if (shared_->stopRequested.exchange(true)) return;
  shared_->wake();
}

bool ImapIdleSession::hasEnded() const { return shared_->stopRequested; }
bool ImapIdleSession::isIdlingForTesting() const { return shared_->idling; }
int ImapIdleSession::renewalsForTesting() const { return shared_->renewals; }
int ImapIdleSession::reconnectsForTesting() const { return shared_->reconnects; }
void ImapIdleSession::setJitterSpreadForTesting(double spread) { shared_->fixedSpread = spread; }

void ImapIdleSession::run(const std::shared_ptr<Shared>& shared) {
  const std::weak_ptr<Shared> weak = shared;
  int failedAttempts = 0;
  auto closeConnection = [&] {
    std::unique_ptr<ImapConnection> connection;
    {
      std::lock_guard lock(shared->mutex);
      // The pointer is taken out under the lock but closed outside it, because close() can wait
      // seconds for the server's goodbye.
      connection = std::move(shared->connection);
    }
    if (connection) connection->close();
  };

  while (!shared->stopRequested) {
    ImapConnection* connection = nullptr;
    {
      std::lock_guard lock(shared->mutex);
      // The raw pointer is used without the lock below. That holds because after start() only this
      // thread replaces or closes the connection.
      connection = shared->connection.get();
    }
    std::string tag;
    std::expected<void, ImapError> outcome;
    // A failure thrown anywhere in one round of IDLE (an answer no reader foresaw) counts as
    // a lost connection: the thread, and the program, go on.
    try {
      if (!connection) {
        // Reached when the last reopening failed. Treating it as a failed round leads to the next,
        // longer delay.
        outcome = std::unexpected(ImapError{ImapError::Kind::connection, "not connected"});
      } else {
        outcome = shared->beginIdle(*connection, tag);
      }
      if (outcome) {
        // Reset only once IDLE is accepted, so a server that lets the session connect but refuses
        // IDLE still faces growing delays.
        failedAttempts = 0;
        {
          std::lock_guard lock(shared->mutex);
          Shared::cancel(shared->renewalTimer);
          shared->renewalTimer = shared->arm(shared->config.renewalInterval, &Shared::renewDue, weak);
          // The renewal timer starts afresh with each IDLE, but this one runs on across renewals.
          // With the defaults, IDLE is renewed after 285 s and the NOOP falls due at about 300 s,
          // early in the second IDLE.
          if (!shared->noopTimer) shared->noopTimer = shared->arm(shared->config.noopInterval, &Shared::noopDue, weak);
        }
        shared->idling = true;
        // Reads events until a timer or a stop asks the IDLE to end, or the connection fails.
        while (outcome && !shared->stopRequested && !shared->renewDue && !shared->noopDue) {
          // Responses that came together are delivered at once, not when the next bytes come.
          const auto waited = connection->hasBufferedLine() ? ByteStream::Wait::readable
                                                            : connection->stream().waitReadable(shared->wakeFd, 3600);
          if (waited == ByteStream::Wait::woken) {
            shared->drainWake();
            continue;
          }
          // The hour is only an upper limit on one wait. Running out of it is no failure, and the
          // flags are tested again.
          if (waited == ByteStream::Wait::timedOut) continue;
          auto response = connection->readResponse(connection->timeouts().read);
          if (!response) {
            outcome = std::unexpected(response.error());
            break;
          }
          if (response->isUntagged() && response->values.size() > 1 && response->values[1].isAtom("BYE")) {
            outcome = std::unexpected(ImapError{ImapError::Kind::connection, "server ended the session"});
            break;
          }
          // The tag can only come back here unasked, as DONE has not been sent. The session then
          // reconnects instead of reusing the connection.
          if (!response->values.empty() && response->values[0].isAtom(tag)) {
            outcome = std::unexpected(ImapError{ImapError::Kind::connection, "server ended IDLE"});
            break;
          }
          shared->deliver(*response);
        }
        shared->idling = false;
        if (outcome && shared->stopRequested) {
          (void)shared->endIdle(*connection, tag, weak);
          break;
        }
        if (outcome) {
          const bool renewing = shared->renewDue.exchange(false);
          outcome = shared->endIdle(*connection, tag, weak);
          if (outcome && renewing) ++shared->renewals;
          // Read after endIdle(), so a NOOP that fell due while IDLE was ending is sent in this
          // round.
          bool noop = shared->noopDue.exchange(false);
          if (outcome && !noop && shared->config.noopAfterIdle) {
            // The NOOP that follows each end of IDLE waits its short delay on the main clock.
            shared->settleDue = false;
            {
              std::lock_guard lock(shared->mutex);
              shared->settleTimer = shared->arm(shared->config.noopAfterIdleDelay, &Shared::settleDue, weak);
            }
            while (!shared->stopRequested && !shared->settleDue) {
              pollfd waiting{shared->wakeFd, POLLIN, 0};
              (void)::poll(&waiting, 1, 3600 * 1000);
              shared->drainWake();
            }
            noop = !shared->stopRequested;
          }
          if (outcome && noop) {
            auto done = connection->run("NOOP");
            if (done) {
              for (const auto& response : done->untagged) shared->deliver(response);
            } else {
              outcome = std::unexpected(done.error());
            }
            std::lock_guard lock(shared->mutex);
            // Clearing the timer lets the next IDLE arm a full interval, counted from this NOOP.
            Shared::cancel(shared->noopTimer);
          }
          // Back to a new IDLE on the same connection; only a failure goes on to the reconnect
          // below.
          if (outcome) continue;
        }
      }
    } catch (const std::exception& failure) {
      // A throw can skip the line that normally clears this after the reading loop.
      shared->idling = false;
      outcome = std::unexpected(ImapError::unreadable(failure));
    }
    if (shared->stopRequested) break;

    // The connection failed: wait out the back-off, then connect again.
    closeConnection();
    // The old connection's timers go before the reconnect timer is armed, as this would cancel
    // that one too.
    shared->cancelAll();
    ++failedAttempts;
    shared->reconnectDue = false;
    {
      std::lock_guard lock(shared->mutex);
      // With the defaults the delays before jitter are 1, 2, 4 and so on up to 64 s, then 120 s
      // from the eighth failure. A fourth failure with a spread of 0.5 waits 8 * (1 + 0.2 * 0.5) =
      // 8.8 s.
      shared->reconnectTimer =
          shared->arm(shared->config.reconnectDelay(failedAttempts, shared->spread()), &Shared::reconnectDue, weak);
    }
    while (!shared->stopRequested && !shared->reconnectDue) {
      pollfd waiting{shared->wakeFd, POLLIN, 0};
      (void)::poll(&waiting, 1, 3600 * 1000);
      shared->drainWake();
    }
    if (shared->stopRequested) break;
    // Opened without the lock, as it may take long. A stop requested meanwhile is seen by the
    // outer loop, and the cleanup below closes the fresh connection.
    auto fresh = opened(*shared);
    if (fresh) {
      ++shared->reconnects;
      std::lock_guard lock(shared->mutex);
      shared->connection = std::move(*fresh);
    }
  }
  shared->cancelAll();
  closeConnection();
}

}  // namespace posix
