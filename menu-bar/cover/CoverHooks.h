#pragma once

#include "platform/Icon.h"
#include "platform/Screen.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class StatusButton;
}  // namespace platform

namespace cover {

// What the cover tells and asks of its maker, filled in once by the manager; an absent one is
// skipped.
struct CoverHooks {
  using ButtonImages = std::map<const platform::StatusButton*, platform::Icon>;

  std::function<void()> onClicked;
  std::function<void(const std::string& id, bool rightClick)> onTightClicked;
  std::function<void(const std::optional<std::string>& id, bool rightClick)> onTightReleased;
  std::function<void()> onNeedsPixelRefresh;
  std::function<void()> onNeedsBackdropRefresh;
  std::function<void()> onNeedsReplan;
  std::function<void()> onTakedown;
  std::function<void()> onOverflowShieldHidden;
  std::function<std::vector<double>()> menusEndsProvider;
  std::function<double()> frontMenusEndProvider;
  std::function<std::optional<platform::Screen>()> activeBarScreen;
  std::function<bool()> barsSettling;   // absent counts as false
  std::function<bool()> canPhotograph;  // absent counts as true
  std::function<platform::StatusButton*()> modeSource;
  std::function<ButtonImages()> ownImagesNow;

  // The two providers whose absence means something other than "nothing".
  [[nodiscard]] bool canPhotographNow() const { return !canPhotograph || canPhotograph(); }
  [[nodiscard]] bool barsAreSettling() const { return barsSettling && barsSettling(); }
  // Where the menus end on each bar, none when nobody reads them.
  [[nodiscard]] std::vector<double> menusEndsNow() const {
    return menusEndsProvider ? menusEndsProvider() : std::vector<double>{};
  }
};

}  // namespace cover
