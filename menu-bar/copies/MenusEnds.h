#pragma once

#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/copies/CopyRecords.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace cover {

// What a copy's left edge was drawn for: the menus' ends, their owner and the brightness.
struct DrawnEndKey {
  std::vector<double> ends;
  std::int32_t owner = 0;
  bool dimmed = false;
  friend bool operator==(const DrawnEndKey&, const DrawnEndKey&) = default;
};

struct DrawnEnd {
  DrawnEndKey key;
  std::optional<int> index;
};

// Where the front application's menus ended, from its bar's left edge, and whose menus they were.
struct FrontMenusOffset {
  std::int32_t pid = 0;
  double offset = 0;
};

}  // namespace cover

// Where the front application's menus end on each bar, for the copies' left edges: the
// candidates that fall on a bar are merged into one answer, once per situation a photo of the
// bar proves which of several is drawn, and the end last seen on the front bar is kept with its
// offset from that bar's left edge. Made and owned by the cover, which passes in what this
// needs of it; main thread only.
class MenusEnds {
 public:
  using DisplayID = cover::DisplayID;

  struct Needs {
    DodiRerCapture& capture;
    // The manager's reading of the front application's menus' end; may be left empty.
    const std::function<double()>& frontMenusEndProvider;
    std::function<std::optional<DisplayID>(const platform::Screen&)> displayID;
    std::function<std::optional<platform::Screen>(DisplayID)> screenWithID;
    // The process that owns the menus in the bar, other than this program.
    std::function<std::optional<std::int32_t>()> menusOwnerPID;
    std::function<bool(const platform::Screen&)> barIsDimmed;
    std::function<std::optional<double>(double atX, double width)> barHeightPt;
    std::function<bool()> canPhotographNow;
    std::function<bool()> barsSettling;
    // Where that display's copy was placed, when it was.
    std::function<std::optional<cover::Placement>(DisplayID)> copyPlacement;
    // Our panels on screen, which a photo of the bar leaves out.
    std::function<std::vector<std::uint32_t>()> shownPanelWindows;
    // Whether that display has a copy, and its left edge when it has a panel.
    std::function<bool(DisplayID)> hasCopy;
    std::function<std::optional<double>(DisplayID)> copyMinX;
    std::function<void()> syncCopies;
    // A proven end moved that display's copy from `before` to `after` (global x).
    std::function<void(DisplayID, double before, double after)> copyMoved;
  };

  explicit MenusEnds(Needs needs);
  MenusEnds(const MenusEnds&) = delete;
  MenusEnds& operator=(const MenusEnds&) = delete;

  // The manager's reading of where the front application's menus end (global x); inside a
  // screen it is also kept as an offset from that screen's left edge for the menus' owner.
  void setFrontMenusEndSeen(double x);
  [[nodiscard]] cover::DrawnEndKey drawnEndKey(const platform::Screen& screen, const std::vector<double>& ends) const;
  // The one end of `ends` on that bar: the proven one when several are and a photo showed which
  // is drawn, else the first; asks for that photo when none was taken for this situation.
  [[nodiscard]] std::optional<double> rawMenusEndOnBar(const platform::Screen& screen, const std::vector<double>& ends);
  // The photo's answer: which end is drawn, or none certain; a bar that changed meanwhile drops it.
  void drawnEndShot(DisplayID id, const cover::DrawnEndKey& key, const platform::Rect& rect,
                    const platform::Rect& frameAtStart, const DodiRerCapture::SetResult& result);
  // Where the front application's menus end on that bar, for the copy's left edge.
  [[nodiscard]] std::optional<double> menusEndOnBar(const platform::Screen& screen, const std::vector<double>& ends);
  struct MenusEndReading {
    double end = 0;
    bool fromBefore = false;
    long long readMs = 0;
  };
  // Where the front application's menus end on `screen` for a copy starting at `leftPt`.
  [[nodiscard]] MenusEndReading menusEndFor(const platform::Screen& screen, double leftPt) const;
  // The kept offset when the menus' owner is still the one it was seen for.
  [[nodiscard]] std::optional<double> sameOwnerOffset() const;

  [[nodiscard]] double frontMenusEndSeen() const { return frontMenusEndSeen_; }
  [[nodiscard]] const std::optional<cover::FrontMenusOffset>& frontMenusOffsetSeen() const {
    return frontMenusOffsetSeen_;
  }
  [[nodiscard]] const std::map<DisplayID, cover::DrawnEnd>& drawnEnds() const { return drawnEnds_; }
  [[nodiscard]] const std::set<DisplayID>& drawnEndChecks() const { return drawnEndChecks_; }
  [[nodiscard]] const std::map<DisplayID, int>& drawnEndDrops() const { return drawnEndDrops_; }

  // Seams for tests that start from a reading or a photo already taken or under way.
  void setFrontMenusEndSeenForTesting(double x) { frontMenusEndSeen_ = x; }
  void setFrontMenusOffsetSeenForTesting(const std::optional<cover::FrontMenusOffset>& offset) {
    frontMenusOffsetSeen_ = offset;
  }
  void setDrawnEndForTesting(DisplayID id, const cover::DrawnEnd& end) { drawnEnds_[id] = end; }
  void setDrawnEndCheckForTesting(DisplayID id) { drawnEndChecks_.insert(id); }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void checkDrawnEnd(DisplayID id, const platform::Screen& screen, const std::vector<double>& ends,
                     const cover::DrawnEndKey& key);

  Needs needs_;
  double frontMenusEndSeen_ = 0;
  std::optional<cover::FrontMenusOffset> frontMenusOffsetSeen_;
  std::map<DisplayID, cover::DrawnEnd> drawnEnds_;
  std::set<DisplayID> drawnEndChecks_;
  std::map<DisplayID, int> drawnEndDrops_;
  platform::Lifetime lifetime_;
};
