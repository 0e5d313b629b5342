#pragma once

#include "menu-bar/manager/ItemOpeningRecords.h"
#include "menu-bar/manager/ManagerHold.h"
#include "menu-bar/manager/ManagerHooks.h"
#include "platform/Menu.h"
#include "platform/NotificationCenter.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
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
class StatusItem;
}  // namespace platform

// Owns the hiding of other applications' menu-bar icons: the chevron "‹" and the separator "│",
// the chevron's menu, the cover once one is needed and the sweep spacer on macOS 27. Made once by
// the application delegate, shared so that a task that must run to its end (a click replay, a
// pile reading, a shield read) can keep it alive (`keepAlive`), and kept for the life of the
// process. Main thread only; everything else it hands to timers, queues, observers and other
// objects holds it weakly.
//
// It keeps the status items, the cover, the teardown flag, when the screens settle and the
// observers; all other state belongs to a family (the sweep spacer to the sweep's driver, the
// hidden state to the hide), a class with its own header, made by a `make…` function with what
// it needs of the others (its `Needs`) and reached through its accessor:
//   census/{BarCensus,BarItemCache,AppChangeWalks}  list/ListMemory  chevron/ChevronMenu
//   manager/{HideReveal,ItemOpening,LaunchRehide,LockWait}  hover/HiddenBarHover
//   packed/{PackedPlanning,PackedHide,PackedRefreshes,PackedRefusals,PackedReplanning}
//   replay/DrawnIconRoutes  shield/ShieldWatch  own-icons/OwnIconArrangement
//   away/{AwayWait,AwayGlyphRedraws,ForeignGlyphRefreshes}  sweep/{SweepRuns,SweepDriver,SweepStart}
//   pile/{PileMemory,PileBar,PileRoom,PileReading}
// The manager's own files (DodiRerManager<Name>.cpp) make the families and hold its operations:
//   manager/  Controller (construction, observers, reactions), Hide, Open, Room, Cover, Launch,
//             Lock, Refresh, Operations (what the application calls)
//   elsewhere census/Census, chevron/Chevron, packed/{Tight,Plan,Refusal,Replan}, replay/Replay,
//             own-icons/Arrangement, away/{Away,Glyphs}, hover/Hover, pile/Pile, shield/Shield,
//             sweep/Sweep
// Beside the accessors it declares its own operations and the names launch/, tools/ and app/ call.
class DodiRerManagerController : public platform::MenuDelegate,
                                  public std::enable_shared_from_this<DodiRerManagerController> {
 public:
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

  // What the application tells the manager and answers it (manager/ManagerHooks.h).
  manager::ManagerHooks hooks;

  // ======================= Stored state =======================

  // --- Status items; the teardown flag; the cover ---
  std::unique_ptr<platform::StatusItem> controlItem;
  std::unique_ptr<platform::StatusItem> separatorItem;
  pid_t ownPID = 0;
  double collapsedLength = kCollapsedLength;
  bool isTornDown = false;  // never set while the process runs; every deferred step checks it
  std::unique_ptr<DodiRerCoverController> cover;
  // Makes the cover when it is first needed; set by the constructor to make one that photographs
  // the bars, which tests replace with one that answers from their scripts.
  std::function<std::unique_ptr<DodiRerCoverController>()> makeCover;
  platform::Date screensSettleAt = platform::kDistantPast;

  // --- Observer tokens (held for the life of the manager, never removed) ---
  std::vector<platform::NotificationCenter::Token> workspaceObservers;
  std::optional<platform::NotificationCenter::Token> gmailIconPixelsObserver;
  std::optional<platform::NotificationCenter::Token> gmailIconLayoutObserver;

  // ======================= The families (see the class comment) =======================
  BarCensus& census() { return *census_; }
  const BarCensus& census() const { return *census_; }
  BarItemCache& barCache() { return *barCache_; }
  const BarItemCache& barCache() const { return *barCache_; }
  AppChangeWalks& appChangeWalks() { return *appChangeWalks_; }
  ListMemory& listMemory() { return *listMemory_; }
  ChevronMenu& chevronMenu() { return *chevronMenu_; }
  const ChevronMenu& chevronMenu() const { return *chevronMenu_; }
  HideReveal& hideReveal() { return *hideReveal_; }
  ItemOpening& itemOpening() { return *itemOpening_; }
  LaunchRehide& launchRehide() { return *launchRehide_; }
  LockWait& lockWait() { return *lockWait_; }
  HiddenBarHover& hover() { return *hover_; }
  PackedPlanning& packedPlanning() { return *packedPlanning_; }
  PackedHide& packedHide() { return *packedHide_; }
  PackedRefreshes& packedRefreshes() { return *packedRefreshes_; }
  const PackedRefreshes& packedRefreshes() const { return *packedRefreshes_; }
  PackedRefusals& packedRefusals() { return *packedRefusals_; }
  PackedReplanning& packedReplanning() { return *packedReplanning_; }
  DrawnIconRoutes& drawnIcons() { return *drawnIcons_; }
  ShieldWatch& shieldWatch() { return *shieldWatch_; }
  OwnIconArrangement& ownIconArrangement() { return *ownIconArrangement_; }
  AwayWait& awayWait() { return *awayWait_; }
  AwayGlyphRedraws& awayGlyphRedraws() { return *awayGlyphRedraws_; }
  ForeignGlyphRefreshes& foreignGlyphs() { return *foreignGlyphs_; }
  SweepRuns& sweepRuns() { return *sweepRuns_; }
  SweepDriver& sweepDriver() { return *sweepDriver_; }
  const SweepDriver& sweepDriver() const { return *sweepDriver_; }
  SweepStart& sweepStart() { return *sweepStart_; }
  PileMemory& pileMemory() { return *pileMemory_; }
  PileBar& pileBar() { return *pileBar_; }
  const PileBar& pileBar() const { return *pileBar_; }
  PileRoom& pileRoom() { return *pileRoom_; }
  const PileRoom& pileRoom() const { return *pileRoom_; }
  PileReading& pileReading() { return *pileReading_; }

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

  // --- Handed on to the families, for launch/, tools/ and app/ ---
  // The probe of slow empty processes on 27. Call right after creating the manager.
  static void prewarmHostClassification();
  void refreshCache();
  void refreshCacheIfStale(platform::TimeInterval maxAge);
  // `completion` learns whether the icons are hidden at the end.
  void collapse(bool revalidating, bool manualHide, std::function<void(bool)> completion);
  void reveal(int line);
  void hideLeftOfSeparator();
  void showAllIcons();
  void toggleTuckFromHotKey();
  void revalidateCollapse();
  void reapplyHideUnhiddenByRefusal(const std::string& reason);
  void openItem(const std::string& bundleID, const std::optional<std::string>& detail,
                const std::optional<std::string>& identifier, std::optional<double> recordedMinX, bool fromPileBar);
  // Another application's item on the main display's bar (manager/ItemOpeningRecords.h).
  using ForeignOnMain = opening::ForeignOnMain;
  [[nodiscard]] std::vector<ForeignOnMain> foreignOnMain() const;
  void ownIconsMoved();
  // Wires the chevron to the menu (`stripInMenu`) or to its click (the other styles).
  void applyControlInteraction();
  // The hover reveal's watch follows the setting and the hide.
  void applyHoverReveal();
  // Whether other applications' icons are hidden now (kept by the hide, manager/HideReveal.h).
  [[nodiscard]] bool collapsed() const;
  // Room made for an item out of the pile is held until the bar settled after its give-back.
  [[nodiscard]] bool roomHeld() const;

  // --- The cover (DodiRerManagerCover.cpp) ---
  DodiRerCoverController& ensureCover();
  // A click on the covered stretch.
  void coverClicked();

  // --- The list's menu actions, handed to the list memory (DodiRerManagerChevron.cpp) ---
  // The key is the item's represented object, a string (anything else does nothing).
  void addAction(platform::MenuItem& sender);
  void removeAction(platform::MenuItem& sender);
  void renameAction(platform::MenuItem& sender);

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

  // --- Menu delegate: the chevron fills the menu (DodiRerManagerChevron.cpp) ---
  void menuNeedsUpdate(platform::Menu& menu) override;
  void willHighlight(platform::Menu& menu, platform::MenuItem* item) override;

  const platform::Lifetime& lifetime() const { return lifetime_; }

  // A strong hold on the manager for a task that must run to its end once started, though its
  // owner lets go meanwhile; empty for a manager not owned through a shared pointer.
  [[nodiscard]] ManagerHold keepAlive() { return weak_from_this().lock(); }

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

  // First, so that the sweep spacer it holds goes after every other family, as it always did.
  std::unique_ptr<SweepDriver> sweepDriver_;
  std::unique_ptr<HiddenBarHover> hover_;
  std::unique_ptr<PileMemory> pileMemory_;
  std::unique_ptr<PileBar> pileBar_;
  std::unique_ptr<PileRoom> pileRoom_;
  std::unique_ptr<SweepRuns> sweepRuns_;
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
