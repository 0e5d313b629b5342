#include "platform/NotificationCenter.h"

#include "platform/MainQueue.h"
#include "platform/RunLoop.h"

#include <vector>

namespace platform {
namespace {

template <class Entry>
std::vector<std::function<void(const Notification&)>> observersFor(const std::map<std::uint64_t, Entry>& all,
                                                                   const std::string& name) {
  std::vector<std::function<void(const Notification&)>> out;
  for (const auto& [token, entry] : all) {
    if (entry.name == name) out.push_back(entry.observer);
  }
  return out;
}

}  // namespace

NotificationCenter& NotificationCenter::shared() {
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer) {
  assertMainThread("NotificationCenter::addObserver");
  const Token token = next_++;
  observers_.emplace(token, Entry{name, std::move(observer)});
  return token;
}

void NotificationCenter::removeObserver(Token token) { observers_.erase(token); }

void NotificationCenter::post(const Notification& notification) {
  assertMainThread("NotificationCenter::post");
  // A copy: an observer may add or remove observers while it runs.
  for (const auto& observer : observersFor(observers_, notification.name)) observer(notification);
}

void NotificationCenter::removeAllForTesting() { observers_.clear(); }

DistributedCenter& DistributedCenter::shared() {
  static DistributedCenter* center = new DistributedCenter();
  return *center;
}

DistributedCenter::Token DistributedCenter::addObserver(const std::string& name, Observer observer) {
  assertMainThread("DistributedCenter::addObserver");
  const Token token = next_++;
  observers_.emplace(token, Entry{name, std::move(observer)});
  return token;
}

void DistributedCenter::removeObserver(Token token) { observers_.erase(token); }

void DistributedCenter::post(const Notification& notification, bool) {
  assertMainThread("DistributedCenter::post");
  posted_.push_back(notification);
  MainQueue::async([notification] {
    DistributedCenter& center = DistributedCenter::shared();
    for (const auto& observer : observersFor(center.observers_, notification.name)) observer(notification);
  });
}

void DistributedCenter::removeAllForTesting() {
  observers_.clear();
  posted_.clear();
}

}  // namespace platform
