#include "mail/auth/LoopbackListener.h"

#include "mail/auth/OAuthRedirect.h"
#include "platform/MainQueue.h"
#include "platform/posix/TcpListener.h"
#include "platform/RunLoop.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace mail {

// What the listener's thread hands the main thread: the first request, once.
struct LoopbackListener::Inbox {
  std::mutex mutex;
  bool decided = false;
  std::optional<OAuthRedirect> first;
};

namespace {

constexpr std::string_view kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"></head>\n"
    "<body style=\"font-family:-apple-system,Helvetica;text-align:center;padding-top:80px\">\n"
    "<h2>Signed in</h2><p>You can close this tab and return to the app.</p></body></html>";

}  // namespace

const std::string& LoopbackListener::answer() {
  static const std::string bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                                   "Content-Length: " +
                                   std::to_string(kPage.size()) + "\r\n\r\n" + std::string(kPage);
  return bytes;
}

std::shared_ptr<LoopbackListener> LoopbackListener::create() {
  return std::shared_ptr<LoopbackListener>(new LoopbackListener());
}

LoopbackListener::LoopbackListener() : inbox_(std::make_shared<Inbox>()) {}

LoopbackListener::~LoopbackListener() {
  if (timeout_) timeout_->cancel();
}

bool LoopbackListener::listensOnIPv6ForTesting() const { return listener_ && listener_->listensOnIPv6(); }

std::expected<std::uint16_t, OAuthError> LoopbackListener::start() {
  // The thread holds only the inbox, never the listener, so it never ends this object's life.
  auto handler = [inbox = inbox_, weakSelf = weak_from_this()](std::string_view received) {
    bool decides = false;
    {
      const std::lock_guard held(inbox->mutex);
      if (!inbox->decided) {
        inbox->decided = true;
        inbox->first = OAuthRedirect::fromRequest(received);
        decides = true;
      }
    }
    // Posted before the page goes out, so the result is on its way once the browser has it.
    if (decides) {
      platform::MainQueue::async([weakSelf] {
        if (auto self = weakSelf.lock()) self->deliverIfWaiting();
      });
    }
    return posix::TcpListener::Answer{answer(), decides};
  };
  auto opened = posix::TcpListener::openLoopback(kMaxRequestBytes, std::move(handler));
  if (!opened) return std::unexpected(OAuthError::listener(opened.error().description));
  listener_ = std::move(*opened);
  port_ = listener_->port();
  return port_;
}

void LoopbackListener::waitForCallback(std::string expectedState, platform::TimeInterval timeout,
                                       std::function<void(Result)> completion) {
  platform::assertMainThread("LoopbackListener::waitForCallback");
  expectedState_ = std::move(expectedState);
  completion_ = std::move(completion);
  timeout_ = platform::MainQueue::asyncAfter(std::max(0.0, timeout), [weakSelf = weak_from_this()] {
    if (auto self = weakSelf.lock()) self->timedOut();
  });
  // A request that came before the wait is judged now that the state is known.
  platform::MainQueue::async([weakSelf = weak_from_this()] {
    if (auto self = weakSelf.lock()) self->deliverIfWaiting();
  });
}

void LoopbackListener::deliverIfWaiting() {
  if (!completion_) return;
  std::optional<OAuthRedirect> first;
  {
    const std::lock_guard held(inbox_->mutex);
    first = inbox_->first;
  }
  if (!first) return;
  finish(first->judge(expectedState_));
}

void LoopbackListener::timedOut() {
  if (!completion_) return;
  {
    // A redirect from now on no longer reaches anyone: it only gets the page.
    const std::lock_guard held(inbox_->mutex);
    inbox_->decided = true;
  }
  if (listener_) listener_->cancel();
  finish(std::unexpected(OAuthError::timeout()));
}

void LoopbackListener::finish(Result result) {
  if (timeout_) timeout_->cancel();
  timeout_.reset();
  auto completion = std::exchange(completion_, nullptr);
  if (completion) completion(std::move(result));
}

}  // namespace mail
