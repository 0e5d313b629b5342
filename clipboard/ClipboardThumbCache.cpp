/*
 * Keeps an image map and a use list of picture keys in step, with a running byte total for the
 * pictures. A new picture that needs room evicts from the list's back; icon and glyph keys bypass
 * both list and total.
 */
#include "clipboard/ClipboardThumbCache.h"

#include <vector>

bool ClipboardThumbCache::isPictureKey(const std::string& key) {
  return !key.starts_with("app:") && !key.starts_with("textglyph:") && !key.starts_with("file:");
}

std::int64_t ClipboardThumbCache::bytesOf(const platform::Image& image) {
  return static_cast<std::int64_t>(image.width()) * image.height() * 4;
}

platform::ImageRef ClipboardThumbCache::find(const std::string& key) {
  const auto found = images_.find(key);
  if (found == images_.end()) return nullptr;
  if (isPictureKey(key)) pictureUse_.splice(pictureUse_.begin(), pictureUse_, found->second.use);
  return found->second.image;
}

void ClipboardThumbCache::insert(const std::string& key, platform::ImageRef image) {
  if (!image) return;
  remove(key);
  if (!isPictureKey(key)) {
    images_.emplace(key, Held{std::move(image), 0, pictureUse_.end()});
    return;
  }
  const std::int64_t bytes = bytesOf(*image);
  // At the default budget a 4096×4096 picture takes exactly 67108864 bytes and still fits.
  if (bytes > budget_) return;
  while (pictureBytes_ + bytes > budget_ && !pictureUse_.empty()) remove(pictureUse_.back());
  pictureUse_.push_front(key);
  images_.emplace(key, Held{std::move(image), bytes, pictureUse_.begin()});
  pictureBytes_ += bytes;
}

void ClipboardThumbCache::remove(const std::string& key) {
  const auto found = images_.find(key);
  if (found == images_.end()) return;
  if (isPictureKey(key)) {
    pictureBytes_ -= found->second.bytes;
    // `key` may be the list's own string, as in insert's eviction, so it must not be read after
    // this erase.
    pictureUse_.erase(found->second.use);
  }
  images_.erase(found);
}

void ClipboardThumbCache::retainPictures(const std::set<std::string>& kept) {
  // Copied out first, since remove erases from the list being walked.
  std::vector<std::string> gone;
  for (const std::string& key : pictureUse_) {
    if (!kept.contains(key)) gone.push_back(key);
  }
  for (const std::string& key : gone) remove(key);
}
