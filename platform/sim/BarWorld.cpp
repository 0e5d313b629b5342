/*
 * Keeps the menu bar's items and turns them into one layout per display and into windows in the
 * desktop's window list. Changes to the items set dirty_, while changes outside, such as displays,
 * spacing or menu titles, show up as a new signature. When sync() sees either, it runs layOut()
 * first and syncWindows() after it, since the windows take their frames from layouts_. Item ids
 * tie items, placed frames and windows together.
 */
#include "platform/sim/BarWorld.h"

#include "platform/Clock.h"
#include "platform/DateFormat.h"

#include "platform/Bundle.h"
#include "platform/Canvas.h"
#include "platform/Defaults.h"
#include "platform/MainMenu.h"
#include "platform/Menu.h"
#include "platform/ProcessInfo.h"
#include "platform/sim/BarGlyphs.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/FullScreenWorld.h"
#include "platform/sim/ShellWorld.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sim {
namespace {

// Window levels of the window server.
constexpr int kDesktopLayer = -2147483627;
// Item windows lie one layer above the bar's own window, so insertByLayer() keeps them in front of
// it.
constexpr int kMainMenuLayer = 24;
constexpr int kStatusLayer = 25;

constexpr double kMenuTitlesStart = 38;  // after the system menu's logo
constexpr double kMenuTitleGap = 20;

// Item ids never repeat within a process, so pictures cached by id stay right after a reset.
std::uint64_t nextItemId = 1;

// A display without a uuid is known by its index, as in "#1", so that syncWindows() can still
// match its windows from one pass to the next. Such a key changes hands when the displays are
// reordered.
std::string displayKey(const Display& display, std::size_t index) {
  return display.uuid.empty() ? "#" + std::to_string(index) : display.uuid;
}

// The first display's height is what converts between AppKit's upward y and the global downward y.
// It is 0 when there are no displays.
double primaryHeight(const Desktop& desktop) {
  auto& displays = const_cast<Desktop&>(desktop).displays();
  return displays.empty() ? 0 : displays.front().frame.height();
}

platform::Rect globalFrame(const Display& display, double primary) {
  return platform::ScreenSpace::globalFromAppKit(display.frame, primary);
}

SimStatusItem systemItem(const std::string& label, BarGlyphs::Shape shape, double inkWidth, double position) {
  SimStatusItem item;
  item.ownerPid = BarWorld::kControlCenterPid;
  item.ownerName = "Control Center";
  item.bundleIdentifier = BarWorld::kControlCenterBundleIdentifier;
  item.label = label;
  item.contentWidth = inkWidth;
  item.position = position;
  // The shape and width are captured by value, so the closure stays valid wherever the item is
  // copied or moved.
  item.draw = [shape, inkWidth](platform::Size size, double scale) {
    return BarGlyphs::shape(shape, inkWidth, size, scale);
  };
  return item;
}

SimStatusItem clockItem() {
  // The item keeps the width of a sample time, so the bar's layout does not move as minutes pass.
  const std::string sample = "Mon 9:41 PM";
  SimStatusItem item;
  item.ownerPid = BarWorld::kControlCenterPid;
  item.ownerName = "Control Center";
  item.bundleIdentifier = BarWorld::kControlCenterBundleIdentifier;
  item.label = BarWorld::clockText(platform::Clock::now());
  item.contentWidth = BarGlyphs::titleWidth(sample);
  item.position = 0;
  // Drawn with the desktop's current time, in its own time zone; `tickClock` has it drawn
  // again as each minute begins.
  item.draw = [](platform::Size size, double scale) {
    return BarGlyphs::title(BarWorld::clockText(platform::Clock::now()), size, scale);
  };
  return item;
}

// Minutes since the reference date: every time zone's minutes begin on the same seconds.
std::int64_t minuteOf(platform::Date date) { return static_cast<std::int64_t>(std::floor(date / 60)); }

// Fills in identity and layer only; syncWindows() sets bounds and visibility afterwards. `item` is
// read for the statusItem role alone and must not be null there. The other roles may pass null,
// which is what a lookup of item id 0 gives them.
SimWindow systemWindowRecord(std::uint32_t number, SystemWindowRole role, const SimStatusItem* item) {
  SimWindow window;
  window.number = number;
  switch (role) {
    case SystemWindowRole::wallpaper:
      window.ownerPid = BarWorld::kDockPid;
      window.ownerName = "Dock";
      window.bundleIdentifier = "com.apple.dock";
      window.layer = kDesktopLayer;
      break;
    case SystemWindowRole::menuBar:
      window.ownerPid = BarWorld::kWindowServerPid;
      window.ownerName = "Window Server";
      window.layer = kMainMenuLayer;
      window.name = BarWorld::kBarWindowName;
      break;
    case SystemWindowRole::pileBar:
      window.ownerPid = BarWorld::kAgentPid;
      window.ownerName = "DodiRerAgent";
      window.bundleIdentifier = BarWorld::kAgentBundleIdentifier;
      window.layer = kStatusLayer;
      window.name = BarWorld::kBarWindowName;
      break;
    case SystemWindowRole::statusItem:
      window.ownerPid = item->ownerPid;
      window.ownerName = item->ownerName;
      window.bundleIdentifier = item->bundleIdentifier;
      window.layer = kStatusLayer;
      window.name = "Item-0";
      break;
  }
  return window;
}

// Keeps the list front to back: a window goes in front of every window of its layer or below.
void insertByLayer(std::vector<SimWindow>& windows, SimWindow window) {
  // With layers 25, 24 and the desktop listed, a new window of layer 24 goes between the 25 and
  // the old 24. When every listed window is of a higher layer, the new one goes to the back.
  const auto front = std::find_if(windows.begin(), windows.end(),
                                  [&](const SimWindow& other) { return other.layer <= window.layer; });
  windows.insert(front, std::move(window));
}

// The system keeps a piled item's window listed: an icon lies on the overflow arrow, a wider
// item (a spacer) is parked just inside the display's right edge. None without an arrow.
// Icons reach the usage badge's width (60 pt at least, 76 with two headlines); the long
// spacers start at 80.
constexpr double kPiledIconMaxWidth = 79;
constexpr double kParkedInset = 12;

std::optional<platform::Rect> parkedInPile(const BarLayout& layout, std::uint64_t arrowId, double width) {
  const double top = layout.bar.minY();
  const double height = layout.bar.height();
  // The width is tested before the arrow is looked for. On a bar from 0 to 1440 a wide item starts
  // at 1428, so 12 points of it lie on the display and the rest beyond the right edge.
  if (width > kPiledIconMaxWidth) return platform::Rect::make(layout.bar.maxX() - kParkedInset, top, width, height);
  for (const auto& placed : layout.items) {
    if (placed.id == arrowId && placed.spot == ItemSpot::bar) {
      return platform::Rect::make(placed.frame.midX() - width / 2, top, width, height);
    }
  }
  return std::nullopt;
}

}  // namespace

void BarWorld::reset() {
  items_.clear();
  layouts_.clear();
  systemWindows_.clear();
  ownItemWindows_.clear();
  knownSlots_.clear();
  menusEnd_.reset();
  openMenuTitle_.reset();
  activeDisplay_.reset();
  renameQuirk_ = true;
  pileExpanded_ = false;
  held_.reset();
  dirty_ = true;
  lastSignature_.reset();
  // Creation order starts over here, unlike the ids, and has to do so before the first item below
  // is added.
  nextOrder_ = 1;
  skyLight_ = {};
  // The id is kept so that tickClock() can find the clock again. The clock's position 0 puts it
  // furthest right, with the other system items at 10, 20 and 30 to its left.
  clockId_ = addItem(clockItem());
  clockMinute_ = minuteOf(platform::Clock::now());
  addItem(systemItem("Control Center", BarGlyphs::Shape::toggles, 16, 10));
  addItem(systemItem("Battery", BarGlyphs::Shape::battery, 24, 20));
  addItem(systemItem("Wi-Fi", BarGlyphs::Shape::wifi, 17, 30));
  SimStatusItem arrow;
  arrow.ownerPid = kAgentPid;
  arrow.ownerName = "DodiRerAgent";
  arrow.bundleIdentifier = kAgentBundleIdentifier;
  arrow.label = "overflow";
  arrow.contentWidth = kArrowContentWidth;
  arrow.overflowArrow = true;
  arrow.draw = [](platform::Size size, double scale) {
    return BarGlyphs::shape(BarGlyphs::Shape::chevron, kArrowContentWidth, size, scale);
  };
  // The arrow is held among the items so that it can be drawn and given a window like them. Layout
  // treats it apart: it is left out of the entries and placed by this id only when a pile
  // overflows.
  arrowId_ = addItem(std::move(arrow));
}

// Id and order are assigned here, whatever the caller put in them. Of two items at the same
// position, the one added later therefore sits further left.
std::uint64_t BarWorld::addItem(SimStatusItem item) {
  item.id = nextItemId++;
  item.order = nextOrder_++;
  items_.push_back(std::move(item));
  dirty_ = true;
  return items_.back().id;
}

void BarWorld::removeItem(std::uint64_t id) {
  std::erase_if(items_, [&](const SimStatusItem& item) { return item.id == id; });
  dirty_ = true;
}

void BarWorld::removeItems(pid_t owner) {
  // The arrow survives even when its own owner is named, because arrowId_ must go on leading to an
  // item.
  std::erase_if(items_, [&](const SimStatusItem& item) { return item.ownerPid == owner && !item.overflowArrow; });
  dirty_ = true;
}

// The pointer leads into items_ and is null for an unknown id. Look the item up again after
// anything that may add or remove items, rather than keeping the pointer.
SimStatusItem* BarWorld::item(std::uint64_t id) {
  const auto found = std::find_if(items_.begin(), items_.end(), [&](const SimStatusItem& item) { return item.id == id; });
  return found == items_.end() ? nullptr : &*found;
}

// Picks a slot in three steps: while renameQuirk_ is set, the slot already known under this
// autosave name; then a finite stored position; then 10 beyond the leftmost item. Straight after
// reset() the last step gives 40, as the system items end at 30. A named item's slot is
// remembered, an unnamed one's is not.
double BarWorld::placeNewItem(const std::string& autosaveName, std::optional<double> stored) {
  if (!autosaveName.empty() && renameQuirk_) {
    if (const auto known = knownSlots_.find(autosaveName); known != knownSlots_.end()) return known->second;
  }
  double position = 0;
  if (stored && std::isfinite(*stored)) {
    position = *stored;
  } else {
    for (const auto& item : items_) {
      if (!item.overflowArrow) position = std::max(position, item.position + 10);
    }
  }
  if (!autosaveName.empty()) knownSlots_[autosaveName] = position;
  return position;
}

void BarWorld::placeShownItem(SimStatusItem& item, std::optional<double> stored) {
  // A held slot, a missing name or an unusable stored value leaves the item where it is. Otherwise
  // the remembered slot moves along with the item, so that a later item of the same name is placed
  // there too.
  if (item.slotHeld || item.autosaveName.empty() || !stored || !std::isfinite(*stored)) return;
  item.position = *stored;
  knownSlots_[item.autosaveName] = *stored;
  dirty_ = true;
}

double BarWorld::spacing() {
  using platform::DefaultsHost;
  // The current host's value goes before the one for any host. A value that is no finite number
  // does not end the search; the next host, and then the default, still gets its turn.
  for (const auto host : {DefaultsHost::currentHost, DefaultsHost::anyHost}) {
    const auto value = platform::Defaults::globalValue("NSStatusItemSpacing", host);
    if (!value) continue;
    const auto number = value->doubleValue();
    if (number && std::isfinite(*number)) return std::clamp(*number, 0.0, kMaxSpacing);
  }
  return kDefaultSpacing;
}

// A fixed length is the whole width, with neither rounding nor spacing added. Measured content is
// rounded up first: 16.2 points with a spacing of 10 take 27. Negative and non-finite sizes count
// as 0, so layout never meets them.
double BarWorld::itemWidth(const SimStatusItem& item, double spacing) {
  if (item.fixedLength) return std::isfinite(*item.fixedLength) ? std::max(*item.fixedLength, 0.0) : 0;
  const double content = std::isfinite(item.contentWidth) ? std::max(item.contentWidth, 0.0) : 0;
  return std::ceil(content) + spacing;
}

std::vector<std::string> BarWorld::menuTitlesOf(const SimProcess& process) {
  std::vector<std::string> titles{process.name.empty() ? std::string("Finder") : process.name};
  if (process.menus.empty()) {
    titles.insert(titles.end(), {"File", "Edit", "View", "Window", "Help"});
  } else {
    titles.insert(titles.end(), process.menus.begin(), process.menus.end());
  }
  return titles;
}

std::vector<std::string> BarWorld::menuTitles(const Desktop& desktop) {
  const auto owner = menuBarOwner();
  if (owner && *owner == platform::ProcessInfo::processIdentifier()) {
    // The application menu's title is the program's name, whatever its item says.
    std::vector<std::string> titles{platform::Bundle::main().infoString("CFBundleName").value_or("Quorvel")};
    if (const platform::Menu* main = platform::MainMenu::current()) {
      // Item 0 is the application menu, already covered by the program's name. The items skipped
      // here must be the same ones openOwnMenuAt() skips, or a click would open the wrong menu.
      for (std::size_t i = 1; i < main->numberOfItems(); ++i) {
        const platform::MenuItem* item = main->item(i);
        if (item && !item->isHidden() && !item->isSeparatorItem()) titles.push_back(item->title());
      }
    }
    return titles;
  }
  if (owner) {
    for (const auto& process : const_cast<Desktop&>(desktop).processes()) {
      if (process.pid == *owner) return menuTitlesOf(process);
    }
  }
  return menuTitlesOf(SimProcess{});
}

// Gives each title's left and right end, measured from the bar's left end. Every right end comes
// from measuring the titles so far, so the ranges touch, the gap after a title belongs to that
// title, and the last end equals measuredMenusEnd() of the whole list.
std::vector<std::pair<double, double>> BarWorld::menuTitleEdges(const std::vector<std::string>& titles) {
  std::vector<std::pair<double, double>> edges;
  std::vector<std::string> before;
  double left = measuredMenusEnd(before);
  for (const auto& title : titles) {
    before.push_back(title);
    const double right = measuredMenusEnd(before);
    edges.emplace_back(left, right);
    left = right;
  }
  return edges;
}

// Returns false when the point is not on one of the program's own titles, and true once a title is
// hit, even if that title has no submenu to open.
bool BarWorld::openOwnMenuAt(Desktop& desktop, platform::Point global) {
  if (menuBarOwner() != platform::ProcessInfo::processIdentifier()) return false;
  platform::Menu* main = platform::MainMenu::current();
  if (!main) return false;
  const BarLayout* bar = nullptr;
  for (const auto& layout : layouts(desktop)) {
    if (layout.bar.contains(global)) bar = &layout;
  }
  if (!bar) return false;
  const auto edges = menuTitleEdges(menuTitles(desktop));
  const double x = global.x - bar->bar.minX();
  std::optional<std::size_t> title;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (x >= edges[i].first && x < edges[i].second) title = i;
  }
  if (!title) return false;
  // The titles after the first are the main menu's shown items, in order.
  platform::MenuItem* chosen = nullptr;
  // Counts shown items until it reaches the title's index. Item 0 counts even if hidden, as its
  // title is always listed. With item 1 hidden, title 1 therefore leads to item 2.
  std::size_t shown = 0;
  for (std::size_t i = 0; i < main->numberOfItems() && !chosen; ++i) {
    platform::MenuItem* item = main->item(i);
    if (i > 0 && (!item || item->isHidden() || item->isSeparatorItem())) continue;
    if (shown++ == *title) chosen = item;
  }
  platform::Menu* menu = chosen ? chosen->submenu() : nullptr;
  if (!menu) return true;
  // The menu hangs from the title's left end, just under the bar.
  const platform::Point topLeft = platform::ScreenSpace::appKitFromGlobal(
      platform::Point{bar->bar.minX() + edges[*title].first, bar->bar.maxY()}, primaryHeight(desktop));
  // Set only while popUp() runs, so the open title is known for exactly that long.
  openMenuTitle_ = title;
  menu->popUp(nullptr, topLeft);
  openMenuTitle_.reset();
  return true;
}

// The first title is measured in bold, the rest in regular. Widths are rounded up one by one:
// titles of 40.3 and 22 points end at 38 + 41 + 20 + 22 + 20 = 141. An empty list gives 38.
double BarWorld::measuredMenusEnd(const std::vector<std::string>& titles) {
  double x = kMenuTitlesStart;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const platform::Font font{13, i == 0 ? platform::FontWeight::bold : platform::FontWeight::regular};
    x += std::ceil(platform::Canvas::measureText(titles[i], font).width) + kMenuTitleGap;
  }
  return x;
}

// The display that was set counts only while it is still listed. After it come the display at the
// origin, then the first one; 0 means that no numbered display was found.
std::uint32_t BarWorld::activeDisplay(const Desktop& desktop) const {
  auto& displays = const_cast<Desktop&>(desktop).displays();
  if (activeDisplay_) {
    for (const auto& display : displays) {
      if (display.number == activeDisplay_) return *activeDisplay_;
    }
  }
  for (const auto& display : displays) {
    if (display.frame.origin == platform::Point{0, 0} && display.number) return *display.number;
  }
  return displays.empty() || !displays.front().number ? 0 : *displays.front().number;
}

// Gathers the outside values that the layout depends on, with strings taken in as hashes so that
// one comparison of numbers covers them all. Anything new that layOut() reads must either be added
// here or set dirty_, or a change to it will not lead to a new layout.
BarWorld::Signature BarWorld::signature(const Desktop& desktop) const {
  Signature out;
  auto& world = const_cast<Desktop&>(desktop);
  for (const auto& display : world.displays()) {
    out.numbers.insert(out.numbers.end(),
                       {static_cast<double>(display.number.value_or(0)), display.frame.minX(), display.frame.minY(),
                        display.frame.width(), display.frame.height(), display.barHeight, display.notchWidth,
                        display.look.hidden ? 1.0 : 0.0, static_cast<double>(std::hash<std::string>{}(display.uuid))});
  }
  out.numbers.push_back(world.osVersion().majorVersion);
  out.numbers.push_back(spacing());
  out.numbers.push_back(static_cast<double>(world.frontmostPid().value_or(-1)));
  // The owner's titles decide where its menus end.
  for (const auto& title : menuTitles(desktop)) out.numbers.push_back(static_cast<double>(std::hash<std::string>{}(title)));
  return out;
}

// Syncs first, so the layout is current. The pointer leads into layouts_, which the next layout
// pass clears, so it must not be kept. Null means there is no such display.
const BarLayout* BarWorld::layoutFor(Desktop& desktop, std::size_t displayIndex) {
  sync(desktop);
  for (const auto& layout : layouts_) {
    if (layout.displayIndex == displayIndex) return &layout;
  }
  return nullptr;
}

// Runs on every sync but acts only when the minute number changes: 119 seconds is minute 1, 120 is
// minute 2. It raises the content version and leaves dirty_ alone, because the clock's width is
// fixed and nothing has to move.
void BarWorld::tickClock() {
  const std::int64_t minute = minuteOf(platform::Clock::now());
  if (minute == clockMinute_) return;
  clockMinute_ = minute;
  if (SimStatusItem* clock = item(clockId_)) {
    clock->label = clockText(platform::Clock::now());
    ++clock->contentVersion;
  }
}

std::string BarWorld::clockText(platform::Date date) {
  // en_US's 12-hour clock: "jmm" is "h:mm a" there (a 24-hour locale would give "HH:mm").
  return platform::DateFormat::format(date, "EEE h:mm a");
}

void BarWorld::sync(Desktop& desktop) {
  // The bar's windows are in the window list, which a replay's thread reads.
  const auto held = desktop.lock();
  tickClock();
  Signature now = signature(desktop);
  if (!dirty_ && lastSignature_ == now) return;
  lastSignature_ = std::move(now);
  // Cleared before the work and not after it, so that a change made while the windows are being
  // placed stays marked for the next sync.
  dirty_ = false;
  layOut(desktop);
  syncWindows(desktop);
  FullScreenWorld::shared().afterBarSync(desktop);
  desktop.ax().follow(desktop, layouts_);
}

// Computes the layouts from scratch, exactly one per display and in the displays' order;
// syncWindows() relies on that when it indexes layouts_.
void BarWorld::layOut(Desktop& desktop) {
  layouts_.clear();
  const double gap = spacing();
  const bool pileSystem = desktop.osVersion().majorVersion >= 27;
  const double primary = primaryHeight(desktop);
  // A set value replaces the measured end. Either way it is a distance from the display's left
  // end, and the frame's minX is added per display below.
  const double menusEnd = menusEnd_.value_or(measuredMenusEnd(menuTitles(desktop)));
  const std::uint32_t active = activeDisplay(desktop);
  std::vector<BarLayoutMath::Entry> entries;
  std::vector<BarLayoutMath::Entry> othersOnly;  // without the program's own items
  const SimStatusItem* arrow = item(arrowId_);
  const pid_t own = platform::ProcessInfo::processIdentifier();
  for (const auto& item : items_) {
    if (item.visible && !item.overflowArrow) {
      entries.push_back(BarLayoutMath::Entry{item.id, itemWidth(item, gap), item.position, item.order});
      if (item.ownerPid != own) othersOnly.push_back(entries.back());
    }
  }
  const auto& displays = desktop.displays();
  for (std::size_t index = 0; index < displays.size(); ++index) {
    const Display& display = displays[index];
    // From 27 the program's own items leave the main bar for the active bar on another display,
    // and the other items on the main bar close up into their room.
    const bool ownHere = !pileSystem || index != 0 || display.number == active;
    const platform::Rect frame = globalFrame(display, primary);
    const double barHeight = std::isfinite(display.barHeight) ? std::max(display.barHeight, 0.0) : 0;
    BarLayout layout;
    layout.displayIndex = index;
    layout.display = display.number;
    layout.bar = platform::Rect::make(frame.minX(), frame.minY(), frame.width(), barHeight);
    layout.menusEnd = frame.minX() + menusEnd;
    double leftLimit = layout.menusEnd;
    // Items stop at whichever lies further right, the menus' end or the notch's right edge. On a
    // 1512 point display at x 0 with a 200 point notch, that edge is 756 + 100 = 856.
    if (display.notchWidth > 0) leftLimit = std::max(leftLimit, frame.midX() + display.notchWidth / 2);
    BarLayoutMath::Input input{layout.bar, leftLimit, ownHere ? entries : othersOnly, pileSystem, arrowId_,
                               arrow ? itemWidth(*arrow, gap) : kArrowContentWidth + gap};
    const auto result = BarLayoutMath::layout(input);
    for (const auto& placed : result.items) layout.items.push_back(PlacedItem{placed.id, placed.frame, placed.spot});
    layout.overflowed = result.overflowed;
    // The opened pile shows on the active display alone. Its bar starts one bar height down, where
    // the layout has already put the pile items' frames.
    if (pileSystem && result.overflowed && pileExpanded_ && display.number == active) {
      layout.pileBar = platform::Rect::make(frame.minX(), frame.minY() + barHeight, frame.width(), barHeight);
    }
    layouts_.push_back(std::move(layout));
  }
}

// Lists the windows the bar should have, matches them with those it already has, updates or
// creates each, and then drops the leftovers. Reusing windows keeps their numbers stable across
// layouts.
void BarWorld::syncWindows(Desktop& desktop) {
  auto& windows = desktop.windows();
  const auto& displays = desktop.displays();
  const double primary = primaryHeight(desktop);
  const std::uint32_t active = activeDisplay(desktop);

  // The agent runs only where the system keeps the overflow pile.
  auto& processes = desktop.processes();
  const bool agentRuns = desktop.osVersion().majorVersion >= 27;
  // Looking for the agent first avoids a second entry on later passes, and lets it be removed when
  // the system version falls below 27.
  const bool agentListed = std::ranges::any_of(processes, [](const SimProcess& p) { return p.pid == kAgentPid; });
  if (agentRuns && !agentListed) {
    SimProcess agent{kAgentPid, kAgentBundleIdentifier, "DodiRerAgent", "/System/Library/CoreServices/DodiRerAgent.app"};
    agent.role = BundleRole::agent;
    agent.activationPolicy = platform::ActivationPolicy::accessory;
    processes.push_back(std::move(agent));
  } else if (!agentRuns && agentListed) {
    std::erase_if(processes, [](const SimProcess& p) { return p.pid == kAgentPid; });
  }

  struct Wanted {
    SystemWindow what;
    platform::Rect bounds;
    bool onScreen = true;
  };
  std::vector<Wanted> wanted;
  const BarLayout* activeLayout = nullptr;
  for (std::size_t index = 0; index < displays.size(); ++index) {
    const Display& display = displays[index];
    const std::string key = displayKey(display, index);
    const platform::Rect frame = globalFrame(display, primary);
    wanted.push_back(Wanted{{SystemWindowRole::wallpaper, key, 0}, frame, true});
    const BarLayout& layout = layouts_[index];
    platform::Rect bar = layout.bar;
    // A hidden bar keeps its window but slides up by its own height, at least one point: a 24
    // point bar at y 0 goes to -24.
    if (display.look.hidden) bar = bar.offsetBy(0, -std::max(bar.height(), 1.0));
    wanted.push_back(Wanted{{SystemWindowRole::menuBar, key, 0}, bar, !display.look.hidden});
    if (layout.pileBar) wanted.push_back(Wanted{{SystemWindowRole::pileBar, key, 0}, *layout.pileBar, true});
    if (display.number && *display.number == active) activeLayout = &layout;
  }
  // With no match for the active display, the first layout carries the item windows.
  if (!activeLayout && !layouts_.empty()) activeLayout = &layouts_.front();

  // Item windows sit on the active bar; own items move their own windows.
  std::vector<std::pair<std::uint64_t, std::optional<platform::Rect>>> ownItems;
  for (const auto& item : items_) {
    std::optional<Wanted> entry;
    if (activeLayout) {
      for (const auto& placed : activeLayout->items) {
        if (placed.id != item.id) continue;
        const bool shown = placed.spot != ItemSpot::pile || activeLayout->pileBar.has_value();
        entry = Wanted{{SystemWindowRole::statusItem, "", item.id}, placed.frame, shown};
      }
    }
    // Items with a `place` callback get no record here. They are handed the frame when shown, the
    // parked frame when piled out of sight, and no frame when the layout left them out.
    if (item.place) {
      std::optional<platform::Rect> frame = entry && entry->onScreen ? std::optional(entry->bounds) : std::nullopt;
      if (entry && !entry->onScreen && activeLayout) frame = parkedInPile(*activeLayout, arrowId_, entry->bounds.width());
      ownItems.emplace_back(item.id, frame);
      continue;
    }
    if (item.overflowArrow && !entry) continue;  // no arrow without overflow
    // An item without a place on the bar keeps an off-screen window with an empty frame, so its
    // number is still the same when it is shown again.
    if (!entry) entry = Wanted{{SystemWindowRole::statusItem, "", item.id}, platform::Rect{}, false};
    wanted.push_back(*entry);
  }

  // Match what is wanted with the windows already listed, by role, display and item.
  std::map<std::uint32_t, SystemWindow> kept;
  // Starts with every window of the last pass. Each match is struck off, so one window cannot
  // serve two wants, and whatever remains is removed at the end.
  std::set<std::uint32_t> stale;
  for (const auto& [number, what] : systemWindows_) stale.insert(number);
  for (const auto& want : wanted) {
    std::optional<std::uint32_t> number;
    for (const auto& [existing, what] : systemWindows_) {
      if (what.role == want.what.role && what.displayKey == want.what.displayKey && what.itemId == want.what.itemId &&
          stale.contains(existing)) {
        number = existing;
        break;
      }
    }
    auto listed = number ? std::find_if(windows.begin(), windows.end(),
                                        [&](const SimWindow& window) { return window.number == *number; })
                         : windows.end();
    // Also taken when a remembered window has gone from the desktop's list; the want then gets a
    // new window and a new number.
    if (listed == windows.end()) {
      const std::uint32_t fresh = desktop.nextWindowNumber();
      insertByLayer(windows, systemWindowRecord(fresh, want.what.role, item(want.what.itemId)));
      // Searched for again because the insertion invalidates iterators into the list.
      listed = std::find_if(windows.begin(), windows.end(), [&](const SimWindow& w) { return w.number == fresh; });
      number = fresh;
    }
    stale.erase(*number);
    listed->bounds = want.bounds;
    listed->onScreen = want.onScreen;
    if (want.what.role == SystemWindowRole::wallpaper) {
      listed->name = "Wallpaper-" + want.what.displayKey;
    }
    kept[*number] = want.what;
    if (want.what.role == SystemWindowRole::statusItem) {
      if (SimStatusItem* record = item(want.what.itemId)) record->windowNumber = *number;
    }
  }
  std::erase_if(windows, [&](const SimWindow& window) { return stale.contains(window.number); });
  systemWindows_ = std::move(kept);

  // Own items last: moving their windows goes through the program's window code.
  ownItemWindows_.clear();
  for (const auto& [id, frame] : ownItems) {
    SimStatusItem* record = item(id);
    if (!record || !record->place) continue;
    // The callback is copied out, and the item looked up again after the call, because the call
    // may itself change items_ and leave `record` dangling.
    const auto place = record->place;
    const std::uint32_t number = place(frame);
    if (SimStatusItem* again = item(id)) {
      again->windowNumber = number;
      // Number 0 stands for no window and is not entered in the lookup.
      if (number != 0) ownItemWindows_[number] = id;
    }
  }
}

std::optional<platform::Rect> BarWorld::heldItemFrame(const BarLayout& layout) const {
  if (!held_) return std::nullopt;
  const platform::Point pointer = held_->pointer;
  // The right end is excluded, so where two displays touch side by side the pointer belongs to one
  // bar only. Its height plays no part.
  if (pointer.x < layout.bar.minX() || pointer.x >= layout.bar.maxX()) return std::nullopt;
  for (const auto& placed : layout.items) {
    if (placed.id != held_->id || placed.spot != ItemSpot::bar) continue;
    const double width = placed.frame.width();
    // Centres the item on the pointer and keeps it on the bar: 30 points wide on a bar from 0 to
    // 1440, it sits at 0 for a pointer at 5 and at 1410 for one at 1438. The inner max keeps the
    // clamp's bounds in order when the item is wider than the bar.
    const double x = std::clamp(pointer.x - width / 2, layout.bar.minX(), std::max(layout.bar.minX(), layout.bar.maxX() - width));
    return platform::Rect::make(x, placed.frame.minY(), width, placed.frame.height());
  }
  return std::nullopt;
}

std::optional<SystemWindow> BarWorld::systemWindow(std::uint32_t number) const {
  // The program's own item windows are kept in a separate map, but are reported in the same form
  // as any other status item.
  if (const auto own = ownItemWindows_.find(number); own != ownItemWindows_.end()) {
    return SystemWindow{SystemWindowRole::statusItem, "", own->second};
  }
  const auto found = systemWindows_.find(number);
  if (found == systemWindows_.end()) return std::nullopt;
  return found->second;
}

}  // namespace sim
