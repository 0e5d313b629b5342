#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class View;
}

// The opt-in diagnostics trace. It is on while the marker "ON" exists in the diagnostics
// folder (<home>/Library/Logs/Quorvel-diag); while it is off nothing reaches the disk and the
// folder is never made. Every failure here is swallowed: logging never breaks the feature
// that logs. A folder that is a symbolic link or another user's keeps diagnostics off (said
// once in the system log); our own is kept 0700. Its shots folder passes the same check before
// a picture goes in, and a file in either that is a link is never written through (each said
// once). Main thread only.
namespace DodiRerDiag {

struct ItemRect {
  std::string id;
  platform::Rect rect;
};

struct DrawnItem {
  std::string id;
  platform::Rect source;
  platform::Rect dest;
};

// One packed-cover composition: what was expected, what ink was found, what was drawn.
struct CoverReport {
  std::string reason = {};
  std::vector<ItemRect> frames = {};  // bar frames in points, in bar order
  std::vector<ItemRect> boxes = {};   // ink boxes found in the bar photo
  std::vector<DrawnItem> drawn = {};  // the first entry of an id counts
  double coverMinX = 0;
  double coverMaxX = 0;
  platform::ImageRef glyphs = {};      // may be empty
  platform::ImageRef background = {};  // may be empty
};

// Whether diagnostics are on; the marker is looked at most once every 5 s.
bool isOn();
// Appends "<stamp>  <text>\n" to cover.log while on. Launch, hand-off and put-back lines
// also go to the system log, on or off.
void line(const std::string& text);
// Describes the input event being handled.
void eventLine(const std::string& tag);
// True while on when TEST_SCREENS lists `name` (words split at white space and commas).
bool testSkips(const std::string& name);
// Writes up to two pictures into shots/; at most 400 calls write pictures in one run.
void save(const platform::ImageRef& glyphs, const platform::ImageRef& background, const std::string& tag);
void cover(const CoverReport& report);
void repaint(const std::string& reason, int drawn);
// A picture of one of our own views; does not use up the picture budget.
void saveOwnRender(platform::View& view, const std::string& tag);
void saveHiddenBar(const platform::ImageRef& image, std::uint32_t window);
// Set by an own render; the next clean cover report then also keeps its photo.
bool keepNextShots();
void setKeepNextShots(bool keep);
// The diagnostics folder, for features that read marker files of their own.
std::string dir();

// Forgets the marker cache, widths, picture count and formatter: a fresh run.
void resetForTesting();

}  // namespace DodiRerDiag
