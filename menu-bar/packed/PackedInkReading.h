#pragma once

#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/DodiRerTightPlan.h"
#include "menu-bar/packed/TightCoverGap.h"
#include "menu-bar/packed/TightPresentationWork.h"
#include "menu-bar/packed/TightState.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class PackedCover;
struct DodiRerCaptureSet;
namespace platform {
class WorkItem;
}  // namespace platform

// The packed cover's first look at a photograph: where each icon's ink lies, whether the photo
// may be packed at all (a solid bar, lost, fainter or overlapping ink, no bar in it) and the
// removal of the highlight behind an open item. Remembers what it learned across photographs
// (the brightness last accepted, each place's normal glyph box, the resting right edge) and asks
// for another photograph when one is worth it. Owned by the cover; main thread only.
class PackedInkReading {
 public:
  struct Needs {
    // The packed cover: its record while one is shown, to compare a new photograph with, and the
    // operation refusals are logged under ("showTight", "refreshTightPixels", …).
    const PackedCover& packed;
    // Some cover is up.
    std::function<bool()> coverShown;
    // The cover is paused for a full-screen application's solid bar; pause; resume.
    std::function<bool()> suspendedForSolidBar;
    std::function<void(const std::string& reason)> suspendForSolidBar;
    std::function<void()> resumeAfterSolidBar;
    // One photograph of the settled bar a little later; one pixel photograph now.
    std::function<void()> scheduleSettleRefresh;
    std::function<void()> refreshPixels;
    // The menu-bar window at the screen's left edge, and noting it as a full-screen app's bar or not.
    std::function<std::optional<std::uint32_t>(double atX, const platform::Screen& on)> barWindow;
    std::function<void(std::uint32_t window, bool fullScreen)> markBar;
    // The system greys that screen's bar now (a click's prediction first, then the window server).
    std::function<bool(const platform::Screen&)> barIsDimmed;
  };

  // Where an icon's ink lies in its box when drawn without a highlight.
  struct NormalGlyphBox {
    double dx = 0;
    double width = 0;
  };

  explicit PackedInkReading(Needs needs);
  ~PackedInkReading();
  PackedInkReading(const PackedInkReading&) = delete;
  PackedInkReading& operator=(const PackedInkReading&) = delete;

  // The first phase of a presentation: where each requested item's ink lies in the photograph,
  // and the checks that it can be packed (a solid bar, lost ink, dimmed icons, overlaps).
  [[nodiscard]] std::expected<TightInkReading, TightCoverGap> readTightInk(const DodiRerCaptureSet& set,
                                                                           const cover::TightState& state,
                                                                           bool refuseDimmed);
  // Gives each item drawn highlighted, or touching a highlight, the box its icon has without one.
  [[nodiscard]] std::vector<DodiRerGlyphBoxes::Box> unhighlighted(
      const std::vector<DodiRerGlyphBoxes::Box>& boxes, const std::vector<DodiRerGlyphBoxes::Frame>& frames,
      const std::set<std::string>& own, const platform::Screen& screen,
      const std::function<int(const platform::Rect& box, const platform::Rect& frame)>& spillPeak);
  // Whether the drawn icons read fainter than when last accepted: the refusal, or none when the
  // photograph may be used (also on a second look that reads them the same on a bright bar).
  [[nodiscard]] std::optional<TightCoverGap> dimmedRefusal(const std::vector<DodiRerGlyphBoxes::Peak>& peaks,
                                                           const std::set<std::string>& drawn,
                                                           const platform::Screen& screen, bool settleShot,
                                                           const DodiRerCaptureSet& set);
  // A photograph of no bar at all (black) while the bar shown is a real one is refused a few
  // times in a row; `shownBackground` is the background the picture now shown was drawn on.
  [[nodiscard]] std::optional<TightCoverGap> noBarRefusal(const platform::ImageRef& background,
                                                          const platform::ImageRef& shownBackground);
  // The drawn icons' peaks of a photograph just shown: the brightness later ones are held to.
  void accept(const std::vector<DodiRerGlyphBoxes::Peak>& peaks,
              const std::vector<DodiRerTightPlan::Placement>& drawn);
  // Notes whether the bar window at the covered screen's left edge is a full-screen app's bar.
  void learnBar(bool fullScreen);

  // Whether the last reading saw an icon change width, or our own ink newly off its frame.
  [[nodiscard]] bool sawWidthChange() const { return sawWidthChange_; }
  [[nodiscard]] const std::set<std::string>& ownInkOffFrame() const { return ownInkOffFrame_; }
  [[nodiscard]] const std::optional<DodiRerGlyphBoxes::RestingRightEdge>& restingRightEdge() const {
    return restingRightEdge_;
  }
  [[nodiscard]] const std::map<std::string, int>& acceptedPeaks() const { return acceptedPeaks_; }
  [[nodiscard]] const std::set<std::string>& dimRefusedIDs() const { return dimRefusedIDs_; }
  // Keyed by the item's place, "312/24": its distance from the screen's right edge and width.
  [[nodiscard]] const std::map<std::string, NormalGlyphBox>& normalGlyphBoxes() const { return normalGlyphBoxes_; }
  [[nodiscard]] int highlightRereads() const { return highlightRereads_; }
  [[nodiscard]] int blackPhotoLooks() const { return blackPhotoLooks_; }

  // Seams for tests: a presentation answered from a script, and a history of earlier looks.
  void setSawWidthChangeForTesting(bool changed) { sawWidthChange_ = changed; }
  void setAcceptedPeaksForTesting(std::map<std::string, int> peaks) { acceptedPeaks_ = std::move(peaks); }
  void setDimRefusedIDsForTesting(std::set<std::string> ids) { dimRefusedIDs_ = std::move(ids); }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // One more pixel photograph 4.5 s from now, once the packed icons' right edge has settled.
  void scheduleRestingEdgeRefresh();

  Needs needs_;
  std::optional<DodiRerGlyphBoxes::RestingRightEdge> restingRightEdge_;
  bool sawWidthChange_ = false;
  std::set<std::string> ownInkOffFrame_;
  std::shared_ptr<platform::WorkItem> restingEdgeWork_;
  int blackPhotoLooks_ = 0;
  std::map<std::string, int> acceptedPeaks_;
  std::set<std::string> dimRefusedIDs_;
  std::map<std::string, NormalGlyphBox> normalGlyphBoxes_;
  int highlightRereads_ = 0;
  std::shared_ptr<platform::WorkItem> highlightRereadWork_;
  std::set<std::string> lastPillIDs_;
  platform::Lifetime lifetime_;
};
