#pragma once

#include "app/PreferencesTab.h"
#include "launch/OwnStatusItem.h"
#include "launch/launchers/AppActionRequest.h"
#include "menu-bar/own-icons/DodiRerHubController.h"
#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "platform/Geometry.h"
#include "platform/Menu.h"
#include "platform/NotificationCenter.h"
#include "platform/Time.h"
#include "platform/Uuid.h"
#include "settings/WelcomeFlow.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AppFolderStore;
class AppMenuActions;
class AppsMenu;
class AppsPanelController;
class ClipboardController;
class DiagnosticRequests;
class DodiRerManagerController;
class DodiRerStripItem;
class FirstArrange;
class FoldersMenu;
class FoldersPanelController;
class GlobalHotKey;
class HideNotices;
class HubContents;
class LaunchPanels;
class NotesController;
class OverflowWatch;
class OwnIconLayoutMemory;
class OwnIconRehome;
class PileRoomShrink;
class QuickSearchController;
class ScreenChanges;
class StatusItemPlacement;
class StatusItemSlots;
class SettingsWindowController;
class TextExpansionController;
class WelcomePresenter;
class WindowCoordinator;
struct AppFolder;
struct AppsPanelSnapshot;
struct HideNotice;
struct RowsPanelRow;

namespace mail {
class GmailController;
class GmailNotifier;
}  // namespace mail

namespace usage {
class UsageTrackerController;
}

namespace platform {
class SoftwareUpdater;
class StatusButton;
class StatusItem;
class View;
}  // namespace platform

// The application delegate: runs the launch sequence, owns and wires every feature controller,
// our status items, the hub, the strip and the panels, and routes the manager's, the menus' and
// the system's notices to the families. Its callbacks hold it weakly. Main thread only.
//
// What each concern remembers belongs to a family with its own header and private state, made
// in the constructor by a `make…` function from its `Needs`, reached through its accessor:
//   notices/HideNotices  overflow/OverflowWatch  screens/ScreenChanges  hub/HubContents
//   own-icons/{OwnIconLayoutMemory,OwnIconRehome,FirstArrange,PileRoomShrink}
//   placement/StatusItemPlacement  switches/StatusItemSlots  launchers/{FoldersMenu,AppsMenu}
//   diagnostics/DiagnosticRequests  panels/LaunchPanels
// The delegate's operations and the families' makers live in AppDelegate<Name>.cpp.
class AppDelegate : public std::enable_shared_from_this<AppDelegate>, public platform::MenuDelegate {
 public:
  AppDelegate();
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // --- Life cycle ---
  // Listens for the application becoming active; once, right after the delegate is made.
  void attachToApplication();
  void applicationDidFinishLaunching();
  void applicationDidBecomeActive();
  // The user opened the running application again; answers whether the system should go on.
  bool applicationShouldHandleReopen(bool hasVisibleWindows);
  // Asked to quit: `terminate` runs once what must reach the disk first has (a message the
  // mail server is taking), at most a few seconds later; at once when nothing waits.
  void applicationShouldTerminate(std::function<void()> terminate);
  void installEditMenu();

  // --- Feature start-up and settings callbacks ---
  void startFeatures();
  void applyTextExpansion();
  void installDeclutterHotKeyIfEnabled();
  void startDeclutterSetup();
  void closeOpenPopovers();
  std::vector<AppFolder> appSearchFolders() const;
  void replanOnActivation();

  // --- The hide manager's questions about our own status items (launch/OwnStatusItem.h) ---
  // Whether widening the separator would leave every own icon on the bar.
  bool curatorSafeToCollapse() const;
  // Whether one of our icons is off the screen's left edge or under the main screen's notch.
  bool curatorOwnIconsEaten() const;
  // Shrinks our items but the chevron to nothing, or gives their lengths back.
  bool shrinkOwnIconsForPileItem(bool shrink);
  // Our visible items, in a fixed order, the chevron first.
  std::vector<OwnStatusItem> ownStatusItemsForRehome() const;
  // Our buttons standing on a bar, in a fixed order.
  std::vector<OwnButtonFrame> ownedButtonFrames() const;
  // The labels of our buttons left of the separator, leftmost first; empty on macOS 27.
  std::vector<std::string> ownIconsLeftOfSeparator() const;

  // --- Feature switches and status-item slots ---
  void applyFeatureToggles();
  void applyUsageTracker();
  void reconcileClipboard(bool enabled);
  void reconcileNotes(bool enabled);
  void startFolders();
  void stopFolders();
  void startApps();
  void stopApps();
  void restoreSlot(const std::string& slot);
  void setAppsIcon();
  void applyFeatureIcon(const std::string& feature);
  void applyStatusIcon(platform::StatusItem* item, const std::string& symbol, const std::string& label);

  // --- Hub and strip ---
  void rebuildHub();
  // Rebuilds the hub and shows or hides its item to match.
  void refreshHub();
  std::vector<RowsPanelRow> hubRows() const;
  void dispatchHubRow(const RowsPanelRow& row);
  void seedStripSlot();
  // Makes the strip item with its "apps" and "folders" slots on first need.
  DodiRerStripItem& ensureDodiRerStrip();
  void stripSlotClicked(const std::string& slot, bool secondary);

  // --- Settings window and welcome ---
  void openSettings(PreferencesTab tab);
  void openAppsSettings();
  void openFoldersSettings();
  void presentWelcome();

  // --- Neighbouring services that live on the delegate (menu-bar placement, launchers) ---
  DodiRerManagerController& ensureDodiRerManager();
  std::vector<std::pair<std::string, std::string>> appsInDirectory(const std::string& folder) const;
  std::string foldersStartURL() const;
  void showFolder(const std::string& folder);
  void rebuildAppsMenu();
  void foldersIconClicked(bool secondary);
  void appsIconClicked(bool secondary);

  // --- Own-icon layout memory and re-home ---
  // The frames of the given own items, in order; items without button, window or width drop out.
  std::vector<OwnIconRehomePlan::Icon> rehomeIcons(const std::vector<OwnStatusItem>& items) const;
  // The preferred position the system would use for our item `id` now.
  double placementNow(const std::string& id) const;
  // Every screen's number, frame, scale and top inset, for telling screen sets apart.
  static std::string screenSignature();
  void startRehomeWatch();
  void rehomeStackedOwnIcons(bool readChevron);

  // --- Screen changes, status-item placement and the hub item ---
  void screenParametersChanged();
  void applyDodiRerPlacement();
  HubPlacementStatus hubPlacementStatus() const;

  // --- The manager's notices, handed on to the hide notices ---
  void presentHideNotice(const HideNotice& notice);
  void closeStaleVisibleNotice();
  void closeStalePackingNotice();
  void warnDeclutterStayedRevealed();

  // --- Controllers and items, read by the console and the tests; non-const where they drive them ---
  const platform::StatusItem* foldersItem() const { return foldersItem_.get(); }
  const platform::StatusItem* appsItem() const { return appsItem_.get(); }
  const DodiRerStripItem* dodiRerStrip() const { return dodiRerStrip_.get(); }
  // Takes the strip item off the bar; its panels hold their anchor weakly.
  void takeDodiRerStripOff();
  mail::GmailController* gmailController() { return gmailController_.get(); }
  usage::UsageTrackerController* usageTracker() { return usageTracker_.get(); }
  bool usageTrackerActive() const { return usageTrackerActive_; }
  ClipboardController* clipboardController() { return clipboardController_.get(); }
  NotesController* notesController() { return notesController_.get(); }
  const TextExpansionController* textExpansionController() const { return textExpansionController_.get(); }
  DodiRerManagerController* dodiRerManager() { return dodiRerManager_.get(); }
  const DodiRerManagerController* dodiRerManager() const { return dodiRerManager_.get(); }
  const GlobalHotKey* declutterHotKey() const { return declutterHotKey_.get(); }
  QuickSearchController* quickSearchController() { return quickSearchController_.get(); }
  const mail::GmailNotifier* notifier() const { return notifier_.get(); }
  std::weak_ptr<SettingsWindowController> settingsWindow() const { return settingsWindow_; }
  AppFolderStore* folderStore() { return folderStore_.get(); }
  const WindowCoordinator* windowCoordinator() const { return windowCoordinator_.get(); }
  const WelcomePresenter* welcomePresenter() const { return welcomePresenter_.get(); }
  WelcomeFlow::GateDecision welcomeGateDecision() const { return welcomeGateDecision_; }
  const DodiRerHubController* dodiRerHub() const { return dodiRerHub_.get(); }
  void setDodiRerHubForTesting(std::unique_ptr<DodiRerHubController> hub);
  void setDodiRerManagerForTesting(std::unique_ptr<DodiRerManagerController> manager);
  void removeDeclutterHotKeyForTesting();

  // --- The Apps menu and the app actions ---
  void populateAppContextMenu(platform::Menu& menu, const std::string& bundleID, const std::string& url);
  // Where a prompt about an app folder hangs: the strip's Apps slot, the Apps item or the hub.
  std::optional<PromptAnchor> appsPromptAnchor() const;
  // The fixed id of the Utilities pseudo-folder.
  static const platform::Uuid& utilitiesFolderID();
  AppsPanelSnapshot buildAppsSnapshot() const;
  // The file's workspace icon, copied at 16 x 16 points, not a template.
  static platform::ImageRef menuIcon(const std::string& path);
  platform::ImageRef folderGlyph(const AppFolder& folder) const;
  static platform::ImageRef finderIcon();

  // --- Menu delegate: routes the launcher menus' openings and closings ---
  void menuNeedsUpdate(platform::Menu& menu) override;
  void menuDidClose(platform::Menu& menu) override;
  void willHighlight(platform::Menu& menu, platform::MenuItem* item) override;

  // --- The families (see above) ---
  LaunchPanels& panels() { return *panels_; }
  HideNotices& hideNotices() { return *hideNotices_; }
  OverflowWatch& overflowWatch() { return *overflowWatch_; }
  OwnIconLayoutMemory& layoutMemory() { return *layoutMemory_; }
  DiagnosticRequests& diagnosticRequests() { return *diagnosticRequests_; }
  OwnIconRehome& rehome() { return *rehome_; }
  FirstArrange& firstArrange() { return *firstArrange_; }
  ScreenChanges& screenChanges() { return *screenChanges_; }
  FoldersMenu& foldersMenu() { return *foldersMenu_; }
  AppsMenu& appsMenu() { return *appsMenu_; }
  StatusItemSlots& slots() { return *slots_; }
  HubContents& hubContents() { return *hubContents_; }
  StatusItemPlacement& placement() { return *placement_; }
  PileRoomShrink& pileRoomShrink() { return *pileRoomShrink_; }

 private:
  // --- State (main thread only) ---
  std::unique_ptr<platform::StatusItem> foldersItem_;
  std::unique_ptr<platform::StatusItem> appsItem_;
  std::unique_ptr<DodiRerStripItem> dodiRerStrip_;
  std::unique_ptr<mail::GmailController> gmailController_;
  std::unique_ptr<usage::UsageTrackerController> usageTracker_;
  bool usageTrackerActive_ = false;
  std::unique_ptr<ClipboardController> clipboardController_;
  std::unique_ptr<NotesController> notesController_;
  std::unique_ptr<TextExpansionController> textExpansionController_;
  // Shared: a task the manager started may keep it alive until the task ends.
  std::shared_ptr<DodiRerManagerController> dodiRerManager_;
  std::unique_ptr<platform::SoftwareUpdater> updaterController_;
  std::shared_ptr<GlobalHotKey> declutterHotKey_;
  std::unique_ptr<QuickSearchController> quickSearchController_;
  std::unique_ptr<mail::GmailNotifier> notifier_;
  std::weak_ptr<SettingsWindowController> settingsWindow_;
  std::unique_ptr<AppMenuActions> appMenuActions_;
  std::unique_ptr<AppFolderStore> folderStore_;
  std::shared_ptr<WindowCoordinator> windowCoordinator_;
  std::shared_ptr<WelcomePresenter> welcomePresenter_;
  WelcomeFlow::GateDecision welcomeGateDecision_ = WelcomeFlow::GateDecision::alreadyShown;
  // Made by the placement; its contents are a family.
  std::unique_ptr<DodiRerHubController> dodiRerHub_;

  // A callback that runs `body` on the delegate while it lives.
  template <class Body>
  auto weakly(Body body) {
    return [weak = weak_from_this(), body](auto&&... args) {
      if (auto self = weak.lock()) body(*self, std::forward<decltype(args)>(args)...);
    };
  }
  void assignQuickSearchCallbacks(QuickSearchController& search);
  void activateFolderFromSearch(const platform::Uuid& folder);
  void activateDodiRerItem(const std::string& bundleID, const std::optional<std::string>& detail, bool hidden);
  void bringForward(SettingsWindowController& controller);
  bool isTranslocatedLaunch() const;
  void writeLaunchLine() const;
  void observeSpacesAndActivations();
  // The hub button when the hub item is visible and has one.
  platform::StatusButton* hubAnchor() const;
  // Opens the hub's feature `id` under its button.
  void openHubFeature(const std::string& id, platform::StatusButton& anchor);

  // Give the launcher panels their providers and callbacks, each holding the delegate weakly.
  void wireAppsPanel(AppsPanelController& panel);
  void wireFoldersPanel(FoldersPanelController& panel);
  std::unique_ptr<LaunchPanels> panels_;
  std::vector<platform::NotificationCenter::Token> observers_;
  // The families, each made by its `make…` function in the file named above.
  [[nodiscard]] std::unique_ptr<LaunchPanels> makePanels();
  [[nodiscard]] std::unique_ptr<HideNotices> makeHideNotices();
  [[nodiscard]] std::unique_ptr<OverflowWatch> makeOverflowWatch();
  [[nodiscard]] std::unique_ptr<OwnIconLayoutMemory> makeLayoutMemory();
  [[nodiscard]] std::unique_ptr<DiagnosticRequests> makeDiagnosticRequests();
  [[nodiscard]] std::unique_ptr<OwnIconRehome> makeRehome();
  [[nodiscard]] std::unique_ptr<FirstArrange> makeFirstArrange();
  [[nodiscard]] std::unique_ptr<ScreenChanges> makeScreenChanges();
  [[nodiscard]] std::unique_ptr<FoldersMenu> makeFoldersMenu();
  [[nodiscard]] std::unique_ptr<AppsMenu> makeAppsMenu();
  [[nodiscard]] std::unique_ptr<HubContents> makeHubContents();
  [[nodiscard]] std::unique_ptr<StatusItemPlacement> makePlacement();
  [[nodiscard]] std::unique_ptr<PileRoomShrink> makePileRoomShrink();
  std::unique_ptr<HideNotices> hideNotices_;
  std::unique_ptr<OverflowWatch> overflowWatch_;
  std::unique_ptr<OwnIconLayoutMemory> layoutMemory_;
  std::unique_ptr<DiagnosticRequests> diagnosticRequests_;
  std::unique_ptr<OwnIconRehome> rehome_;
  std::unique_ptr<FirstArrange> firstArrange_;
  std::unique_ptr<ScreenChanges> screenChanges_;
  std::unique_ptr<FoldersMenu> foldersMenu_;
  std::unique_ptr<AppsMenu> appsMenu_;
  std::unique_ptr<StatusItemSlots> slots_;
  std::unique_ptr<HubContents> hubContents_;
  std::unique_ptr<StatusItemPlacement> placement_;
  std::unique_ptr<PileRoomShrink> pileRoomShrink_;
};
