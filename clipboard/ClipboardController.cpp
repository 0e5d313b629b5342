/*
 * Polls the general pasteboard on a repeating timer and files what was copied in a history store,
 * which the panel and the summaries draw on. The constructor joins the store, panel, status item,
 * hot key, timer and power observer. Their callbacks reach the controller through self_, a shared
 * holder they keep weakly, so a late call does nothing once the destructor has reset it. A change
 * of power mode restarts the timer at a new pace, and tearDown stops the parts again.
 */
#include "clipboard/ClipboardController.h"

#include "app/AppSettings.h"
#include "app/GlobalHotKey.h"
#include "app/PowerMonitor.h"
#include "app/StatusIconGlyph.h"
#include "app/StatusItemPositions.h"
#include "app/TextTrim.h"
#include "app/RowsPanelController.h"
#include "clipboard/ClipboardPanelController.h"
#include "clipboard/ClipboardSummaryLogic.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"

#include <algorithm>

namespace {

constexpr platform::TimeInterval kBasePollInterval = 0.6;

// Calls `action` on the controller while it lives.
template <class Action>
auto whileAlive(const std::shared_ptr<ClipboardController*>& self, Action action) {
  // Takes whatever arguments the callback passes and drops them, so one helper fits callbacks of
  // different shapes. The lock keeps the holder alive, not the controller it points to.
  return [weak = std::weak_ptr<ClipboardController*>(self), action](auto&&...) {
    if (auto held = weak.lock()) action(**held);
  };
}

}  // namespace

ClipboardController::ClipboardController()
    : store_(1000), self_(std::make_shared<ClipboardController*>(this)) {
  // Whatever is on the pasteboard already was not copied while we watched.
  lastChangeCount_ = platform::Pasteboard::general().changeCount();

  panel_ = std::make_unique<ClipboardPanelController>(store_);
  // Written out instead of using whileAlive, which would drop the entry and the force flag.
  panel_->onUse = [weak = std::weak_ptr<ClipboardController*>(self_)](const ClipboardEntry& entry, bool force) {
    if (auto held = weak.lock()) (*held)->use(entry, force);
  };
  panel_->onOpenSettings = whileAlive(self_, [](ClipboardController& self) {
    if (self.onOpenSettings) self.onOpenSettings();
  });
  store_.onChange = whileAlive(self_, [](ClipboardController& self) {
    // Pictures whose entries are gone are forgotten before the panel redraws; a hidden panel is
    // not refreshed.
    self.panel_->forgetVanishedPictures();
    if (self.panel_->shown) self.panel_->refreshKeepingSelection();
  });

  statusItem_ = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  statusItem_->setAutosaveName(StatusItemPositions::liveName("Tarnfold.clipboard"));
  if (auto* button = statusItem_->button()) {
    const auto icon = StatusIconGlyph::clipboardIcon(AppSettings::shared().featureIcon("clipboard"));
    button->setImage(icon);
    // The word stands in when there is no icon, so the button is not left blank.
    button->setTitle(icon ? "" : "Clipboard");
    button->setToolTip("Clipboard History");
    button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                         platform::eventMask(platform::EventType::rightMouseUp));
    button->setAction(whileAlive(self_, [](ClipboardController& self) { self.iconClicked(); }));
  }

  installHotKeyIfEnabled();
  scheduleTimer();
  powerObserver_ = platform::NotificationCenter::shared().addObserver(
      QuorvelPowerModeChanged, whileAlive(self_, [](ClipboardController& self) {
        // Only an existing timer is restarted, so a power notice cannot bring polling back after
        // tearDown.
        if (self.timer_) self.scheduleTimer();
      }));
}

ClipboardController::~ClipboardController() {
  tearDown();
  // Reset by hand after tearDown, so callbacks fired while the members are being destroyed already
  // find the holder gone.
  self_.reset();
}

// The paste, observer, timer and status item are cleared once stopped, so a second run passes them
// over.
void ClipboardController::tearDown() {
  GlobalHotKey::remove(hotKey_);
  if (panel_) panel_->close(false);
  if (commandPanel_) commandPanel_->close(false);
  if (pendingPaste_) pendingPaste_->cancel();
  pendingPaste_.reset();
  if (powerObserver_) platform::NotificationCenter::shared().removeObserver(*powerObserver_);
  powerObserver_.reset();
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (statusItem_) platform::StatusBar::system().removeStatusItem(*statusItem_);
  statusItem_.reset();
}

void ClipboardController::installHotKeyIfEnabled() {
  // Counts the calls, whether or not a key ends up installed.
  ++hotKeyInstalls_;
  GlobalHotKey::install(GlobalHotKey::Feature::clipboard, AppSettings::shared(), hotKey_,
                        whileAlive(self_, [](ClipboardController& self) { self.openPanel(static_cast<platform::StatusButton*>(nullptr)); }));
}

void ClipboardController::scheduleTimer() {
  if (timer_) timer_->invalidate();
  // The mode is read just here, so a running timer keeps its pace until it is scheduled again.
  const auto interval = PowerModeMath::scaledInterval(kBasePollInterval, PowerMonitor::shared().mode());
  timer_ = platform::Timer::scheduled(interval, true, platform::RunLoopMode::defaultMode,
                                      whileAlive(self_, [](ClipboardController& self) { self.poll(); }));
}

void ClipboardController::poll() {
  const platform::Pasteboard& pasteboard = platform::Pasteboard::general();
  const std::int64_t changeCount = pasteboard.changeCount();
  // Any difference counts. If the count went from 7 to 9 between two polls, there is one look, at
  // the contents as they are now.
  if (changeCount == lastChangeCount_) return;
  // Taken first, so each change is looked at once whatever comes of it.
  lastChangeCount_ = changeCount;

  const auto types = pasteboard.types();
  const bool concealed = std::ranges::any_of(types, [](const std::string& type) {
    return std::ranges::find(concealedTypes, std::string_view(type)) != concealedTypes.end();
  });
  // One concealed type among several is enough to skip the whole change. Its count is already
  // taken, so it is not looked at again.
  if (concealed) return;

  const auto source = frontmostSourceBundleID();
  const platform::Date now = platform::Clock::now();
  const AppSettings& settings = AppSettings::shared();
  // Files come before text and text before pictures, and one change gives at most one entry. With
  // file saving off, a copied file can still be kept as text if the pasteboard offers some.
  if (settings.flag("settings.clipboardSaveFiles")) {
    if (auto paths = fileURLs(pasteboard); paths && !paths->empty()) {
      store_.recordFiles(*paths, now, source);
      return;
    }
  }
  if (settings.flag("settings.clipboardSaveText")) {
    // Trimming is only the test: text of nothing but white space falls through to the picture
    // step, while other text is stored with its outer spaces intact.
    if (auto text = pasteboard.string(); text && !TextTrim::whitespaceAndNewlines(*text).empty()) {
      store_.record(*text, now, source);
      return;
    }
  }
  if (settings.flag("settings.clipboardSaveImages")) {
    if (auto image = capturedImage(pasteboard)) store_.recordImage(image->png, image->size, now, source);
  }
}

std::vector<ClipboardEntrySummary> ClipboardController::clipboardEntrySummaries(const std::string& matching,
                                                                             std::size_t limit) const {
  std::vector<ClipboardEntrySummary> out;
  for (const std::size_t index : store_.displayOrder(matching, std::nullopt)) {
    // Tested against what was kept, so snippets do not use up the limit. With limit 2 and the
    // order snippet, A, B, C the result is A and B; limit 0 gives none.
    if (out.size() >= limit) break;
    const ClipboardEntry& entry = store_.entries()[index];
    if (entry.isSnippet) continue;
    out.push_back(ClipboardSummaryLogic::summary(entry, store_.imageURL(entry)));
  }
  return out;
}

