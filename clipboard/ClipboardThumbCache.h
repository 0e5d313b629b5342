#pragma once

#include "platform/Image.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

// The clipboard panel's row and preview images by key. Icons and glyphs ("app:…",
// "textglyph:…", "file:…") are few and small and stay; decoded pictures, keyed by their file
// name, are held least recently used first within a byte budget, so a long history cannot grow
// the panel's memory without end.
class ClipboardThumbCache {
 public:
  static constexpr std::int64_t kPictureBudget = 64ll * 1024 * 1024;

  explicit ClipboardThumbCache(std::int64_t pictureBudget = kPictureBudget) : budget_(pictureBudget) {}

  // The image under `key`, marked as just used; empty when none is held.
  platform::ImageRef find(const std::string& key);
  // Keeps the image; a picture that alone exceeds the budget is not kept.
  void insert(const std::string& key, platform::ImageRef image);
  void remove(const std::string& key);
  // Drops every picture whose key is not in `kept`; icons and glyphs stay.
  void retainPictures(const std::set<std::string>& kept);

  std::int64_t pictureBytes() const { return pictureBytes_; }
  std::size_t count() const { return images_.size(); }
  static bool isPictureKey(const std::string& key);

 private:
  struct Held {
    platform::ImageRef image;
    std::int64_t bytes = 0;
    std::list<std::string>::iterator use;  // in `pictureUse_`; unused for icons and glyphs
  };
  static std::int64_t bytesOf(const platform::Image& image);

  std::int64_t budget_;
  std::int64_t pictureBytes_ = 0;
  std::map<std::string, Held> images_;
  std::list<std::string> pictureUse_;  // most recently used first
};
