#pragma once

#include "platform/Geometry.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}

// Tells other processes where the packed cover draws other applications' icons, answers
// their requests for it, and hears their notices that an icon changed. Main thread.
//
// Notices come from any process, so they are read with care: every entry is type-checked,
// a notice with too many entries or over-long texts is dropped, and no notice can hand us a
// place; the places sent out come only from the cover's own layout.
namespace DodiRerAnchorBroadcast {

// Item key -> {x, y of the bar's top, width, bar height}, global points (top-left, y down).
using AnchorSet = std::map<std::string, std::vector<double>>;
using GlyphChangedCallback = std::function<void(const std::string& bundleIdentifier, bool layout)>;

inline constexpr const char* changed = "com.ovtek.Quorvel.drawnAnchors";
inline constexpr const char* request = "com.ovtek.Quorvel.requestDrawnAnchors";
inline constexpr const char* glyphChanged = "com.ovtek.Quorvel.glyphChanged";

// Bounds on what reaches us from other processes.
inline constexpr std::size_t kMaxNoticeEntries = 16;
inline constexpr std::size_t kMaxNoticeText = 1024;
// The longest item key: "exe:" and a file name of at most 255 bytes.
inline constexpr std::size_t kMaxBundleIdentifier = 4 + 255;
// Items opened from under the chevron that we keep sending, far more than a bar can hold.
inline constexpr std::size_t kMaxOpenedFrom = 256;

// Installs the request and glyph observers, once.
void begin();
// Posts `anchors` unless they are what was last published.
void publish(const AnchorSet& anchors);
// Forgets every anchor and posts the empty set (when there was anything to forget).
void clear();
// Keeps sending the chevron's rectangle for an item opened from under it.
void noteOpened(const std::string& key, const platform::Rect& under);
// Called for each usable glyph notice; assigned by the manager when it starts.
GlyphChangedCallback& onForeignGlyphChanged();

// `openedFrom` with `last` laid over it.
AnchorSet payload();
const AnchorSet& last();
const AnchorSet& openedFrom();
bool observing();

// What a glyph notice asks for; none when it names no usable application.
struct GlyphNotice {
  std::string bundleIdentifier;
  bool layout = false;
  friend bool operator==(const GlyphNotice&, const GlyphNotice&) = default;
};
std::optional<GlyphNotice> parseGlyphNotice(const platform::Notification& notice);

// Forgets everything, observers included (a test's fresh world has none).
void resetForTesting();

}  // namespace DodiRerAnchorBroadcast
