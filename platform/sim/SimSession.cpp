/*
 * Keeps the simulated screen lock and builds the session dictionary from it. A dictionary set for
 * testing takes the place of the built one until reset or setScreenLocked clears it. One mutex
 * guards both, as several threads may read them.
 */
#include "platform/Session.h"

#include "platform/sim/SessionWorld.h"

namespace sim {

SessionWorld& SessionWorld::shared() {
  static SessionWorld* world = new SessionWorld();  // read by threads that may outlive statics
  return *world;
}

void SessionWorld::reset() {
  std::lock_guard guard(mutex_);
  locked_ = false;
  override_.reset();
}

void SessionWorld::setScreenLocked(bool locked) {
  std::lock_guard guard(mutex_);
  locked_ = locked;
  override_.reset();
}

bool SessionWorld::screenLocked() const {
  std::lock_guard guard(mutex_);
  return locked_;
}

void SessionWorld::setDictionaryForTesting(std::optional<platform::ValueDictionary> dictionary) {
  std::lock_guard guard(mutex_);
  override_ = std::move(dictionary);
}

std::optional<platform::ValueDictionary> SessionWorld::dictionary() const {
  std::lock_guard guard(mutex_);
  if (override_) return *override_;
  platform::ValueDictionary session;
  // While unlocked the key is absent rather than false, so the caller gets an empty dictionary.
  if (locked_) session[platform::Session::kScreenIsLockedKey] = true;
  return session;
}

}  // namespace sim

namespace platform {

std::optional<ValueDictionary> Session::currentDictionary() { return sim::SessionWorld::shared().dictionary(); }

}  // namespace platform
