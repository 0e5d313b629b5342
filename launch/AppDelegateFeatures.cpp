// Feature start-up: the settings callbacks, quick search, the hide-icons hot key, the
// observers, the full-bar poll and the deferred launch steps.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/AppTranslocation.h"
#include "app/DodiRerDiag.h"
#include "app/GlobalHotKey.h"
#include "app/RowsPanelController.h"
#include "app/StatusItemPositions.h"
#include "clipboard/ClipboardController.h"
#include "expansion/TextExpansionController.h"
#include "launch/notices/HideNotices.h"
#include "launch/overflow/OverflowWatch.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "launch/panels/LaunchPanels.h"
#include "launchers/AppFolderStore.h"
#include "launchers/AppsPanelController.h"
#include "mail/controller/GmailController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/DodiRerStripItem.h"
#include "notes/NotesController.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/Spaces.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SystemLocations.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"
#include "search/QuickSearchController.h"
#include "usage/UsageTrackerController.h"

#include <set>

namespace {

constexpr platform::TimeInterval kRehomeCheckDelay = 5;
constexpr const char* kUtilitiesFolder = "/System/Applications/Utilities";
constexpr const char* kUtilitiesFolderID = "0000FEED-0000-0000-0000-0000000055D1";

}  // namespace

void AppDelegate::startFeatures() {
  AppSettings& settings = AppSettings::shared();
  platform::Defaults& defaults = platform::Defaults::standard();

  // 1. Seed the places of own items the system knows nothing of yet.
  std::set<std::string> existing;
  for (const auto& [key, value] : defaults.dictionaryRepresentation()) existing.insert(key);
  for (const auto& seed : StatusItemPositions::missingSeeds(existing)) defaults.set(seed.key, platform::Value(seed.value));

  // 2-3. Each callback is assigned together with its first application.
  settings.onFeaturesChange = weakly([](AppDelegate& self) { self.applyFeatureToggles(); });
  applyFeatureToggles();
  settings.onUsageChange = weakly([](AppDelegate& self) { self.applyUsageTracker(); });
  applyUsageTracker();

  // 4. Hot keys of the features that own one.
  settings.onClipboardHotKeyChange = weakly([](AppDelegate& self) {
    if (self.clipboardController_) self.clipboardController_->installHotKeyIfEnabled();
  });
  settings.onNotesHotKeyChange = weakly([](AppDelegate& self) {
    if (self.notesController_) self.notesController_->installHotKeyIfEnabled();
  });
  settings.onQuickSearchHotKeyChange = weakly([](AppDelegate& self) {
    if (self.quickSearchController_) self.quickSearchController_->installHotKeyIfEnabled();
  });

  // 5-6. Quick search with its sources, then the hub's contents that may list it; the
  // placement already made reads only whether the hub holds anything.
  auto search = std::make_unique<QuickSearchController>();
  assignQuickSearchCallbacks(*search);
  quickSearchController_ = std::move(search);
  rebuildHub();

  // 7. Hiding other applications' icons.
  settings.onDeclutterSetupRequested = weakly([](AppDelegate& self) { self.startDeclutterSetup(); });
  settings.onHiddenIconsStyleChange = weakly([](AppDelegate& self) {
    if (self.dodiRerManager_) self.dodiRerManager_->applyControlInteraction();
  });
  settings.onDeclutterHotKeyChange = weakly([](AppDelegate& self) { self.installDeclutterHotKeyIfEnabled(); });
  installDeclutterHotKeyIfEnabled();

  // 8. Hover reveal, tight spacing and the strip gap.
  settings.onDeclutterHoverChange = weakly([](AppDelegate& self) {
    if (self.dodiRerManager_) self.dodiRerManager_->applyHoverReveal();
  });
  settings.onTightSpacingChange = weakly([](AppDelegate& self) {
    if (self.dodiRerManager_) self.dodiRerManager_->applyTightSpacingSetting();
  });
  settings.onStripGapChange = weakly([](AppDelegate& self) {
    if (!self.dodiRerStrip_) return;
    const double gap = static_cast<double>(AppSettings::shared().stripIconGap());
    self.dodiRerStrip_->setGap(gap);  // rebuilds only when the gap changed
  });

  // 9. Snippets kept by the clipboard feature.
  settings.onAddSnippet = weakly([](AppDelegate& self, const std::string& text) {
    if (self.clipboardController_) (void)self.clipboardController_->store().addSnippet(text, platform::Clock::now());
  });
  settings.onListSnippets = [weak = weak_from_this()]() -> std::vector<ClipboardSnippetSummary> {
    auto self = weak.lock();
    if (!self || !self->clipboardController_) return {};
    return self->clipboardController_->store().snippetSummaries();
  };
  settings.onSetSnippetKeyword = weakly([](AppDelegate& self, const platform::Uuid& id, const std::string& keyword) {
    if (!self.clipboardController_) return;
    (void)self.clipboardController_->store().setKeyword(keyword.empty() ? std::nullopt : std::optional(keyword), id);
  });

  // 10. Text expansion.
  settings.onTextExpansionChange = weakly([](AppDelegate& self) { self.applyTextExpansion(); });
  settings.onTextExpansionKeywordsChange = weakly([](AppDelegate& self) {
    if (!self.textExpansionController_) return;
    auto& controller = *self.textExpansionController_;
    controller.cachedKeywords = controller.keywordProvider ? controller.keywordProvider() : TextExpansion::KeywordMap{};
  });
  applyTextExpansion();

  // 11-12. Feature icons and the main menu.
  settings.onFeatureIconChange = weakly([](AppDelegate& self, const std::string& feature) { self.applyFeatureIcon(feature); });
  installEditMenu();

  // 13-14. Screens, and on newer systems Spaces and activations.
  observers_.push_back(platform::NotificationCenter::shared().addObserver(
      platform::kDidChangeScreenParametersNotification,
      weakly([](AppDelegate& self, const platform::Notification&) { self.screenParametersChanged(); })));
  if (DodiRerManagerController::isMac27()) observeSpacesAndActivations();

  // 15. The full-bar poll.
  overflowWatch_->startPolling();

  // 16. Later turns of the main queue: the move offer, then the welcome.
  platform::MainQueue::async(weakly([](AppDelegate& self) {
    if (self.isTranslocatedLaunch() && AppTranslocationAlert::present()) platform::SharedApplication::terminate();
  }));
  platform::MainQueue::async(weakly([](AppDelegate& self) {
    if (self.welcomeGateDecision_ != WelcomeFlow::GateDecision::present) return;
    AppSettings::shared().store().set("settings.onboardingWelcomeShownForVersion", platform::Value(std::string("1")));
    self.presentWelcome();
  }));

  // 17. The order of the own icons, once the bar has settled.
  rehome_->scheduleCheck(kRehomeCheckDelay, true);
}

void AppDelegate::observeSpacesAndActivations() {
  auto& center = platform::NotificationCenter::shared();
  observers_.push_back(center.addObserver(platform::Spaces::kActiveSpaceDidChangeNotification,
                                          weakly([](AppDelegate& self, const platform::Notification&) {
                                            if (!self.dodiRerManager_) return;
                                            self.dodiRerManager_->replanCoverIfShown(false, false, true, __FILE__, __LINE__);
                                          })));
  observers_.push_back(center.addObserver(platform::Workspace::kDidActivateApplicationNotification,
                                          weakly([](AppDelegate& self, const platform::Notification&) {
                                            self.replanOnActivation();
                                          })));
}

void AppDelegate::assignQuickSearchCallbacks(QuickSearchController& search) {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  search.snippetsProvider = [weak]() -> std::vector<ClipboardSnippetSummary> {
    auto self = weak.lock();
    if (!self || !self->clipboardController_) return {};
    return self->clipboardController_->store().snippetSummaries();
  };
  search.onActivateSnippet = weakly([](AppDelegate& self, const platform::Uuid& id) {
    if (self.clipboardController_) self.clipboardController_->pasteSnippet(id);
  });
  search.clipboardEntriesProvider = [weak](const std::string& query, std::size_t limit) -> std::vector<ClipboardEntrySummary> {
    auto self = weak.lock();
    if (!self || !self->clipboardController_) return {};
    return self->clipboardController_->clipboardEntrySummaries(query, limit);
  };
  search.onActivateClipboardEntry = weakly([](AppDelegate& self, const platform::Uuid& id) {
    if (self.clipboardController_) self.clipboardController_->pasteEntry(id);
  });
  search.foldersProvider = [weak]() -> std::vector<AppFolder> {
    auto self = weak.lock();
    return self ? self->appSearchFolders() : std::vector<AppFolder>{};
  };
  search.onActivateFolder = weakly([](AppDelegate& self, const platform::Uuid& id) { self.activateFolderFromSearch(id); });
  search.onActivateDodiRerItem = weakly([](AppDelegate& self, const std::string& bundleID,
                                           const std::optional<std::string>& detail,
                                           bool hidden) { self.activateDodiRerItem(bundleID, detail, hidden); });
  search.onShortcutOpen = weakly([](AppDelegate& self) { self.closeOpenPopovers(); });
}

void AppDelegate::activateFolderFromSearch(const platform::Uuid& folder) {
  platform::View* anchor = nullptr;
  std::optional<platform::Rect> rect;
  const bool stripAnchors = dodiRerStrip_ && dodiRerStrip_->item && dodiRerStrip_->item->isVisible() &&
                            dodiRerStrip_->item->button();
  if (stripAnchors) rect = dodiRerStrip_->anchorRect("apps");
  if (stripAnchors && rect) {
    anchor = dodiRerStrip_->item->button();
  } else {
    rect.reset();
    anchor = appsItem_ ? appsItem_->button() : nullptr;
  }
  AppsPanelController& panel = panels_->appsPanel();
  if (panel.shown) panel.close(false);
  panel.open(anchor, folder, rect);
}

void AppDelegate::activateDodiRerItem(const std::string& bundleID, const std::optional<std::string>& detail,
                                      bool hidden) {
  if (hidden && dodiRerManager_ && dodiRerManager_->collapsed()) {
    dodiRerManager_->openHiddenItem(bundleID, detail);
    return;
  }
  if (!quickSearchController_) return;
  if (const auto element = quickSearchController_->resolveDodiRerTarget(bundleID, detail)) {
    (void)element->perform("AXPress");
  }
}

std::vector<AppFolder> AppDelegate::appSearchFolders() const {
  std::vector<AppFolder> folders = folderStore_->folders();
  const auto utilities = appsInDirectory(platform::SystemLocations::path(kUtilitiesFolder));
  if (utilities.empty()) return folders;
  AppFolder folder;
  folder.id = *platform::Uuid::fromString(kUtilitiesFolderID);
  folder.name = "Utilities";
  for (const auto& [name, path] : utilities) folder.members.push_back(path);
  folders.push_back(std::move(folder));
  return folders;
}

void AppDelegate::closeOpenPopovers() {
  if (notesController_) {
    if (notesController_->popover().isShown()) notesController_->popover().close();
    if (notesController_->commandPanel().shown) notesController_->commandPanel().close(false);
  }
  if (usageTracker_ && usageTracker_->popover().isShown()) usageTracker_->popover().close();
  if (gmailController_) {
    if (gmailController_->popover().isShown()) gmailController_->popover().close();
    if (gmailController_->commandPanel().shown) gmailController_->commandPanel().close(false);
  }
}

void AppDelegate::applyTextExpansion() {
  if (!AppSettings::shared().flag("settings.textExpansionEnabled", false)) {
    if (textExpansionController_) textExpansionController_->tearDown();
    textExpansionController_.reset();
    return;
  }
  if (!textExpansionController_) {
    textExpansionController_ = std::make_unique<TextExpansionController>();
    textExpansionController_->keywordProvider = [] {
      return TextExpansion::keywordMap(AppSettings::shared().textExpansionSnippets());
    };
  }
  textExpansionController_->start();
}

void AppDelegate::installDeclutterHotKeyIfEnabled() {
  GlobalHotKey::install(GlobalHotKey::Feature::declutter, AppSettings::shared(), declutterHotKey_,
                        weakly([](AppDelegate& self) {
                          platform::MainQueue::async(self.weakly([](AppDelegate& later) {
                            if (later.dodiRerManager_) later.dodiRerManager_->toggleTuckFromHotKey();
                          }));
                        }));
}

void AppDelegate::startDeclutterSetup() {
  if (DodiRerManagerController::isMac27()) {
    if (!platform::Accessibility::isProcessTrusted()) {
      hideNotices_->presentDeclutterAXPrompt();
      return;
    }
    ensureDodiRerManager().hideLeftOfSeparator();
    return;
  }
  ensureDodiRerManager().reveal(__LINE__);
}

void AppDelegate::removeDeclutterHotKeyForTesting() { GlobalHotKey::remove(declutterHotKey_); }
