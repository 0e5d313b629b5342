/*
 * Describes a photographed bar and the ink boxes found in it, and declares functions that take
 * these plain values and hand back new ones. A Photo and the bar's Frames give Boxes in screen
 * points, tied to their frames by id, which can then be trimmed, grown and split. The checks read
 * the boxes, or one peak value per id, and report ids, measurements or a disposition for the
 * caller to act on. What has to last from one photograph to the next, such as a RestingRightEdge
 * or the accepted peaks, is passed in by the caller.
 */
#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Where each bar item's ink lies in a photograph of the bar's glyphs, and the checks on it.
// Photographs are RGBA bytes (alpha premultiplied, rows from the top, no padding) as
// DodiRerCapture::rgba gives them; a pixel is ink when its alpha is 2 or more.
namespace DodiRerGlyphBoxes {

using Pixels = std::span<const std::uint8_t>;

struct Frame {
  std::string id;
  platform::Rect rect;
  friend bool operator==(const Frame&, const Frame&) = default;
};

struct Box {
  std::string id;
  platform::Rect rect;
  friend bool operator==(const Box&, const Box&) = default;
};

// The alpha ramp that fades the foot of a cover view.
struct FootFade {
  int startRow = 0;
  int barRows = 0;
  double scale = 2;
  [[nodiscard]] std::vector<std::uint8_t> alphas(int rows) const;
  friend bool operator==(const FootFade&, const FootFade&) = default;
};

// The rightmost box as it last rested. It applies only while the screen's right edge equals
// screenMaxX exactly.
struct RestingRightEdge {
  double screenMaxX = 0;
  platform::Rect box;
  // Width of the frame that shares the box's id, or 0 when no frame does. When it differs later,
  // the remembered box width no longer applies.
  double frameWidth = 0;
  friend bool operator==(const RestingRightEdge&, const RestingRightEdge&) = default;
};

// A photograph with where it sits on screen.
struct Photo {
  // A view, not a copy: the bytes must outlive the Photo.
  Pixels pixels;
  int widthPx = 0;
  int heightPx = 0;
  platform::Point originPt;
  double scale = 2;
  // Ask this before reading pixels: alphaAt computes an index from widthPx and checks nothing
  // itself.
  [[nodiscard]] bool usable() const;
};

// Ink boxes.
[[nodiscard]] std::vector<Frame> seedFrames(const std::vector<Frame>& frames);
[[nodiscard]] std::vector<Box> boxes(const Photo& photo, const std::vector<Frame>& frames);
[[nodiscard]] std::vector<Box> spillTrimmed(const std::vector<Box>& boxes, const std::vector<Frame>& frames,
                                            const Photo& photo, double limitPt);
[[nodiscard]] std::vector<Box> grown(const std::vector<Box>& boxes, const Photo& photo, double limitPt);
[[nodiscard]] std::vector<Box> splitOverlaps(const std::vector<Box>& boxes, const Photo& photo);
[[nodiscard]] std::vector<std::pair<std::string, std::string>> overlaps(const std::vector<Box>& boxes);

// Ink checks.
struct Peak {
  std::string id;
  int peak = 0;
};

struct Dimming {
  std::string id;
  // The accepted peak, against the one just measured in `now`.
  int was = 0;
  int now = 0;
  friend bool operator==(const Dimming&, const Dimming&) = default;
};

struct FaintEdge {
  // Points from the box's left side to its first column with a strong pixel; 0 when the outermost
  // column is already strong. `right` is the same from the other side.
  double left = 0;
  double right = 0;
  friend bool operator==(const FaintEdge&, const FaintEdge&) = default;
};

// With none, no neighbouring boxes overlap. With leftOfOwnIcons, every overlap found ends at or
// before the leftmost own box. With refuse, one reaches past it, or there is no own box to measure
// against.
struct UnresolvedOverlapDisposition {
  enum class Kind { none, leftOfOwnIcons, refuse };
  Kind kind = Kind::none;
  double maxX = 0;  // leftOfOwnIcons only
  friend bool operator==(const UnresolvedOverlapDisposition&, const UnresolvedOverlapDisposition&) = default;
};

// The boxes to go on with, and the edge to pass into the next call.
struct RestingResult {
  std::vector<Box> boxes;
  std::optional<RestingRightEdge> resting;
};

[[nodiscard]] std::vector<std::string> lostInk(const std::vector<Frame>& previousFrames,
                                               const std::set<std::string>& previouslyDrawn,
                                               const std::vector<Frame>& frames, const std::vector<Box>& boxes);
[[nodiscard]] std::vector<std::string> ownInkOffFrame(const std::vector<Box>& boxes, const std::vector<Frame>& frames,
                                                      const std::set<std::string>& own);
[[nodiscard]] UnresolvedOverlapDisposition unresolvedOverlapDisposition(const std::vector<Box>& boxes,
                                                                        const std::set<std::string>& ownIDs);
[[nodiscard]] RestingResult restoringRestingRightEdge(const std::vector<Box>& boxes, const std::vector<Frame>& frames,
                                                      double screenMaxX,
                                                      const std::optional<RestingRightEdge>& resting);
// An id without an entry does not mean crisp edges: boxes with no strong column, or wholly outside
// the photograph, are left out too.
[[nodiscard]] std::map<std::string, FaintEdge> faintEdges(const std::vector<Box>& boxes, const Photo& photo);
// The columns may come in any order; the copy is sorted inside.
[[nodiscard]] std::vector<Box> unlistedInkBoxes(const Photo& photo, std::vector<double> columnsPt, double mergeGapPt,
                                                double minWidthPt);
[[nodiscard]] std::vector<std::string> fadedIDs(const std::vector<Peak>& peaks);
[[nodiscard]] std::vector<std::string> fadedDrawnIDs(const std::vector<Peak>& peaks,
                                                     const std::set<std::string>& drawn);
[[nodiscard]] std::vector<Dimming> dimmedSinceAccepted(const std::vector<Peak>& peaks,
                                                       const std::map<std::string, int>& accepted);

// Solid (full-screen app's) bar photographs and the menus' end.
[[nodiscard]] bool barShotIsSolid(Pixels pixels);
[[nodiscard]] long long solidShotInk(Pixels pixels, int widthPx);
[[nodiscard]] std::vector<bool> solidInkColumns(Pixels pixels, int widthPx, int rows, int delta);
[[nodiscard]] std::optional<double> drawnMenusEnd(std::vector<double> candidates, std::vector<double> inkColumnsPt);
[[nodiscard]] double coveredMenusEnd(const std::vector<double>& candidates, double drawn,
                                     const std::vector<double>& inkColumnsPt);

}  // namespace DodiRerGlyphBoxes
