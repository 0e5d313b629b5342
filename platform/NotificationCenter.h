#pragma once

#include "platform/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace platform {

struct Notification {
  std::string name;
  std::string object;  // sender's name, or empty
  ValueDictionary userInfo;
};

// In-process notifications, delivered synchronously on the posting (main) thread.
class NotificationCenter {
 public:
  using Token = std::uint64_t;
  using Observer = std::function<void(const Notification&)>;

  static NotificationCenter& shared();

  Token addObserver(const std::string& name, Observer observer);
  void removeObserver(Token token);
  void post(const Notification& notification);
  void post(const std::string& name) { post(Notification{name, {}, {}}); }
  void removeAllForTesting();

 private:
  struct Entry {
    std::string name;
    Observer observer;
  };
  std::map<Token, Entry> observers_;
  Token next_ = 1;
};

// Notifications between processes. Observers hear them on the main queue, after the post
// returns, as the system delivers them; a test injects a post from another process by
// calling `post` with that process's name as the object.
class DistributedCenter {
 public:
  using Token = std::uint64_t;
  using Observer = std::function<void(const Notification&)>;

  static DistributedCenter& shared();

  Token addObserver(const std::string& name, Observer observer);
  void removeObserver(Token token);
  void post(const Notification& notification, bool deliverImmediately = true);
  const std::vector<Notification>& postedForTesting() const { return posted_; }
  void removeAllForTesting();

 private:
  struct Entry {
    std::string name;
    Observer observer;
  };
  std::map<Token, Entry> observers_;
  std::vector<Notification> posted_;
  Token next_ = 1;
};

}  // namespace platform
