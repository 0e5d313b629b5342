#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Image;
using ImageRef = std::shared_ptr<const Image>;
}  // namespace platform

namespace sim {

// What the simulated general pasteboard holds: items of data by type (and perhaps an image
// object), as applications put them there, with the change count that every clear moves.
// Tests and the driver write it; the platform's Pasteboard reads and writes it.
class PasteboardWorld {
 public:
  struct Item {
    std::map<std::string, std::string, std::less<>> data;
    std::vector<std::string> typeOrder;
    platform::ImageRef imageObject;
  };

  static PasteboardWorld& shared();

  // Empty, with the change count back at its start.
  void reset() {
    items_.clear();
    changeCount_ = 0;
  }
  // Empties it and moves the change count; answers the new count.
  std::int64_t clear() {
    items_.clear();
    return ++changeCount_;
  }
  // Replaces the contents with one text of the type.
  void setString(std::string text, std::string type = "public.utf8-plain-text") {
    clear();
    put(std::move(type), std::move(text));
  }
  // Adds data of the type to the first item (a new item when there is none).
  void put(std::string type, std::string bytes, std::size_t itemIndex = 0);
  void addItem(Item item) { items_.push_back(std::move(item)); }

  std::int64_t changeCount() const { return changeCount_; }
  const std::vector<Item>& items() const { return items_; }
  std::optional<std::string> string(std::string_view type) const;

 private:
  std::vector<Item> items_;
  std::int64_t changeCount_ = 0;
};

// What another application puts on the pasteboard in one copy. Each part present becomes
// data of its usual type; files become one file-URL item each; marker types carry no data.
struct PasteboardCopy {
  std::optional<std::string> text;
  std::optional<std::string> png;
  std::optional<std::string> tiff;
  std::vector<std::string> files;
  platform::ImageRef imageObject;
  std::vector<std::string> markerTypes;
  // The application in front while it copies (launched when not running); none leaves the
  // front as it is.
  std::optional<std::string> sourceBundleID;
};

// A file URL for a path, and the path of a file URL (none for any other URL).
std::string fileURLForPath(std::string_view path);
std::optional<std::string> pathOfFileURL(std::string_view url);

}  // namespace sim
