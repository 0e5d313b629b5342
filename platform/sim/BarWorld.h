#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Time.h"
#include "platform/sim/BarLayoutMath.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

class Desktop;
struct SimProcess;

// How an open item is marked on the bar: a faint wash that spills over the item's box, or
// the rounded pill of older systems.
enum class ItemHighlight { none, spill, pill };

// One status item of any process, the program's own included. Every display's bar shows
// every visible item, except that from 27 the program's own items leave the main bar while
// the active bar is another display's; the item's window sits on the display with the active bar.
struct SimStatusItem {
  std::uint64_t id = 0;  // given by the bar world
  pid_t ownerPid = 0;
  std::string ownerName;
  std::string bundleIdentifier;
  std::string autosaveName;  // empty: none
  std::string label;         // for listings: the title, or what the glyph shows
  std::optional<double> fixedLength;  // points; none: the content's width plus the spacing
  double contentWidth = 16;
  bool visible = true;
  double position = 0;  // preferred position: from the right end, larger is further left
  bool templateInk = true;  // drawn in black and tinted to the bar's ink colour
  // The content at `scale` in a picture of `size` points (the item's window), centred.
  std::function<platform::ImageRef(platform::Size size, double scale)> draw;
  std::uint64_t contentVersion = 0;  // raised whenever the content changes
  ItemHighlight highlight = ItemHighlight::none;
  // The program's button is highlighted (its menu or popover is open): drawn as the pill.
  bool buttonHighlighted = false;
  // The program's own items move their own window: a global frame, or none to order it out;
  // answers the window's number.
  std::function<std::uint32_t(std::optional<platform::Rect>)> place;
  std::uint32_t windowNumber = 0;
  bool overflowArrow = false;
  std::uint64_t order = 0;
  // The system kept the slot it knew for this autosave name (the rename quirk): showing the
  // item again does not move it, whatever its preferred position says.
  bool slotHeld = false;
};

struct PlacedItem {
  std::uint64_t id = 0;
  platform::Rect frame;  // global
  ItemSpot spot = ItemSpot::bar;
};

// One display's bar as laid out.
struct BarLayout {
  std::size_t displayIndex = 0;
  std::optional<std::uint32_t> display;
  platform::Rect bar;     // global
  double menusEnd = 0;    // global x where the front application's menus end
  std::vector<PlacedItem> items;  // right to left; those that did not fit come last
  bool overflowed = false;
  std::optional<platform::Rect> pileBar;  // macOS 27, while the pile is open on this display
};

// The item a Command-drag holds: the window server draws it under the pointer while its slot on
// the bar stays open, until the drop places it.
struct HeldItem {
  std::uint64_t id = 0;
  platform::Point pointer;  // global
};

// The window server's private interface as the program finds it at run time.
struct SkyLightKnobs {
  bool missing = false;        // the library or one of its calls cannot be found
  bool answersNothing = false;  // the active-bar call gives no display
  std::optional<std::string> reportedIdentifier;  // reports this UUID instead of the active display's
};

// What a window of the system's own is, for drawing.
enum class SystemWindowRole { wallpaper, menuBar, statusItem, pileBar };

struct SystemWindow {
  SystemWindowRole role = SystemWindowRole::wallpaper;
  std::string displayKey;  // the display's UUID, or "#<index>" without one
  std::uint64_t itemId = 0;
};

// The menu bars of the simulated desktop: the status items of every process, the layout of
// every display's bar, and the system's own windows (desktop pictures, bars, item windows)
// in the window server's list.
class BarWorld {
 public:
  static constexpr pid_t kWindowServerPid = 160;
  static constexpr pid_t kDockPid = 410;
  static constexpr pid_t kControlCenterPid = 420;
  static constexpr pid_t kAgentPid = 430;
  static constexpr const char* kAgentBundleIdentifier = "com.apple.DodiRerAgent";
  static constexpr const char* kControlCenterBundleIdentifier = "com.apple.controlcenter";
  static constexpr const char* kBarWindowName = "Dodirer";
  static constexpr double kDefaultSpacing = 16;
  static constexpr double kMaxSpacing = 30;
  static constexpr double kArrowContentWidth = 14;

  // The system's own items (clock, Control Center, Wi-Fi, battery) and nothing else.
  void reset();

  // Adds an item, gives it an id and answers it.
  std::uint64_t addItem(SimStatusItem item);
  void removeItem(std::uint64_t id);
  void removeItems(pid_t owner);
  SimStatusItem* item(std::uint64_t id);
  const std::vector<SimStatusItem>& items() const { return items_; }
  // Marks that something about the items changed; the next `sync` lays the bars out again.
  void markDirty() { dirty_ = true; }

  // Where a new item with this autosave name goes: its remembered slot under the rename
  // quirk, else the preferred position `stored` (read from the owner's defaults), else left
  // of every item. Remembers the slot.
  double placeNewItem(const std::string& autosaveName, std::optional<double> stored);
  // A slot the system saw, kept whatever the defaults say later (the rename quirk).
  std::map<std::string, double>& knownSlots() { return knownSlots_; }
  void setRenameQuirk(bool on) { renameQuirk_ = on; }
  // Whether a new item under this name would take the known slot (the rename quirk).
  bool holdsSlot(const std::string& autosaveName) const {
    return renameQuirk_ && !autosaveName.empty() && knownSlots_.contains(autosaveName);
  }
  // A hidden item shown again: the system places it by its preferred position, unless it
  // holds a known slot. Remembers the slot.
  void placeShownItem(SimStatusItem& item, std::optional<double> stored);

  // The front application's menus end, in points from each display's left edge; none: as
  // far as its drawn titles reach.
  void setMenusEnd(std::optional<double> points) {
    menusEnd_ = points;
    dirty_ = true;
  }
  // The display with the active bar (where item windows sit); none: the main display.
  void setActiveDisplay(std::optional<std::uint32_t> display) {
    activeDisplay_ = display;
    dirty_ = true;
  }
  bool pileExpanded() const { return pileExpanded_; }
  void setPileExpanded(bool open) {
    pileExpanded_ = open;
    dirty_ = true;
  }

  // Lays every bar out again when anything changed, and brings the system's windows in the
  // window server's list up to date. The clock is drawn anew once a minute has begun since
  // it was last drawn, so every look at the bar shows the main queue's time.
  void sync(Desktop& desktop);
  const std::vector<BarLayout>& layouts(Desktop& desktop) {
    sync(desktop);
    return layouts_;
  }
  const BarLayout* layoutFor(Desktop& desktop, std::size_t displayIndex);
  std::optional<SystemWindow> systemWindow(std::uint32_t number) const;
  std::uint32_t activeDisplay(const Desktop& desktop) const;
  std::uint64_t arrowId() const { return arrowId_; }
  SkyLightKnobs& skyLight() { return skyLight_; }

  // The clock's text at `date` in the local time zone, the one place it is made: what the bar
  // draws and what listings of the bar say. The system's default for the en_US locale, the
  // weekday and the "jmm" time shape there ("Mon 9:43 PM").
  static std::string clockText(platform::Date date);

  // NSStatusItemSpacing, current host first, clamped to 0...30; 16 when unset.
  static double spacing();
  // The titles the bar draws: the menu-bar owner's name and then its menus; the program's own
  // are its application menu and the other menus of its main menu. Finder's with no owner.
  static std::vector<std::string> menuTitles(const Desktop& desktop);
  // Another application's titles while it owns the bar: its name, then its menus.
  static std::vector<std::string> menuTitlesOf(const SimProcess& process);
  // Where the titles end, in points from the display's left edge.
  static double measuredMenusEnd(const std::vector<std::string>& titles);
  // The left and right edge of each title, in points from the display's left edge: each
  // reaches to where the next one starts, as the bar spaces them.
  static std::vector<std::pair<double, double>> menuTitleEdges(const std::vector<std::string>& titles);
  // A mouse-down at `global` on one of the program's own titles while it owns the bar: that
  // menu of its main menu tracks under the title until it closes, as the bar's menus do.
  // False, doing nothing, anywhere else.
  bool openOwnMenuAt(Desktop& desktop, platform::Point global);
  // The title whose menu is open now (drawn highlighted), by its index among the titles.
  std::optional<std::size_t> openMenuTitle() const { return openMenuTitle_; }
  void setOpenMenuTitle(std::optional<std::size_t> index) { openMenuTitle_ = index; }
  static double itemWidth(const SimStatusItem& item, double spacing);

  // The Command-drag's held item, or none between drags.
  const std::optional<HeldItem>& heldItem() const { return held_; }
  void setHeldItem(std::optional<HeldItem> held) { held_ = held; }
  // Where a bar draws the held item: its slot's box centred across on the pointer, in the
  // bar's row and kept on it; none when nothing is held, the pointer is over another display's
  // bar or this bar has no slot for the item.
  std::optional<platform::Rect> heldItemFrame(const BarLayout& layout) const;

 private:
  struct Signature {
    std::vector<double> numbers;
    friend bool operator==(const Signature&, const Signature&) = default;
  };
  Signature signature(const Desktop& desktop) const;
  void layOut(Desktop& desktop);
  void syncWindows(Desktop& desktop);
  // A new minute on the main queue's clock: the clock item's content and label changed.
  void tickClock();

  std::vector<SimStatusItem> items_;
  std::vector<BarLayout> layouts_;
  std::map<std::uint32_t, SystemWindow> systemWindows_;  // the windows the bar world lists itself
  std::map<std::uint32_t, std::uint64_t> ownItemWindows_;  // the program's item windows, by item
  std::map<std::string, double> knownSlots_;
  std::optional<double> menusEnd_;
  std::optional<std::size_t> openMenuTitle_;
  std::optional<std::uint32_t> activeDisplay_;
  bool renameQuirk_ = true;
  bool pileExpanded_ = false;
  bool dirty_ = true;
  std::optional<Signature> lastSignature_;
  std::uint64_t arrowId_ = 0;
  std::uint64_t clockId_ = 0;
  std::int64_t clockMinute_ = 0;  // the minute the clock's picture shows
  SkyLightKnobs skyLight_;
  std::optional<HeldItem> held_;
  std::uint64_t nextOrder_ = 1;
};

}  // namespace sim
