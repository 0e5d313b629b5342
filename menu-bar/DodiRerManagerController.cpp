/*
 * Builds the manager and its two status items, the chevron and the separator. The constructor
 * loads the remembered list first, then connects the anchor broadcast, dresses the buttons, adds
 * the parts meant for system version 27 and up, and attaches the menu before it starts observers
 * and hover reveal. The cached version and the census's process sets are static, so they are
 * shared by every manager in the process and outlive each one.
 */
#include "menu-bar/DodiRerManagerController.h"

#include "app/RowsPanelController.h"
#include "app/StatusItemPositions.h"
#include "menu-bar/DodiRerAnchorBroadcast.h"
#include "menu-bar/ApplePileBarController.h"
#include "menu-bar/DodiRerCoverController.h"
#include "menu-bar/DodiRerItemNames.h"
#include "menu-bar/DodiRerSweep.h"
#include "menu-bar/HiddenIconStripPanelController.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextLayout.h"
#include "platform/Timer.h"

namespace {

// All or nothing: an array holding "a" and the number 3 reads as an empty set, not as just "a".
std::set<std::string> stringSet(const std::optional<platform::Value>& value) {
  std::set<std::string> strings;
  const auto* array = value ? value->as<platform::ValueArray>() : nullptr;
  if (!array) return strings;
  for (const auto& entry : *array) {
    const auto* text = entry.as<std::string>();
    if (!text) return {};
    strings.insert(*text);
  }
  return strings;
}

std::map<std::string, std::string> stringMap(const std::optional<platform::Value>& value) {
  std::map<std::string, std::string> strings;
  const auto* dictionary = value ? value->as<platform::ValueDictionary>() : nullptr;
  if (!dictionary) return strings;
  for (const auto& [key, entry] : *dictionary) {
    const auto* text = entry.as<std::string>();
    // One entry that is not text drops the whole map, including the pairs already read.
    if (!text) return {};
    strings[key] = *text;
  }
  return strings;
}

// Kept behind an accessor so that isMac27 can fill the value and resetForTesting can empty it,
// after which the next question asks the system again.
std::optional<bool>& cachedIsMac27() {
  static std::optional<bool> cached;
  return cached;
}
}  // namespace

bool DodiRerManagerController::isMac27() {
  auto& cached = cachedIsMac27();
  // Version 26 gives false; 27 and anything later give true.
  if (!cached) cached = platform::ProcessInfo::operatingSystemVersion().majorVersion > 26;
  return *cached;
}

// The process sets are cleared too, because they are static and would otherwise carry one test's
// process ids into the next.
void DodiRerManagerController::resetForTesting() {
  cachedIsMac27().reset();
  axHostsWithItems.clear();
  axSlowEmptyPIDs.clear();
  axHostsGivenUp.clear();
}

DodiRerManagerController::DodiRerManagerController()
    : ownPID(platform::ProcessInfo::processIdentifier()), menu(std::make_unique<platform::Menu>()) {
  controlItem = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  separatorItem = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);

  // The list memory; a value of the wrong shape reads as empty.
  auto& defaults = platform::Defaults::standard();
  members = stringSet(defaults.object(membersKey));
  listRemoved = stringSet(defaults.object(listRemovedKey));
  customNames = stringMap(defaults.object(namesKey));
  memberLooks = DodiRerItemNames::readMemberLooks(looksKey);
  defaults.remove(kObsoleteLooksKey);

  DodiRerAnchorBroadcast::begin();
  // This assignment replaces the handler that was there, so the manager created last is the one
  // told of glyph changes.
  DodiRerAnchorBroadcast::onForeignGlyphChanged() = weakly(
      [](DodiRerManagerController& self, const std::string& bundleID, bool layout) { self.foreignGlyphChanged(bundleID, layout); });

  controlItem->setAutosaveName(StatusItemPositions::liveName("DodiRerManager.control"));
  separatorItem->setAutosaveName(StatusItemPositions::liveName("DodiRerManager.separator"));
  // Comes after the autosave name so that a hidden state restored under that name would not keep
  // the chevron out of the bar.
  controlItem->setVisible(true);
  if (platform::StatusButton* chevron = controlItem->button()) {
    chevron->setTitle("\u2039");
    chevron->setFont(platform::Font{16, platform::FontWeight::semibold});
    chevron->setToolTip("Hidden Menu Bar Icons");
  }
  if (platform::StatusButton* separator = separatorItem->button()) {
    separator->setTitle("\u2502");
    separator->setFont(platform::TextLayout::boldSystemFont(14));
    separator->setToolTip("Drag icons left of this to hide them");
  }

  // The separator is hidden here, not removed, so separatorItem still points to an item and code
  // using it needs no separate null case for 27.
  if (isMac27()) {
    separatorItem->setVisible(false);
    setUpSweep();
    watchRunningApplications();
    activeBarClickMonitor = platform::EventMonitor::addGlobal(
        platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown) |
            platform::eventMask(platform::EventType::otherMouseDown),
        weakly([](DodiRerManagerController& self, const platform::Event&) { self.activeBarClicked(); }));
  }

  menu->setDelegate(this);
  // The item gets a plain pointer while the manager keeps ownership, so the menu must not be
  // replaced without setting it here again.
  controlItem->setMenu(menu.get());

  registerObservers();
  scheduleDeferredStarts();
  applyHoverReveal();
}

DodiRerManagerController::~DodiRerManagerController() {
  // Cancels the pause between two plan walks, so that the next step does not come due after the
  // manager is gone.
  if (walkForPlanWait_) walkForPlanWait_->cancel();
}

void DodiRerManagerController::watchRunningApplications() {}
void DodiRerManagerController::activeBarClicked() {}
void DodiRerManagerController::registerObservers() {}
void DodiRerManagerController::scheduleDeferredStarts() {}
void DodiRerManagerController::appSetChanged() {}
void DodiRerManagerController::noteSkippedAppChange(const std::optional<std::string>&) {}
// Starts the overflow shield over from attempt 0. The generation is raised first and passed along,
// so work begun under generation 3 can be told from the new run's 4.
void DodiRerManagerController::freshShieldAttempt() {
  ++overflowShieldRetryGeneration;
  overflowShieldAwaitingArrow = false;
  attemptOverflowShield(overflowShieldRetryGeneration, 0);
}
void DodiRerManagerController::applicationChanged(const platform::Notification&) {}
void DodiRerManagerController::didWake() {}
void DodiRerManagerController::accessibilityDisplayOptionsChanged() {}
