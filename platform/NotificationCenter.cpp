#include "platform/NotificationCenter.h"

#include "platform/MainQueue.h"
#include "platform/RunLoop.h"

namespace platform {

NotificationObservers::Token NotificationObservers::add(const std::string& name, NotificationObserver observer) {
  const Token token = next_++;
  entries_.emplace(token, Entry{name, std::move(observer)});
  return token;
}

void NotificationObservers::tell(const Notification& notification) const {
  std::vector<NotificationObserver> matching;
  for (const auto& [token, entry] : entries_) {
    if (entry.name == notification.name) matching.push_back(entry.observer);
  }
  for (const auto& observer : matching) observer(notification);
}

NotificationCenter& NotificationCenter::shared() {
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer) {
  assertMainThread("NotificationCenter::addObserver");
  return observers_.add(name, std::move(observer));
}

void NotificationCenter::post(const Notification& notification) {
  assertMainThread("NotificationCenter::post");
  observers_.tell(notification);
}

DistributedCenter& DistributedCenter::shared() {
  static DistributedCenter* center = new DistributedCenter();
  return *center;
}

DistributedCenter::Token DistributedCenter::addObserver(const std::string& name, Observer observer) {
  assertMainThread("DistributedCenter::addObserver");
  return observers_.add(name, std::move(observer));
}

void DistributedCenter::post(const Notification& notification, bool) {
  assertMainThread("DistributedCenter::post");
  posted_.push_back(notification);
  MainQueue::async([notification] { DistributedCenter::shared().observers_.tell(notification); });
}

void DistributedCenter::removeAllForTesting() {
  observers_.clear();
  posted_.clear();
}

}  // namespace platform
