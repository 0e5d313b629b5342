#pragma once

#include "platform/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

struct Notification {
  std::string name;
  std::string object;  // sender's name, or empty
  ValueDictionary userInfo;
};

using NotificationObserver = std::function<void(const Notification&)>;

// Observers by notification name, for both centres.
class NotificationObservers {
 public:
  using Token = std::uint64_t;

  Token add(const std::string& name, NotificationObserver observer);
  void remove(Token token) { entries_.erase(token); }
  void clear() { entries_.clear(); }
  // Tells a copy of the observers, so one may add or remove observers while it runs.
  void tell(const Notification& notification) const;

 private:
  struct Entry {
    std::string name;
    NotificationObserver observer;
  };
  std::map<Token, Entry> entries_;
  Token next_ = 1;
};

// In-process notifications, delivered synchronously on the posting (main) thread.
class NotificationCenter {
 public:
  using Token = NotificationObservers::Token;
  using Observer = NotificationObserver;

  static NotificationCenter& shared();

  Token addObserver(const std::string& name, Observer observer);
  void removeObserver(Token token) { observers_.remove(token); }
  void post(const Notification& notification);
  void post(const std::string& name) { post(Notification{name, {}, {}}); }
  void removeAllForTesting() { observers_.clear(); }

 private:
  NotificationObservers observers_;
};

// Notifications between processes. Observers hear them on the main queue, after the post
// returns, as the system delivers them; a test injects a post from another process by
// calling `post` with that process's name as the object.
class DistributedCenter {
 public:
  using Token = NotificationObservers::Token;
  using Observer = NotificationObserver;

  static DistributedCenter& shared();

  Token addObserver(const std::string& name, Observer observer);
  void removeObserver(Token token) { observers_.remove(token); }
  void post(const Notification& notification, bool deliverImmediately = true);
  const std::vector<Notification>& postedForTesting() const { return posted_; }
  void removeAllForTesting();

 private:
  NotificationObservers observers_;
  std::vector<Notification> posted_;
};

}  // namespace platform
