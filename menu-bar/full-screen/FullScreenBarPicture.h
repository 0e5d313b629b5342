#pragma once

#include "menu-bar/full-screen/FullScreenPictures.h"
#include "platform/Image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class DodiRerFullScreenReveal;

// What the cover knows of a full-screen application's bar while the cover is suspended for it:
// which bar windows are full-screen ones, the watch for the bar being pulled down, the picture
// shot of it, whether that picture is shown, whether a shot is under way, and the bar's fill
// colour, remembered per display, application and appearance. Owned by the cover; main thread only.
class FullScreenBarPicture {
 public:
  using Picture = cover::FullScreenPicture;

  [[nodiscard]] const std::set<std::uint32_t>& bars() const { return bars_; }
  void markBar(std::uint32_t window, bool fullScreen);

  [[nodiscard]] DodiRerFullScreenReveal* reveal() const { return reveal_.get(); }
  // A new watch replaces the old one.
  void watch(std::shared_ptr<DodiRerFullScreenReveal> reveal);
  void stopWatching();

  [[nodiscard]] const std::optional<Picture>& picture() const { return picture_; }
  void setPicture(std::optional<Picture> picture) { picture_ = std::move(picture); }

  [[nodiscard]] bool coverShown() const { return coverShown_; }
  void setCoverShown(bool shown) { coverShown_ = shown; }

  [[nodiscard]] bool shotInFlight() const { return shotInFlight_; }
  void setShotInFlight(bool inFlight) { shotInFlight_ = inFlight; }

  [[nodiscard]] const platform::ImageRef& fill() const { return fill_; }
  void setFill(platform::ImageRef fill) { fill_ = std::move(fill); }
  // The fill last learned under this key, or null.
  [[nodiscard]] platform::ImageRef knownFill(const std::string& key) const;
  [[nodiscard]] std::size_t knownFillCount() const { return knownFills_.size(); }
  // Keeps a fill under the key; a missing fill is not kept.
  void rememberFill(const std::string& key, const platform::ImageRef& fill);

  // The desktop bar is back: the picture and fill belong to a bar no longer there.
  void forgetPicture();

 private:
  std::set<std::uint32_t> bars_;
  std::shared_ptr<DodiRerFullScreenReveal> reveal_;
  std::optional<Picture> picture_;
  bool coverShown_ = false;
  bool shotInFlight_ = false;
  platform::ImageRef fill_;
  std::map<std::string, platform::ImageRef> knownFills_;
};
