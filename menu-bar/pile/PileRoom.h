#pragma once

#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <optional>
#include <string>

// Room on the bar for an icon in the system's overflow, made by shrinking our own icons for a
// while and given back after 15 s or once the opening is done. The room is held from the
// shrink until the bar settled after the give-back; the census, the sweep and the packed cover
// wait while it is. Made and owned by the manager, which passes in what the room needs; main
// thread only.
class PileRoom {
 public:
  // What the room needs of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<bool()> tornDown;
    std::function<bool()> collapsed;
    // Whether the packed cover is shown.
    std::function<bool()> packedCoverShown;
    // Shrinks (true) or restores (false) our own icons; whether any changed. None while the
    // application has not set one.
    std::function<std::function<bool(bool shrink)>()> shrinkOwnIcons;
    // The bar settled after a give-back: what waited for it runs.
    std::function<void()> settled;
  };

  explicit PileRoom(Needs needs);
  ~PileRoom();
  PileRoom(const PileRoom&) = delete;
  PileRoom& operator=(const PileRoom&) = delete;

  // Shrinks our own icons; whether any shrank. `uncovered`: for an item the hide does not cover
  // (refused under a hide); else for one under the packed cover (refused without one).
  bool make(bool uncovered);
  // Restores our own icons when they are shrunk; the room stays held until the bar settled.
  void give(const std::string& why);

  [[nodiscard]] bool shrunk() const { return shrunk_; }
  [[nodiscard]] bool held() const { return heldSince_.has_value(); }
  [[nodiscard]] const std::optional<platform::Date>& heldSince() const { return heldSince_; }

  void setHeldSinceForTesting(std::optional<platform::Date> since) { heldSince_ = since; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  bool shrunk_ = false;
  std::optional<platform::Date> heldSince_;
  // Raised by every shrink and give-back; a deferred step acts only for its own.
  int generation_ = 0;
  platform::Lifetime lifetime_;
};
