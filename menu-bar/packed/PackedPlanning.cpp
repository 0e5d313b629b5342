// The packed cover's request: which display, where the covered stretch starts, every item on it
// with where a press on its drawn copy goes, and what the shown cover ends up hiding.

#include "menu-bar/packed/PackedPlanning.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "menu-bar/packed/TightPlanLogic.h"
#include "platform/Clock.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/Workspace.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <set>
#include <utility>

namespace {

using TightRoute = replay::TightRoute;
using TightInputsPlan = packed::TightInputsPlan;
using TightPlanLogic::number;

constexpr platform::TimeInterval kAwaySettle = 2.0;     // our icons may still be moving before this
// Passed to the cache refresh at the start of each plan that gets that far, so the item frames
// used below come from a reading this fresh at the latest request.
constexpr platform::TimeInterval kPlanCacheMaxAge = 2;  // older readings are re-read
constexpr int kAllOwnIconsKeptQuietly = 5;
constexpr std::size_t kRequestFileCap = 4096;
constexpr const char* kUnlistRequest = "TEST_UNLIST";

// The folder holds what the user set for this program alone: ours, a real folder, and nobody
// else may write into it.
bool folderStandsForUs(const std::string& folder) {
  // `lstat` looks at the path itself, so a symbolic link standing where the folder should be fails
  // the directory test even when it leads to a real directory.
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A small request file of the diagnostics folder, read only when it is a regular file of ours
// that nobody else may write, in a folder of the same standing; none otherwise.
std::optional<std::string> readRequestFile(const std::string& folder, const std::string& name) {
  if (!folderStandsForUs(folder)) return std::nullopt;
  const std::string path = folder + "/" + name;
  // `O_NOFOLLOW` refuses a link as the last path component. `O_NONBLOCK` keeps the open from
  // waiting on a pipe that has no writer; such a pipe is then turned away by the regular-file
  // test.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> text;
  // These tests ask the open descriptor, not the path, so the file examined is the one read even
  // if its name is replaced in between.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
      (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && info.st_size >= 0 &&
      static_cast<std::size_t>(info.st_size) <= kRequestFileCap) {
    // One byte of room beyond the cap lets the read notice growth: 4096 bytes read are accepted,
    // while 4097 mean there was too much.
    std::string buffer(kRequestFileCap + 1, '\0');
    std::size_t got = 0;
    bool failed = false;
    while (got < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
      // A read interrupted by a signal is tried again with `got` unchanged. Short reads add up,
      // and a return of 0 ends the loop as end of file.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    // A file that grew past the cap while we read is refused like a large one.
    if (!failed && got <= kRequestFileCap) text = buffer.substr(0, got);
  }
  ::close(fd);
  return text;
}

// The test word that keeps matching items out of the request; empty when there is none.
std::string unlistWord() {
  // With diagnostics off the folder is never looked at, so a request file left there has no
  // effect.
  if (!DodiRerDiag::isOn()) return {};
  const auto text = readRequestFile(DodiRerDiag::dir(), kUnlistRequest);
  return text ? TightPlanLogic::requestWord(*text) : std::string();
}

// The display whose bar gets packed: the one holding the chevron while the bar is away, else
// the first of the list (the main display when the list is empty).
std::optional<platform::Screen> planScreen(const PackedPlanning::Needs& needs, bool away) {
  // There is no fallback while the bar is away: without a chevron screen `tightInputs` gives up
  // instead of planning for the wrong display.
  if (away) return needs.chevronScreen();
  const auto screens = platform::Screens::all();
  if (!screens.empty()) return screens.front();
  return platform::Screens::main();
}

}  // namespace

PackedPlanning::PackedPlanning(Needs needs) : needs_(std::move(needs)) {}

PackedPlanning::~PackedPlanning() = default;

double PackedPlanning::planMenusMaxX() const {
  if (const double front = needs_.frontmostMenusMaxX(); front > 0) return front;
  const auto screens = platform::Screens::all();
  const auto screen = screens.empty() ? platform::Screens::main() : std::optional<platform::Screen>(screens.front());
  if (!screen) return 0;
  double widest = 0;
  for (const auto& app : platform::Workspace::runningApplications()) {
    // Our own process and applications that aren't regular ones are skipped, since the result
    // stands in for the menus of an ordinary front application.
    if (app.activationPolicy != platform::ActivationPolicy::regular || app.processIdentifier == needs_.ownPID()) continue;
    const double end = DodiRerBarGeometry::menusMaxX(app.processIdentifier);
    // Only an end strictly inside the screen counts. On a screen from 0 to 1440, ends of 480, 620
    // and 1500 give 620; when none qualifies the result stays 0.
    if (end > screen->frame.minX() && end < screen->frame.maxX()) widest = std::max(widest, end);
  }
  DodiRerDiag::line("MENUS the bar's owner has no menus - the widest app's end " + number(widest) +
                    " stands in for the plan");
  return widest;
}

// Settles the display first, then where the stretch starts, then which items lie on it, and checks
// last whether the result looks like a bar in the middle of a move. Besides the returned plan it
// leaves two results in members: whether it refused because of a move, and which items sit on the
// arrow. `noteCovered` reads the second one later.
std::optional<TightInputsPlan> PackedPlanning::tightInputs() {
  const bool away = needs_.barAwayOnOtherScreen();
  const auto noInputs = [away]() -> std::optional<TightInputsPlan> {
    DodiRerDiag::line(std::string("PLAN no inputs - no screen, bar height or display for the ") +
                      (away ? "away" : "main") + " bar");
    return std::nullopt;
  };
  const auto screen = planScreen(needs_, away);
  if (!screen) return noInputs();
  // Both signs are needed to count as a notch. The stretch then can't start left of the notch's
  // right edge; otherwise the screen's left edge is the limit.
  const bool housing = screen->safeAreaTopInset > 0 && screen->notchRightEdge.has_value();
  const double areaMinX = housing ? *screen->notchRightEdge : screen->frame.minX();
  const auto barHeight = BarLookup::barHeightPt(*screen);
  if (!barHeight || !screen->number) return noInputs();
  const std::uint32_t display = *screen->number;
  const auto bounds = platform::Screens::displayBounds(display);
  if (!bounds) return noInputs();

  // Cleared only once the display is known, so the exits above leave the answer of the previous
  // call standing.
  lastPlanRefusedMidMove_ = false;
  if (away) {
    const platform::Date now = platform::Clock::now();
    const platform::TimeInterval since = now - needs_.seenAwaySince(display, now);
    // Icons first seen 1.4 s ago are refused and flagged as moving; at 2.0 s the plan goes ahead.
    if (since < kAwaySettle) {
      DodiRerDiag::line(fmt::format("REFUSED plan: our buttons reached display {}'s bar {:.1f} s ago - they may still be moving",
                                    display, since));
      lastPlanRefusedMidMove_ = true;
      return std::nullopt;
    }
  } else {
    // Back home the record is dropped, so the next trip to another display begins a new settling
    // wait.
    needs_.forgetSeenAway();
  }

  const double menusEnd = planMenusMaxX();
  double regionMinX = std::max(areaMinX, menusEnd);
  if (!housing) {
    // Items standing where the menus were said to end overrule the menus reading.
    std::optional<double> firstItem;
    for (const auto& frame : DodiRerBarGeometry::barItemFrames(*screen)) {
      // Only items wholly left of the supposed start count, and the leftmost wins. With menus
      // ending at 900 and items at 700..730 and 760..790, the region starts at 699. An item
      // straddling 900 changes nothing here.
      if (frame.maxX() <= regionMinX && frame.minX() > screen->frame.minX()) {
        firstItem = std::min(firstItem.value_or(frame.minX()), frame.minX());
      }
    }
    if (firstItem) {
      DodiRerDiag::line("PLAN the menus read ends at " + number(menusEnd) + " but bar items start at " +
                        number(*firstItem) + " - region from " + number(*firstItem - 1));
      regionMinX = std::max(areaMinX, *firstItem - 1);
    }
  }

  // This has to come before `barItems()` is read, because the arrow test and the routes below both
  // work from that list.
  needs_.refreshCacheIfStale(kPlanCacheMaxAge);
  const std::string testWord = unlistWord();

  std::optional<OwnIconRehomePlan::Span> chevron;
  if (!away) {
    if (const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame) {
      chevron = OwnIconRehomePlan::Span{arrow->minX(), arrow->maxX()};
    }
  }
  const std::vector<DodiRerBarItem>& items = needs_.barItems();
  std::vector<OwnIconRehomePlan::Icon> cacheIcons;
  for (const auto& item : items) {
    // Any readable frame may sit on the arrow, a sliver too; only the request wants 1 pt or more.
    if (std::isfinite(item.frame.minX()) && std::isfinite(item.frame.maxX())) {
      cacheIcons.push_back({item.key, item.frame.minX(), item.frame.maxX()});
    }
  }
  const std::set<std::string> onArrow = OwnIconRehomePlan::onArrow(cacheIcons, chevron);
  // These items are skipped in the loop below and so never reach a layout; keeping their keys here
  // is what lets `noteCovered` still count them as covered.
  lastPlanStackedInPile_.assign(onArrow.begin(), onArrow.end());

  TightInputsPlan plan;
  plan.inputs.screen = *screen;
  plan.inputs.regionMinX = regionMinX;
  std::size_t foreignTaken = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const DodiRerBarItem& item = items[i];
    // The centre decides for an item across the start. With the region from 699, an item at
    // 690..710 (centre 700) stays and one at 680..710 (centre 695) is left out.
    if (!TightPlanLogic::usableForeignFrame(item.frame) || item.frame.midX() < regionMinX || onArrow.contains(item.key)) {
      continue;
    }
    if (!testWord.empty() && (TightPlanLogic::containsIgnoringCase(item.key, testWord) ||
                              (item.detail && TightPlanLogic::containsIgnoringCase(*item.detail, testWord)))) {
      DodiRerDiag::line("TEST left " + item.key + " out of the list at " + number(item.frame.minX()) + ".." +
                        number(item.frame.maxX()));
      continue;
    }
    // The number is the position in the full list, so skipped items leave gaps: if item 0 is
    // dropped, the first id is "x1". The prefixes "x" and "o" keep other applications' items and
    // our own apart in the one route map.
    const std::string id = "x" + std::to_string(i);
    plan.inputs.items.push_back({id, item.frame, false, item.key});
    TightRoute route;
    route.kind = TightRoute::Kind::foreign;
    route.key = item.key;
    route.bundleID = item.bundleID;
    route.detail = item.detail;
    route.identifier = item.identifier;
    route.minX = item.frame.minX();
    plan.routes[id] = std::move(route);
    ++foreignTaken;
  }

  std::vector<std::string> ownInPile = needs_.ownIconsInApplePile();
  if (!ownInPile.empty()) {
    std::ranges::sort(ownInPile);
    std::string ids;
    for (const auto& id : ownInPile) ids += (ids.empty() ? "" : ", ") + id;
    DodiRerDiag::line("PLAN left out our icons in Apple's pile: " + ids);
  }
  const std::vector<OwnButton> own = needs_.ownButtons();
  std::vector<std::string> ownTaken;
  std::string ownEntries;
  for (std::size_t j = 0; j < own.size(); ++j) {
    const OwnButton& entry = own[j];
    ownEntries += (j ? ", " : "") + entry.label + " " + number(entry.frame.minX()) + ".." + number(entry.frame.maxX());
    const std::string id = "o" + std::to_string(j);
    // `ownInPile` is matched against "o" plus the position in `own`, so both lists from the
    // manager must number our buttons the same way.
    if (entry.frame.midX() < regionMinX || std::ranges::find(ownInPile, id) != ownInPile.end()) continue;
    // The plan gets a frame as tall as the bar, starting at the display's top, while the route
    // keeps the button's real frame. A button 24 wide and 16 high becomes 24 by 24 on a 24 pt bar.
    const platform::Rect frame = platform::Rect::make(entry.frame.minX(), bounds->minY(), entry.frame.width(), *barHeight);
    plan.inputs.items.push_back({id, frame, true, "own:" + std::to_string(j)});
    TightRoute route;
    route.kind = TightRoute::Kind::own;
    route.button = entry.button;
    route.frame = entry.frame;
    plan.routes[id] = std::move(route);
    ownTaken.push_back(id);
  }
  // Five or more buttons, all kept, log nothing. Four listed are logged even when all are kept,
  // and so are six with five kept.
  if (own.size() < kAllOwnIconsKeptQuietly || ownTaken.size() != own.size()) {
    DodiRerDiag::line(fmt::format("PLAN own icons: {} listed, {} kept (region from {}): {}", own.size(), ownTaken.size(),
                                  number(regionMinX), ownEntries));
  }
  if (ownTaken.empty()) {
    DodiRerDiag::line(fmt::format("PLAN no inputs - none of our own icons in the list ({} items)", plan.inputs.items.size()));
    return std::nullopt;
  }
  // An empty item list says nothing about a move, so it doesn't refuse the plan; a list with
  // entries of which none was kept does.
  if (!away && !items.empty() && foreignTaken == 0) {
    DodiRerDiag::line("REFUSED plan: every foreign item is off this screen's bar - the bar is moving screens");
    lastPlanRefusedMidMove_ = true;
    return std::nullopt;
  }
  std::vector<std::string> ownOff;
  for (const auto& item : plan.inputs.items) {
    // One icon of ours centred outside the display refuses the whole plan. With bounds of 0..1440,
    // a centre at 1500 is enough.
    if (item.isOwn && (item.frame.midX() < bounds->minX() || item.frame.midX() > bounds->maxX())) ownOff.push_back(item.id);
  }
  if (!ownOff.empty()) {
    DodiRerDiag::line("REFUSED plan: our own icons " + TightPlanLogic::quotedIds(ownOff) +
                      " are off this screen's bar - the bar is moving screens");
    lastPlanRefusedMidMove_ = true;
    return std::nullopt;
  }

  plan.inputs.capPt = TightPlanLogic::capPt(AppSettings::shared().dodiRerTightGapCap());
  // Unlike `chevron` above, the arrow's frame is passed on for an away bar too.
  plan.inputs.appleArrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  plan.band = TightPlanLogic::band(regionMinX, *bounds, *barHeight);
  return plan;
}

// Hidden ids are looked up in the drawn routes, so those must already belong to this layout;
// `replanEnded` adopts the plan before it calls this. Ids without a route, and our own icons, add
// no key.
void PackedPlanning::noteCovered(const DodiRerTightCoverPlan::Layout& layout) {
  std::vector<std::string> keys;
  const auto& routes = needs_.drawnRoutes();
  for (const auto& id : layout.hidden) {
    const auto route = routes.find(id);
    if (route != routes.end() && route->second.kind == TightRoute::Kind::foreign) keys.push_back(route->second.key);
  }
  keys.insert(keys.end(), lastPlanStackedInPile_.begin(), lastPlanStackedInPile_.end());
  // While the sweep moves items, what was covered a moment ago may come back under the cover.
  ListMemory& listMemory = needs_.listMemory();
  if (needs_.sweepMoving()) {
    // The set merges both lists without duplicates: A and B covered before, with B and C covered
    // now, are noted as A, B and C.
    std::set<std::string> both(keys.begin(), keys.end());
    both.insert(listMemory.coveredKeys().begin(), listMemory.coveredKeys().end());
    keys.assign(both.begin(), both.end());
  }
  listMemory.noteCovered(std::move(keys));
}
