#pragma once

#include "app/HiddenIconsStyle.h"
#include "menu-bar/census/CensusRecords.h"
#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/chevron/HiddenIconStripView.h"
#include "menu-bar/cover/CoverPlanInputs.h"
#include "menu-bar/manager/HideNotice.h"
#include "menu-bar/manager/ItemOpeningRecords.h"
#include "menu-bar/own-icons/OwnIconRecords.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/TightCoverGap.h"
#include "menu-bar/packed/TightCoverInputs.h"
#include "menu-bar/packed/TightInputsPlan.h"
#include "menu-bar/pile/ApplePileBar.h"
#include "menu-bar/pile/PileRecords.h"
#include "menu-bar/replay/DrawnIconRecords.h"
#include "platform/EventMonitor.h"
#include "platform/Geometry.h"
#include "platform/Icon.h"
#include "platform/Menu.h"
#include "platform/NotificationCenter.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"
#include "platform/Workspace.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class AppChangeWalks;
class BarCensus;
class AwayWait;
class AwayGlyphRedraws;
class BarItemCache;
class PileReading;
class DodiRerCoverController;
class DodiRerSweep;
class DrawnIconRoutes;
class ForeignGlyphRefreshes;
class HiddenBarHover;
class HideReveal;
class ItemOpening;
class LaunchRehide;
class LockWait;
class OwnIconArrangement;
class ListMemory;
class PileBar;
class PileMemory;
class PileRoom;
class SweepDriver;
class PackedHide;
class PackedRefreshes;
class PackedRefusals;
class PackedPlanning;
class PackedReplanning;
class SweepRuns;
class SweepStart;
class ChevronMenu;
class ShieldWatch;
namespace platform {
class MenuItem;
class StatusButton;
class StatusItem;
class Timer;
class WorkItem;
}  // namespace platform

// Owns the hiding of other applications' menu-bar icons: the chevron "‹" and the separator "│",
// the chevron's menu, the cover once one is needed, the sweep spacer on macOS 27, the cached
// reading of the bar and every timer, observer and flag the hide, the reveal, the packed cover,
// the pile and the sweep keep between events. Made once by the application delegate and kept
// for the life of the process. Main thread only; everything it hands to timers, queues,
// observers and other objects holds it weakly.
//
// The families made into classes keep their own state and operations: hover/HiddenBarHover,
// pile/{PileMemory,PileBar,PileRoom,PileReading}, sweep/{SweepRuns,SweepDriver,SweepStart},
// census/{BarCensus,AppChangeWalks,BarItemCache}, list/ListMemory, shield/ShieldWatch,
// replay/DrawnIconRoutes, away/{AwayWait,ForeignGlyphRefreshes,AwayGlyphRedraws}, manager/{LockWait,LaunchRehide,
// ItemOpening,HideReveal}, packed/{PackedRefreshes,PackedRefusals,PackedPlanning,PackedReplanning,
// PackedHide},
// chevron/ChevronMenu, own-icons/OwnIconArrangement; each
// is made by a `make…` function in the file below that names it. The rest is declared here, and
// the operations live in files of their own:
//   DodiRerManagerController.cpp  construction, observers and their reactions
//   DodiRerManagerRefresh.cpp     the packed refreshes and the foreign glyphs' refresh, made
//   DodiRerManagerCensus.cpp      the census made (census/BarCensus) and its forwards
//   DodiRerManagerHide.cpp        the hide and reveal made (manager/HideReveal) and its forwards
//   DodiRerManagerCover.cpp       making and wiring the cover, clicks on the covered stretch
//   DodiRerManagerPile.cpp        the pile bar and the pile's reading made (pile/PileReading)
//   DodiRerManagerOpen.cpp        opening hidden items made (manager/ItemOpening) and its forwards
//   DodiRerManagerRoom.cpp        the room made (pile/PileRoom)
//   DodiRerManagerSweep.cpp       the sweep's driver and start made (sweep/{SweepDriver,SweepStart})
//   DodiRerManagerChevron.cpp     the chevron made (chevron/ChevronMenu) and its forwards
//   DodiRerManagerTight.cpp       the packed hide made (packed/PackedHide)
//   DodiRerManagerArrangement.cpp the own-icon arrangement queries made (own-icons/OwnIconArrangement)
//   DodiRerManagerReplay.cpp      presses on drawn icons sent to the real items
//   DodiRerManagerRefusal.cpp     refused packed covers made (packed/PackedRefusals)
//   DodiRerManagerReplan.cpp      re-planning the packed cover made (packed/PackedReplanning)
//   DodiRerManagerPlan.cpp        the packed cover's planning made (packed/PackedPlanning)
//   DodiRerManagerGlyphs.cpp      the redraws while our icons are away made (away/AwayGlyphRedraws)
//   DodiRerManagerLaunch.cpp, …Lock.cpp, …Away.cpp, …Hover.cpp, …Shield.cpp, …Operations.cpp
class DodiRerManagerController : public platform::MenuDelegate {
 public:
  using Raw = DodiRerRawReading;
  using BarItem = DodiRerBarItem;

  // Where a click on one icon drawn in the packed cover goes (replay/DrawnIconRecords.h).
  using TightRoute = replay::TightRoute;

  // Our own icons' extents and buttons, as the application reports them (own-icons/OwnIconRecords.h).
  using OwnIconEdge = ownicons::OwnIconEdge;
  using OwnIconButton = ownicons::OwnIconButton;

  // A host that owns items (or is a system host) and did not answer in time (census/CensusRecords.h).
  using SlowHost = census::SlowHost;

  using PileWalk = pile::PileWalk;

  // The defaults keys of the hide.
  static constexpr const char* kArmedKey = "dodirer.dropdown.armed";
  static constexpr const char* kTidyPressedKey = "Welcome.tidyPressed";
  static constexpr const char* kTightSpacingKey = "settings.dodiRerTightSpacingEnabled";
  static constexpr const char* kHotKeyEnabledKey = "settings.declutterHotkeyEnabled";
  // Posted in-process when our own icons' pixels or layout changed.
  static constexpr const char* kOwnIconPixelsChanged = "QuorvelOwnIconPixelsChanged";
  static constexpr const char* kOwnIconLayoutChanged = "QuorvelOwnIconLayoutChanged";
  // The separator's length while icons are hidden by widening it.
  static constexpr double kCollapsedLength = 3000;

  // Builds the items, the menu and the observers. Main thread.
  DodiRerManagerController();
  ~DodiRerManagerController() override;
  DodiRerManagerController(const DodiRerManagerController&) = delete;
  DodiRerManagerController& operator=(const DodiRerManagerController&) = delete;

  // True when the system's major version is greater than 26; computed once.
  static bool isMac27();
  // Forgets the computed version and the census's process sets.
  static void resetForTesting();

  // --- Callbacks the application assigns (main thread); an absent one is skipped or counts
  // as false / empty ---
  std::function<void()> onHideApplied;
  std::function<void()> onPackingApplied;
  std::function<void()> onOpenSettings;
  std::function<HiddenIconsStyle()> hiddenIconsStyle = [] { return HiddenIconsStyle::list; };
  std::function<bool()> safeToCollapse;
  std::function<bool()> ownIconsEaten;
  std::function<bool(bool shrink)> shrinkOwnIcons;
  std::function<std::set<std::string>()> ownItemsShowing;
  std::function<void()> onPlacementUnsafe;
  std::function<std::vector<OwnIconEdge>()> coverOwnIconEdges;
  std::function<std::vector<OwnIconButton>()> coverOwnIconButtons;
  std::function<void(const HideNotice&)> onHideNotice;
  std::function<void()> onHidePressed;
  std::function<bool()> arrangeBeforeFirstHide;

  // ======================= Stored state =======================

  // --- Status items, menu and panels ---
  std::unique_ptr<platform::StatusItem> controlItem;
  std::unique_ptr<platform::StatusItem> separatorItem;
  pid_t ownPID = 0;
  double collapsedLength = kCollapsedLength;
  // The chevron's click, its drop-down, strip and rows panel (chevron/ChevronMenu.h).
  ChevronMenu& chevronMenu() { return *chevronMenu_; }
  const ChevronMenu& chevronMenu() const { return *chevronMenu_; }

  // --- Bar reading (census cache) ---
  // Who is asked, the walk and the cache's assembly; the process sets (census/BarCensus.h).
  BarCensus& census() { return *census_; }
  const BarCensus& census() const { return *census_; }
  // The items of the last census, when it ran, and the copy from before a sweep (census/BarItemCache.h).
  BarItemCache& barCache() { return *barCache_; }
  const BarItemCache& barCache() const { return *barCache_; }
  // The re-reads after applications start or quit (census/AppChangeWalks.h).
  AppChangeWalks& appChangeWalks() { return *appChangeWalks_; }
  const AppChangeWalks& appChangeWalks() const { return *appChangeWalks_; }

  // --- List memory ---
  // What the drop-down lists, the user's names, the listed items' looks (list/ListMemory.h).
  ListMemory& listMemory() { return *listMemory_; }
  const ListMemory& listMemory() const { return *listMemory_; }

  // --- Hide state ---
  bool collapsed = false;
  bool isTornDown = false;  // never set while the process runs; every deferred step checks it
  // The hide and the reveal: the user's reveal, the refusal's un-hide, the notices, the packed
  // hide's retries (manager/HideReveal.h).
  HideReveal& hideReveal() { return *hideReveal_; }
  const HideReveal& hideReveal() const { return *hideReveal_; }

  // --- Cover and packed cover ---
  std::unique_ptr<DodiRerCoverController> cover;
  // Makes the cover when it is first needed; set by the constructor to make one that photographs
  // the bars, which tests replace with one that answers from their scripts.
  std::function<std::unique_ptr<DodiRerCoverController>()> makeCover;
  // The drawn icons' routes, band and presses (replay/DrawnIconRoutes.h).
  DrawnIconRoutes& drawnIcons() { return *drawnIcons_; }
  const DrawnIconRoutes& drawnIcons() const { return *drawnIcons_; }
  // The packed cover's refreshes, what queues behind them, their retries (packed/PackedRefreshes.h).
  PackedRefreshes& packedRefreshes() { return *packedRefreshes_; }
  const PackedRefreshes& packedRefreshes() const { return *packedRefreshes_; }
  // Refused packed covers: keep, fall back, retry, tell (packed/PackedRefusals.h).
  PackedRefusals& packedRefusals() { return *packedRefusals_; }
  // Re-planning a shown packed cover, the checks on an activation (packed/PackedReplanning.h).
  PackedReplanning& packedReplanning() { return *packedReplanning_; }
  const PackedReplanning& packedReplanning() const { return *packedReplanning_; }
  platform::Date screensSettleAt = platform::kDistantPast;

  // --- Foreign-glyph refresh (away/ForeignGlyphRefreshes.h) ---
  ForeignGlyphRefreshes& foreignGlyphs() { return *foreignGlyphs_; }
  const ForeignGlyphRefreshes& foreignGlyphs() const { return *foreignGlyphs_; }

  // --- Overflow-arrow shield: its attempts and its watch (shield/ShieldWatch.h) ---
  ShieldWatch& shieldWatch() { return *shieldWatch_; }
  const ShieldWatch& shieldWatch() const { return *shieldWatch_; }

  // --- Waits for lock, launch and a bar on another display ---
  // The restore of an armed hide that is off (manager/LaunchRehide.h).
  LaunchRehide& launchRehide() { return *launchRehide_; }
  const LaunchRehide& launchRehide() const { return *launchRehide_; }
  // The hold of cover work while the screen is locked, and the re-hide after it (manager/LockWait.h).
  LockWait& lockWait() { return *lockWait_; }
  const LockWait& lockWait() const { return *lockWait_; }
  // The redraws of the packed picture while our icons are away (away/AwayGlyphRedraws.h).
  AwayGlyphRedraws& awayGlyphRedraws() { return *awayGlyphRedraws_; }
  const AwayGlyphRedraws& awayGlyphRedraws() const { return *awayGlyphRedraws_; }
  // The wait for our icons to come back from another display's bar (away/AwayWait.h).
  AwayWait& awayWait() { return *awayWait_; }
  const AwayWait& awayWait() const { return *awayWait_; }

  // --- The hover reveal and auto-hide (hover/HiddenBarHover.h) ---
  HiddenBarHover& hover() { return *hover_; }

  // --- Sweep, pile and room ---
  std::unique_ptr<DodiRerSweep> sweep;
  // Driving the sweep: its callbacks, retries, re-sweeps and watches (sweep/SweepDriver.h).
  SweepDriver& sweepDriver() { return *sweepDriver_; }
  // What is kept between the sweep's runs: retries, waits, looks (sweep/SweepRuns.h).
  SweepRuns& sweepRuns() { return *sweepRuns_; }
  const SweepRuns& sweepRuns() const { return *sweepRuns_; }
  // Starting the sweep after a hide and what it waits for; a packed plan in flight (sweep/SweepStart.h).
  SweepStart& sweepStart() { return *sweepStart_; }
  // What is remembered of the pile between censuses (pile/PileMemory.h).
  PileMemory& pileMemory() { return *pileMemory_; }
  const PileMemory& pileMemory() const { return *pileMemory_; }
  // The small bar under the shielded arrow (pile/PileBar.h).
  PileBar& pileBar() { return *pileBar_; }
  const PileBar& pileBar() const { return *pileBar_; }
  // Room on the bar made by shrinking our own icons (pile/PileRoom.h).
  PileRoom& pileRoom() { return *pileRoom_; }
  const PileRoom& pileRoom() const { return *pileRoom_; }
  // Whether that room is held (asked from launch/).
  [[nodiscard]] bool roomHeld() const;
  // Reading the pile: the readings, what each census tells the pile memory, a read under way,
  // the first one owed, what the last listing suggested (pile/PileReading.h).
  PileReading& pileReading() { return *pileReading_; }
  const PileReading& pileReading() const { return *pileReading_; }

  // --- Observer tokens (held for the life of the manager, never removed) ---
  std::vector<platform::NotificationCenter::Token> workspaceObservers;
  std::optional<platform::NotificationCenter::Token> gmailIconPixelsObserver;
  std::optional<platform::NotificationCenter::Token> gmailIconLayoutObserver;

  // ======================= Operations =======================

  // --- Construction and reactions (DodiRerManagerController.cpp) ---
  // The global mouse-down monitor's handler (macOS 27).
  void activeBarClicked();
  // The observers of the shell's and the system's events, in their order.
  void registerObservers();
  // The bar reading and shield attempt at 0.5 s, the launch restore at 1.3 s.
  void scheduleDeferredStarts();
  void appSetChanged();
  void noteSkippedAppChange(const std::optional<std::string>& executablePath);
  // The workspace said an application launched or terminated.
  void applicationChanged(const platform::Notification& notification);
  void didWake();
  void accessibilityDisplayOptionsChanged();
  // What these reactions call to ask for the launch restore; set by the constructor to the
  // restore itself (restoreCollapseAtLaunch), which tests wrap to count the asks.
  std::function<void(DodiRerManagerController&)> launchRestore;

  // --- Census, handed to census/BarCensus (DodiRerManagerCensus.cpp) ---
  // The probe of slow empty processes on 27. Call right after creating the manager.
  static void prewarmHostClassification();
  void refreshCache();
  void refreshCacheIfStale(platform::TimeInterval maxAge);

  // --- Hide and reveal, forwarded to the family (manager/HideReveal.h) ---
  // `completion` learns whether the icons are hidden at the end.
  void collapse(bool revalidating, bool manualHide, std::function<void(bool)> completion);
  void reveal(int line);
  void hideLeftOfSeparator();
  void showAllIcons();
  void toggleTuckFromHotKey();
  void revalidateCollapse();
  void reapplyHideUnhiddenByRefusal(const std::string& reason);
  // Whether the user's hide is armed ("dodirer.dropdown.armed").
  [[nodiscard]] static bool hideArmed();
  // Whether the packed cover is wanted: tight spacing on, or the cover's screen has no notch.
  [[nodiscard]] static bool packedWanted();

  // --- The cover (DodiRerManagerCover.cpp) ---
  DodiRerCoverController& ensureCover();
  // A click on the covered stretch.
  void coverClicked();

  // --- The list's menu actions, handed to the list memory (DodiRerManagerChevron.cpp) ---
  // The key is the item's represented object, a string (anything else does nothing).
  void addAction(platform::MenuItem& sender);
  void removeAction(platform::MenuItem& sender);
  void renameAction(platform::MenuItem& sender);

  // --- The screen the overflow's shield is on (DodiRerManagerShield.cpp) ---

  // --- Opening hidden items, the re-hide and closing the pile after (manager/ItemOpening.h);
  // `openItem` and `foreignOnMain` are asked from tools/ and launch/ ---
  ItemOpening& itemOpening() { return *itemOpening_; }
  const ItemOpening& itemOpening() const { return *itemOpening_; }
  void openItem(const std::string& bundleID, const std::optional<std::string>& detail,
                const std::optional<std::string>& identifier, std::optional<double> recordedMinX, bool fromPileBar);
  // Another application's item on the main display's bar (manager/ItemOpeningRecords.h).
  using ForeignOnMain = opening::ForeignOnMain;
  [[nodiscard]] std::vector<ForeignOnMain> foreignOnMain() const;

  // --- Sweep driving (DodiRerManagerSweep.cpp, sweep/SweepDriver.h) ---
  void ownIconsMoved();

  // --- The chevron (DodiRerManagerChevron.cpp, chevron/ChevronMenu.h) ---
  // Wires the chevron to the menu (`stripInMenu`) or to its click (the other styles).
  void applyControlInteraction();
  // Whether the packed cover could be used for a hide now (macOS 27, capture granted, tight
  // spacing on or no notch); it picks the hide command's title.
  [[nodiscard]] static bool packedCoverUsable();

  // --- The chevron's menu: filled by the chevron (DodiRerManagerChevron.cpp) ---
  void willHighlight(platform::Menu& menu, platform::MenuItem* item) override;

  // --- Packed-cover inputs: the request, its routes and band (packed/PackedPlanning.h) ---
  using TightInputsPlan = packed::TightInputsPlan;
  PackedPlanning& packedPlanning() { return *packedPlanning_; }
  const PackedPlanning& packedPlanning() const { return *packedPlanning_; }

  // --- The packed hide: plan, show, retry, take into use (packed/PackedHide.h) ---
  PackedHide& packedHide() { return *packedHide_; }

  // --- The hover reveal follows the setting and the hide (asked from launch/) ---
  void applyHoverReveal();

  // --- Operations the application calls (DodiRerManagerOperations.cpp) ---
  void applyTightSpacingSetting();
  void replanCoverIfShown(bool retryTight, bool fromAppActivation, bool fromSpaceChange, const char* file, int line);
  void openHiddenItem(const std::string& bundleID, const std::optional<std::string>& detail);
  // Lowers a raised or settling sweep while our icons move; it starts again 1 s later.
  void ownIconsWillMove();
  // The screen signature really changed: the screens settle for 3 s; the shield photographs anew.
  void noteRealScreenChange();
  // The last step of a screen change: the film if asked, and colour looks at 1.2 and 2.8 s.
  void quickColourLooksAfterScreenChange();
  // Hands a screen change to the sweep, or holds it while our icons are on another bar.
  void sweepScreensChanged();

  // --- Own-icon arrangement queries (own-icons/OwnIconArrangement.h) ---
  OwnIconArrangement& ownIconArrangement() { return *ownIconArrangement_; }
  // The user never armed a hide nor listed an item.
  [[nodiscard]] static bool neverHidden();

  // --- Menu delegate ---
  void menuNeedsUpdate(platform::Menu& menu) override;

  const platform::Lifetime& lifetime() const { return lifetime_; }

  // A callback that runs `body` on the manager while it lives; once it is gone the callback
  // does nothing or answers an empty value.
  template <class Body>
  auto weakly(Body body) const {
    return [weak = platform::WeakRef<const DodiRerManagerController>(this), body](auto&&... args) {
      using Result = decltype(body(std::declval<DodiRerManagerController&>(), std::forward<decltype(args)>(args)...));
      if (const auto* self = weak.get()) {
        return body(const_cast<DodiRerManagerController&>(*self), std::forward<decltype(args)>(args)...);
      }
      if constexpr (!std::is_void_v<Result>) return Result{};
    };
  }

 private:
  // Each family is made by its `make…` function, in the file the class comment names for it,
  // with what it needs of the hide and the other families (its `Needs`).
  [[nodiscard]] std::unique_ptr<BarCensus> makeBarCensus();
  [[nodiscard]] std::unique_ptr<ItemOpening> makeItemOpening();
  [[nodiscard]] std::unique_ptr<HiddenBarHover> makeHover();
  [[nodiscard]] std::unique_ptr<PileBar> makePileBar();
  [[nodiscard]] std::unique_ptr<PileReading> makePileReading();
  [[nodiscard]] std::unique_ptr<PileRoom> makePileRoom();
  [[nodiscard]] std::unique_ptr<ShieldWatch> makeShieldWatch();
  [[nodiscard]] std::unique_ptr<DrawnIconRoutes> makeDrawnIconRoutes();
  [[nodiscard]] std::unique_ptr<AwayWait> makeAwayWait();
  [[nodiscard]] std::unique_ptr<LockWait> makeLockWait();
  [[nodiscard]] std::unique_ptr<LaunchRehide> makeLaunchRehide();
  [[nodiscard]] std::unique_ptr<SweepDriver> makeSweepDriver();
  [[nodiscard]] std::unique_ptr<PackedRefreshes> makePackedRefreshes();
  [[nodiscard]] std::unique_ptr<ForeignGlyphRefreshes> makeForeignGlyphRefreshes();
  [[nodiscard]] std::unique_ptr<ChevronMenu> makeChevronMenu();
  [[nodiscard]] std::unique_ptr<PackedRefusals> makePackedRefusals();
  [[nodiscard]] std::unique_ptr<PackedPlanning> makePackedPlanning();
  [[nodiscard]] std::unique_ptr<PackedReplanning> makePackedReplanning();
  [[nodiscard]] std::unique_ptr<AwayGlyphRedraws> makeAwayGlyphRedraws();
  [[nodiscard]] std::unique_ptr<HideReveal> makeHideReveal();
  [[nodiscard]] std::unique_ptr<OwnIconArrangement> makeOwnIconArrangement();
  [[nodiscard]] std::unique_ptr<PackedHide> makePackedHide();
  [[nodiscard]] std::unique_ptr<SweepStart> makeSweepStart();

  std::unique_ptr<HiddenBarHover> hover_;
  std::unique_ptr<PileMemory> pileMemory_;
  std::unique_ptr<PileBar> pileBar_;
  std::unique_ptr<PileRoom> pileRoom_;
  std::unique_ptr<SweepRuns> sweepRuns_;
  std::unique_ptr<SweepDriver> sweepDriver_;
  std::unique_ptr<AppChangeWalks> appChangeWalks_;
  std::unique_ptr<BarItemCache> barCache_;
  std::unique_ptr<ListMemory> listMemory_;
  std::unique_ptr<PileReading> pileReading_;
  std::unique_ptr<ShieldWatch> shieldWatch_;
  std::unique_ptr<DrawnIconRoutes> drawnIcons_;
  std::unique_ptr<AwayWait> awayWait_;
  std::unique_ptr<LockWait> lockWait_;
  std::unique_ptr<LaunchRehide> launchRehide_;
  std::unique_ptr<PackedRefreshes> packedRefreshes_;
  std::unique_ptr<ForeignGlyphRefreshes> foreignGlyphs_;
  std::unique_ptr<HideReveal> hideReveal_;
  std::unique_ptr<PackedRefusals> packedRefusals_;
  std::unique_ptr<PackedPlanning> packedPlanning_;
  std::unique_ptr<PackedReplanning> packedReplanning_;
  std::unique_ptr<AwayGlyphRedraws> awayGlyphRedraws_;
  std::unique_ptr<SweepStart> sweepStart_;
  std::unique_ptr<BarCensus> census_;
  std::unique_ptr<ItemOpening> itemOpening_;
  std::unique_ptr<ChevronMenu> chevronMenu_;
  std::unique_ptr<OwnIconArrangement> ownIconArrangement_;
  std::unique_ptr<PackedHide> packedHide_;
  platform::Lifetime lifetime_;
};
