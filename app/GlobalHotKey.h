#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class AppSettings;

// One system-wide key combination, registered with the hot-key service, whose callback runs
// on the main thread when the user presses it, whichever application is in front. Main
// thread only.
class GlobalHotKey {
 public:
  // The four features that own a hot key each.
  enum class Feature { declutter, clipboard, notes, quickSearch };

  // The window system's modifier flags (as the settings store them) as the service's mask;
  // other bits are dropped.
  static std::uint32_t carbonModifiers(std::uint64_t flags);

  // Creates and registers a hot key; none when the service refuses the combination. The
  // identifier is used up either way.
  static std::shared_ptr<GlobalHotKey> create(std::uint32_t keyCode, std::uint32_t carbonModifiers,
                                              std::function<void()> onFire);
  // Unregisters `hotKey` when it is registered, drops it from the registry and clears the
  // owner's field. Nothing happens for an empty field.
  static void remove(std::shared_ptr<GlobalHotKey>& hotKey);

  // A feature's installation procedure, run at start-up and from the feature's hot-key change
  // callback: the held hot key goes, the conflict flag is cleared, and a new hot key is made
  // from the settings when the feature's shortcut is on and has a modifier. A refused
  // combination raises the conflict flag and is logged. `onFire` should hold its feature weakly.
  static void install(Feature feature, AppSettings& settings, std::shared_ptr<GlobalHotKey>& held,
                      std::function<void()> onFire);

  // Calls the callback of the live hot key `id`; unknown ids are ignored.
  static void fire(std::uint32_t id);

  std::uint32_t id() const { return id_; }

  // Type-level state, for tests.
  static std::uint32_t nextIDForTesting();
  static bool handlerInstalledForTesting();
  static bool isInRegistryForTesting(std::uint32_t id);
  static std::size_t registryCountForTesting();
  // Back to a fresh process: empty registry, ids from 1, no handler.
  static void resetForTesting();

  GlobalHotKey(const GlobalHotKey&) = delete;
  GlobalHotKey& operator=(const GlobalHotKey&) = delete;

 private:
  GlobalHotKey(std::uint32_t id, std::function<void()> onFire) : id_(id), onFire_(std::move(onFire)) {}
  static void installHandlerIfNeeded();

  std::uint32_t id_;
  std::function<void()> onFire_;
  std::optional<std::uint64_t> ref_;
};
