/*
 * Registers system-wide key combinations and routes each press to the callback of the hot key it
 * belongs to. `install` reads a feature's settings and calls `create`, which makes sure the shared
 * press handler exists, registers the combination and files the object in the registry under a
 * fresh id. A press comes back carrying that id, and `fire` looks it up there. The registry and
 * the feature's own field both hold the object, so `remove` has to clear both. All of this state
 * is shared by the whole process and used without locks, on the main thread.
 */
#include "app/GlobalHotKey.h"

#include "app/AppSettings.h"
#include "platform/HotKeyCenter.h"
#include "platform/RunLoop.h"
#include "platform/SystemLog.h"

#include <limits>
#include <string>

namespace {

namespace HotKeyCenter = platform::HotKeyCenter;

constexpr std::uint32_t kSignature = HotKeyCenter::fourCharCode("TfHk");

// Type-level state, main thread only. The registry keeps registered hot keys alive.
struct TypeState {
  std::map<std::uint32_t, std::shared_ptr<GlobalHotKey>> registry;
  // Ids count upwards and aren't given out again after a removal, so a late press of a removed hot
  // key can't reach a newer one.
  std::uint32_t nextID = 1;
  bool handlerInstalled = false;
};

TypeState& state() {
  // Allocated once and never deleted, so the state stays usable even while other static objects
  // are being destroyed at exit.
  static TypeState* shared = new TypeState();
  return *shared;
}

const platform::SystemLog& log() {
  static const platform::SystemLog* shared = new platform::SystemLog(platform::kLogSubsystem, "hotkey");
  return *shared;
}

struct FeatureKeys {
  const char* enableKey;
  const char* keyCodeKey;
  const char* modifiersKey;
  // A pointer to the member, so that `install` can clear and raise the right feature's flag
  // without knowing which feature it serves.
  bool AppSettings::*conflict;
  const char* logLine;
};

FeatureKeys keysOf(GlobalHotKey::Feature feature) {
  switch (feature) {
    case GlobalHotKey::Feature::declutter:
      return {"settings.declutterHotkeyEnabled", "settings.declutterHotkeyKeyCode", "settings.declutterHotkeyModifiers",
              &AppSettings::declutterHotkeyConflict,
              "Tarnfold: declutter reveal/collapse shortcut could not be registered (likely in use by another app) - "
              "use the ‹ dropdown, or choose a different shortcut"};
    case GlobalHotKey::Feature::clipboard:
      return {"settings.clipboardHotkeyEnabled", "settings.clipboardHotkeyKeyCode", "settings.clipboardHotkeyModifiers",
              &AppSettings::clipboardHotkeyConflict,
              "Tarnfold: clipboard quick-access shortcut could not be registered (likely in use by another app) - "
              "open the panel from the menu-bar icon, or choose a different shortcut"};
    case GlobalHotKey::Feature::notes:
      return {"settings.notesHotkeyEnabled", "settings.notesHotkeyKeyCode", "settings.notesHotkeyModifiers",
              &AppSettings::notesHotkeyConflict,
              "Tarnfold: notes quick-capture shortcut could not be registered (likely in use by another app) - "
              "open Notes from the menu-bar icon, or choose a different shortcut"};
    case GlobalHotKey::Feature::quickSearch:
      return {"settings.quickSearchHotkeyEnabled", "settings.quickSearchHotkeyKeyCode",
              "settings.quickSearchHotkeyModifiers", &AppSettings::quickSearchHotkeyConflict,
              "Tarnfold: Quick Search shortcut could not be registered (likely in use by another app) - "
              "choose a different shortcut in Settings"};
  }
  return {};
}

// Stored numbers outside the unsigned 32-bit range are not key codes or flags the settings
// window writes; they register nothing.
std::optional<std::uint32_t> asUInt32(std::int64_t stored) {
  // The comparison is made in 64 bits, before narrowing: 4294967295 passes, while -1 and
  // 4294967296 give nothing instead of wrapping round to a valid-looking code.
  if (stored < 0 || stored > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(stored);
}

}  // namespace

// Each known bit is translated on its own and the results are combined: Command with Shift is
// 1048576 + 131072 = 1179648, which becomes 256 + 512 = 768. Flags with none of the four bits give
// 0, which `install` takes as having no modifier.
std::uint32_t GlobalHotKey::carbonModifiers(std::uint64_t flags) {
  std::uint32_t mask = 0;
  if (flags & 1048576u) mask |= 256;   // Command
  if (flags & 131072u) mask |= 512;    // Shift
  if (flags & 524288u) mask |= 2048;   // Option
  if (flags & 262144u) mask |= 4096;   // Control
  return mask;
}

void GlobalHotKey::installHandlerIfNeeded() {
  TypeState& type = state();
  if (type.handlerInstalled) return;
  // One handler serves all hot keys. It captures nothing and finds its target by id at press time,
  // so hot keys can come and go without it being installed again.
  const HotKeyCenter::OSStatus status = HotKeyCenter::installHandler([](const HotKeyCenter::PressEvent& event) {
    const auto hotKeyID = HotKeyCenter::hotKeyID(event);
    if (!hotKeyID) return hotKeyID.error();
    // The application event target is served by the main run loop: no hop needed.
    fire(hotKeyID->id);
    return HotKeyCenter::noErr;
  });
  if (status == HotKeyCenter::noErr) {
    // Set only on success, so after a failure the next `create` tries again.
    type.handlerInstalled = true;
    return;
  }
  log().error("Tarnfold: InstallEventHandler failed (OSStatus " + std::to_string(status) +
              ") — global hot keys will not fire");
}

std::shared_ptr<GlobalHotKey> GlobalHotKey::create(std::uint32_t keyCode, std::uint32_t carbonModifiers,
                                                   std::function<void()> onFire) {
  platform::assertMainThread("GlobalHotKey::create");
  installHandlerIfNeeded();
  TypeState& type = state();
  // Taken before the registration because the service needs the id. If id 1 is refused, the next
  // attempt uses 2.
  const std::uint32_t id = type.nextID++;
  // The constructor is private, so `std::make_shared` couldn't call it.
  std::shared_ptr<GlobalHotKey> hotKey(new GlobalHotKey(id, std::move(onFire)));
  const auto registration = HotKeyCenter::registerHotKey(keyCode, carbonModifiers, {kSignature, id});
  // Success needs both a good status and a reference, because without the reference the
  // combination could not be unregistered later.
  if (registration.status == HotKeyCenter::noErr && registration.ref) {
    hotKey->ref_ = *registration.ref;
    // Without this entry `fire` would find nothing for the id and the press would be dropped.
    type.registry[id] = hotKey;
    return hotKey;
  }
  log().error("Tarnfold: RegisterEventHotKey failed (OSStatus " + std::to_string(registration.status) +
              ") for keyCode " + std::to_string(keyCode) + " " + "carbonModifiers " + std::to_string(carbonModifiers) +
              " — combo likely claimed by another app");
  // The object never reached the registry, so its last owner is the local pointer and it is
  // destroyed on return, along with the callback.
  return nullptr;
}

void GlobalHotKey::remove(std::shared_ptr<GlobalHotKey>& hotKey) {
  if (!hotKey) return;
  if (hotKey->ref_) {
    // Nothing to do about a refusal: the registration is gone for us either way.
    (void)HotKeyCenter::unregisterHotKey(*hotKey->ref_);
    hotKey->ref_.reset();
  }
  // The caller's pointer is cleared last: it keeps the object, and so the id used for the lookup,
  // alive while the registry drops its share.
  state().registry.erase(hotKey->id_);
  hotKey.reset();
}

void GlobalHotKey::install(Feature feature, AppSettings& settings, std::shared_ptr<GlobalHotKey>& held,
                           std::function<void()> onFire) {
  const FeatureKeys keys = keysOf(feature);
  // The old registration goes first, so that a feature which keeps its combination doesn't compete
  // with itself for it.
  remove(held);
  // Cleared before the early returns below, so a shortcut that is switched off or incomplete
  // doesn't keep showing an old conflict.
  settings.*keys.conflict = false;
  if (!settings.flag(keys.enableKey)) return;
  const auto flags = asUInt32(settings.integer(keys.modifiersKey));
  // An out-of-range value and flags without a known modifier both end up as 0 and are turned away
  // by the same check.
  const std::uint32_t mask = flags ? carbonModifiers(*flags) : 0;
  if (mask == 0) return;  // a combination without a modifier would swallow a plain key everywhere
  const auto keyCode = asUInt32(settings.integer(keys.keyCodeKey));
  if (!keyCode) return;
  held = create(*keyCode, mask, std::move(onFire));
  if (held) return;
  // Reached only when `create` was tried and gave nothing; the early returns above leave the flag
  // false.
  settings.*keys.conflict = true;
  log().error(keys.logLine);
}

void GlobalHotKey::fire(std::uint32_t id) {
  const TypeState& type = state();
  const auto found = type.registry.find(id);
  if (found == type.registry.end()) return;
  // Keep the hot key alive while its callback may remove it.
  const std::shared_ptr<GlobalHotKey> hotKey = found->second;
  if (hotKey->onFire_) hotKey->onFire_();
}

std::uint32_t GlobalHotKey::nextIDForTesting() { return state().nextID; }
bool GlobalHotKey::handlerInstalledForTesting() { return state().handlerInstalled; }
bool GlobalHotKey::isInRegistryForTesting(std::uint32_t id) { return state().registry.contains(id); }
std::size_t GlobalHotKey::registryCountForTesting() { return state().registry.size(); }

void GlobalHotKey::resetForTesting() { state() = TypeState{}; }
