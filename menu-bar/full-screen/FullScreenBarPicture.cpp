/*
 * Holds the full-screen bar's state between events; ending the watch and forgetting the picture
 * are separate steps, and the fills remembered by key outlast both.
 */
#include "menu-bar/full-screen/FullScreenBarPicture.h"

#include "menu-bar/full-screen/DodiRerFullScreenReveal.h"

void FullScreenBarPicture::markBar(std::uint32_t window, bool fullScreen) {
  if (fullScreen) {
    bars_.insert(window);
  } else {
    bars_.erase(window);
  }
}

void FullScreenBarPicture::watch(std::shared_ptr<DodiRerFullScreenReveal> reveal) { reveal_ = std::move(reveal); }

void FullScreenBarPicture::stopWatching() {
  // Stopped explicitly, because dropping this shared pointer does not end a watch that another
  // owner still holds.
  if (reveal_) reveal_->stop();
  reveal_.reset();
}

platform::ImageRef FullScreenBarPicture::knownFill(const std::string& key) const {
  const auto known = knownFills_.find(key);
  return known == knownFills_.end() ? platform::ImageRef{} : known->second;
}

void FullScreenBarPicture::rememberFill(const std::string& key, const platform::ImageRef& fill) {
  if (fill) knownFills_[key] = fill;
}

void FullScreenBarPicture::forgetPicture() {
  picture_.reset();
  fill_.reset();
}
