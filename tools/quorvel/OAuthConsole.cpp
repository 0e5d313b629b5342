/*
 * Waits for a browser redirect in the background while the console goes on. The command starts a
 * listener, prints its port, parks the listener in a list shared with the callback and returns;
 * the result is printed when the wait ends.
 */
#include "tools/quorvel/OAuthConsole.h"

#include "mail/auth/LoopbackListener.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kSignInSeconds = 180;

std::string describe(const mail::LoopbackListener::Result& result) {
  // The code is a credential: say that one came, never what it is.
  if (result) return "code received (" + std::to_string(result->size()) + " characters)";
  // Only the server and listener errors carry a text worth adding; the other kinds are told by
  // their name alone.
  const mail::OAuthError& error = result.error();
  switch (error.kind) {
    case mail::OAuthError::Kind::server: return "server " + error.text;
    case mail::OAuthError::Kind::listener: return "listener " + error.text;
    case mail::OAuthError::Kind::stateMismatch: return "stateMismatch";
    case mail::OAuthError::Kind::noCode: return "noCode";
    case mail::OAuthError::Kind::timeout: return "timeout";
  }
  return "unknown";
}

}  // namespace

void addOAuthCommands(Console& console, Console::Output output) {
  // The listeners still waiting; each one leaves when its wait ends.
  auto waiting = std::make_shared<std::vector<std::shared_ptr<mail::LoopbackListener>>>();
  console.addCommand(
      "oauth", "oauth listen STATE", "wait for a sign-in's browser redirect on a loopback port",
      [output, waiting](const std::vector<std::string>& args, Console::Done done) {
        if (args.size() != 3 || args[1] != "listen") {
          output("usage: oauth listen STATE");
          done();
          return;
        }
        auto listener = mail::LoopbackListener::create();
        const auto port = listener->start();
        if (!port) {
          output("oauth: listener " + port.error().text);
          done();
          return;
        }
        output("listening on " + std::to_string(*port));
        // The list keeps the listener alive after this handler returns. It is added before the
        // wait starts, so a callback that comes early still finds its entry to remove.
        waiting->push_back(listener);
        listener->waitForCallback(args[2], kSignInSeconds,
                                  [output, waiting, weak = std::weak_ptr(listener)](mail::LoopbackListener::Result result) {
                                    output("oauth: " + describe(result));
                                    std::erase_if(*waiting, [&](const auto& held) { return held == weak.lock(); });
                                  });
        done();
      });
}
