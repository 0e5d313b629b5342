#pragma once

#include "menu-bar/copies/CopyRecords.h"
#include "menu-bar/cover/DisplayID.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class DodiRerCoverPanel;

// Lets clicks through the cover and its copies while a press on a drawn icon is replayed onto
// the real item, and tells which window such a click reaches. Made and owned by the cover, which
// passes in its panels and what holds them back; main thread only.
class ClickThrough {
 public:
  struct Needs {
    // The copies on other displays.
    const std::map<cover::DisplayID, cover::Mirror>& copies;
    // The main cover's panel; none when it has not been made.
    std::function<DodiRerCoverPanel*()> coverPanel;
    std::function<bool()> coverShown;
    // The cover is paused for a solid bar; the full-screen bar picture is shown.
    std::function<bool()> suspendedForSolidBar;
    std::function<bool()> fullScreenCoverShown;
  };

  explicit ClickThrough(Needs needs);

  // The cover panel and every copy stop catching mouse events.
  void begin();
  // Undoes begin, except where a solid bar holds the panels back.
  void end();
  // The number of the window a click at `global` would reach while the cover lets clicks
  // through; none while it is not shown, has no panel, still catches clicks, or the window
  // there is one of the cover's own.
  [[nodiscard]] std::optional<std::uint32_t> destination(platform::Point global) const;

 private:
  Needs needs_;
};
