/*
 * Keeps the simulated pasteboard in one process-wide PasteboardWorld and implements the platform's
 * Pasteboard on top of it. Writes add to what is there and leave the change count alone; clearing
 * empties the items and moves the count, so an application replacing the contents clears first.
 * Reads go through the items in order, and single-value reads take the first item that fits. Files
 * travel as percent-encoded file URLs, converted by a pair of functions that undo each other for
 * absolute paths.
 */
#include "platform/sim/SimPasteboard.h"

#include "platform/Image.h"
#include "platform/Pasteboard.h"
#include "platform/posix/TiffCodec.h"

#include <algorithm>

namespace sim {

PasteboardWorld& PasteboardWorld::shared() {
  static PasteboardWorld world;
  return world;
}

void PasteboardWorld::put(std::string type, std::string bytes, std::size_t itemIndex) {
  // Gaps are filled with empty items: index 2 on an empty pasteboard creates three.
  if (items_.size() <= itemIndex) items_.resize(itemIndex + 1);
  Item& item = items_[itemIndex];
  // Must precede the next statement, which moves `type` away. A type written again keeps its place
  // in the order.
  if (!item.data.contains(type)) item.typeOrder.push_back(type);
  item.data.insert_or_assign(std::move(type), std::move(bytes));
}

std::optional<std::string> PasteboardWorld::string(std::string_view type) const {
  for (const Item& item : items_) {
    const auto found = item.data.find(type);
    if (found != item.data.end()) return found->second;
  }
  return std::nullopt;
}

namespace {

// Spelled out for ASCII, so the locale plays no part. The slash stays as it is because it
// separates the path's parts.
bool isUnreservedInPath(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string fileURLForPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path) {
    // A plain char may be negative, and shifting it would give an index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreservedInPath(byte)) {
      url += c;
      continue;
    }
    // One escape per byte: a space becomes %20, and the two UTF-8 bytes of "é" become %C3%A9.
    url += '%';
    url += kHex[byte >> 4];
    url += kHex[byte & 0xF];
  }
  return url;
}

std::optional<std::string> pathOfFileURL(std::string_view url) {
  constexpr std::string_view kScheme = "file://";
  if (url.size() < kScheme.size() || !std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char a, char b) {
        return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
      })) {
    return std::nullopt;
  }
  std::string_view rest = url.substr(kScheme.size());
  // Removes nine of the ten characters matched, leaving the slash that begins the path.
  if (rest.starts_with("localhost/")) rest.remove_prefix(9);
  if (!rest.starts_with('/')) return std::nullopt;  // another host's file is no path here
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // An escape needs two more characters, so a "%4" at the end makes the whole URL invalid.
    if (i + 2 >= rest.size()) return std::nullopt;
    const int high = hexValue(rest[i + 1]);
    const int low = hexValue(rest[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "%41" this is 4 * 16 + 1 = 65, the letter A.
    const char decoded = static_cast<char>(high * 16 + low);
    // A zero byte would cut the path short in any C call.
    if (decoded == '\0') return std::nullopt;
    path += decoded;
    i += 2;
  }
  return path;
}

}  // namespace sim

namespace platform {

namespace {
sim::PasteboardWorld& world() { return sim::PasteboardWorld::shared(); }
}  // namespace

Pasteboard& Pasteboard::general() {
  static Pasteboard pasteboard;
  return pasteboard;
}

std::int64_t Pasteboard::changeCount() const { return world().changeCount(); }

std::vector<std::string> Pasteboard::types() const {
  std::vector<std::string> out;
  for (const auto& item : world().items()) {
    for (const auto& type : item.typeOrder) {
      // Several items may carry the same type; it is listed once, where it first appeared.
      if (std::find(out.begin(), out.end(), type) == out.end()) out.push_back(type);
    }
  }
  return out;
}

std::optional<std::string> Pasteboard::data(std::string_view type) const { return world().string(type); }

std::optional<std::string> Pasteboard::string(std::string_view type) const { return world().string(type); }

std::optional<std::vector<std::string>> Pasteboard::fileURLs() const {
  std::vector<std::string> paths;
  for (const auto& item : world().items()) {
    const auto url = item.data.find(typeFileURL);
    if (url == item.data.end()) continue;
    // Entries whose URL gives no path are left out, and if none remains the answer is empty rather
    // than an empty list.
    if (auto path = sim::pathOfFileURL(url->second)) paths.push_back(std::move(*path));
  }
  if (paths.empty()) return std::nullopt;
  return paths;
}

ImageRef Pasteboard::image() const {
  for (const auto& item : world().items()) {
    // Only a stored image object counts; TIFF bytes alone are not decoded here.
    if (item.imageObject) return item.imageObject;
  }
  return nullptr;
}

std::int64_t Pasteboard::clearContents() { return world().clear(); }

bool Pasteboard::setString(std::string_view text, std::string_view type) { return setData(text, type); }

bool Pasteboard::setData(std::string_view bytes, std::string_view type) {
  // Goes into the first item, next to the types already there, and replaces data of the same type.
  world().put(std::string(type), std::string(bytes));
  return true;
}

bool Pasteboard::writeFileURLs(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    sim::PasteboardWorld::Item item;
    item.data.emplace(std::string(typeFileURL), sim::fileURLForPath(path));
    item.typeOrder.emplace_back(typeFileURL);
    world().addItem(std::move(item));
  }
  return true;
}

bool Pasteboard::writeImage(const ImageRef& image) {
  if (!image) return false;
  // Encoding comes before any change, so a failure leaves the pasteboard as it was.
  auto tiff = TiffCodec::encode(*image);
  if (!tiff) return false;
  sim::PasteboardWorld::Item item;
  item.data.emplace(std::string(typeTIFF), std::move(*tiff));
  item.typeOrder.emplace_back(typeTIFF);
  // Kept beside the bytes so that image() can return this very object without decoding.
  item.imageObject = image;
  world().addItem(std::move(item));
  return true;
}

}  // namespace platform
