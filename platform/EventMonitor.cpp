#include "platform/EventMonitor.h"

#include "platform/RunLoop.h"

#include <map>

namespace platform {
namespace {

struct Monitor {
  EventMask mask = 0;
  EventMonitor::GlobalHandler global;
  EventMonitor::LocalHandler local;
};

struct Monitors {
  std::map<EventMonitor::Token, Monitor> byToken;
  EventMonitor::Token next = 1;
  EventMonitor::Tracker tracker;
};

Monitors& monitors() {
  static auto* shared = new Monitors();
  return *shared;
}

bool wants(const Monitor& monitor, const Event& event) { return (monitor.mask & eventMask(event.type)) != 0; }

}  // namespace

EventMonitor::Token EventMonitor::addGlobal(EventMask mask, GlobalHandler handler) {
  assertMainThread("EventMonitor::addGlobal");
  Monitors& all = monitors();
  const Token token = all.next++;
  all.byToken.emplace(token, Monitor{mask, std::move(handler), nullptr});
  return token;
}

EventMonitor::Token EventMonitor::addLocal(EventMask mask, LocalHandler handler) {
  assertMainThread("EventMonitor::addLocal");
  Monitors& all = monitors();
  const Token token = all.next++;
  all.byToken.emplace(token, Monitor{mask, nullptr, std::move(handler)});
  return token;
}

void EventMonitor::remove(Token token) { monitors().byToken.erase(token); }

std::size_t EventMonitor::countForTesting() { return monitors().byToken.size(); }

void EventMonitor::removeAllForTesting() {
  monitors().byToken.clear();
  monitors().tracker = nullptr;
}

void EventMonitor::setTracker(Tracker tracker) { monitors().tracker = std::move(tracker); }

bool EventMonitor::runTracker(const Event& event) {
  if (!monitors().tracker) return false;
  const Tracker tracker = monitors().tracker;
  return tracker(event);
}

void EventMonitor::deliverGlobal(const Event& event) {
  // Tokens are taken first: a handler may remove monitors, and a removed one hears no more.
  std::vector<Token> tokens;
  for (const auto& [token, monitor] : monitors().byToken) {
    if (monitor.global && wants(monitor, event)) tokens.push_back(token);
  }
  for (const Token token : tokens) {
    const auto found = monitors().byToken.find(token);
    if (found == monitors().byToken.end()) continue;
    const GlobalHandler handler = found->second.global;
    handler(event);
  }
}

std::optional<Event> EventMonitor::runLocal(const Event& event) {
  std::vector<Token> tokens;
  for (const auto& [token, monitor] : monitors().byToken) {
    if (monitor.local && wants(monitor, event)) tokens.push_back(token);
  }
  std::optional<Event> current = event;
  for (const Token token : tokens) {
    const auto found = monitors().byToken.find(token);
    if (found == monitors().byToken.end()) continue;
    const LocalHandler handler = found->second.local;
    current = handler(*current);
    if (!current) return std::nullopt;
  }
  return current;
}

}  // namespace platform
