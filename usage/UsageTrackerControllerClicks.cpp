// The usage item's clicks: the popover with its outside-click and Esc watches, the command
// rows, and the Usage History window with its 30-day read.
#include "usage/UsageTrackerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/PopoverEscWatch.h"
#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/ScrollView.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "usage/UsageHistoryWindowController.h"
#include "usage/UsagePanelModel.h"
#include "usage/UsagePopoverViewController.h"

#include <algorithm>

namespace usage {

namespace {

// 30 days of 86,400 seconds each: how far back refreshMonthEntries() reads.
constexpr double kMonthSeconds = 2'592'000;
constexpr std::int64_t kWindowSessionLimit = 12;

// Control held down turns a plain click into a secondary one, as is usual on the Mac. With no
// current event the click counts as primary.
bool isSecondaryClick(const std::optional<platform::Event>& event) {
  if (!event) return false;
  if (event->type == platform::EventType::rightMouseDown || event->type == platform::EventType::rightMouseUp) return true;
  return (event->modifierFlags & platform::ModifierFlag::control) != 0;
}

platform::EventMask mouseDowns() {
  return platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown);
}

}  // namespace

// Passes the popover's close callback on to the tracker, so the monitors come down whichever way
// it was closed. It keeps a plain reference, so the tracker has to outlive it; the tracker owns it
// through popoverCloseListener_.
class UsageTrackerController::PopoverCloseListener : public platform::PopoverDelegate {
 public:
  explicit PopoverCloseListener(UsageTrackerController& owner) : owner_(owner) {}
  void popoverDidClose(platform::Popover&) override { owner_.popoverDidClose(); }

 private:
  UsageTrackerController& owner_;
};

// A secondary click toggles the command panel and a primary one toggles the popover. Each path
// first clears the dismissal remembered for the other surface, so an old dismissal there does not
// count against a later click.
void UsageTrackerController::statusItemClicked() {
  platform::StatusButton* button = statusItem_ ? statusItem_->button() : nullptr;
  if (isSecondaryClick(platform::InputState::currentEvent())) {
    // Comes before the button check, so a secondary click closes an open popover even when there
    // is no button to hang the panel from.
    if (popover_->isShown()) popover_->performClose();
    if (!button) return;
    dismissGuard_.record.reset();
    commandPanel().toggle(button);
    return;
  }
  commandPanel().dismissGuard.record.reset();
  if (button) openPopover(button);
}

// Acts as a toggle: when the popover is already up, the call closes it and opens nothing.
void UsageTrackerController::openPopover(platform::StatusButton* from) {
  if (popover_->isShown()) {
    popover_->performClose();
    return;
  }
  // A mouse press can dismiss the popover through a monitor and then arrive here as a click. The
  // dismissal noted by recordPopoverDismiss() lets the guard drop that click, which would
  // otherwise reopen the popover at once.
  if (dismissGuard_.shouldSwallowOpen()) return;
  if (!from || !from->frameOnScreen()) return;
  // Built on the first open and kept in a member, because the popover is handed only a raw pointer
  // to it.
  if (!popoverCloseListener_) {
    popoverCloseListener_ = std::make_unique<PopoverCloseListener>(*this);
    popover_->setDelegate(popoverCloseListener_.get());
  }
  // Drawn before it is shown, so the popover opens with current content. renderPopoverIfShown()
  // would do nothing here, as the popover is not up yet.
  popoverVC_->render(panelModel());
  // Under the icon the user sees, which the packed cover may draw away from the button.
  const auto anchor = DodiRerDrawnAnchor::popoverAnchor(*from);
  popover_->show(anchor.rect, *anchor.view, platform::RectEdge::minY);
  // Has to come before the Esc watch is started: installing the monitors runs popoverDidClose(),
  // which stops that watch.
  installPopoverMonitors(*from);
  platform::WeakRef<UsageTrackerController> weak(this);
  popoverEscWatch_->start(true, [weak] {
    if (auto* self = weak.get()) self->popover_->performClose();
  });
}

// Notes the pointer's place and the event's own time for the guard. Both monitors call it before
// they close the popover.
void UsageTrackerController::recordPopoverDismiss(const platform::Event& event) {
  platform::StatusButton* button = statusItem_ ? statusItem_->button() : nullptr;
  dismissGuard_.recordDismiss(button, std::nullopt, platform::InputState::mouseLocation(), event.timestamp);
}

void UsageTrackerController::installPopoverMonitors(platform::StatusButton& button) {
  // Only one set: a stale pair (a close that never reported) goes first.
  popoverDidClose();
  platform::WeakRef<UsageTrackerController> weak(this);
  // A global monitor sees mouse presses that go to other applications; those in this program reach
  // the local monitor below. Both are needed to notice every outside click.
  popoverMonitor_ = platform::EventMonitor::addGlobal(mouseDowns(), [weak](const platform::Event& event) {
    auto* self = weak.get();
    if (!self) return;
    self->recordPopoverDismiss(event);
    self->popover_->performClose();
  });
  platform::WeakRef<platform::View> buttonRef(&button);
  popoverLocalMonitor_ = platform::EventMonitor::addLocal(
      mouseDowns(), [weak, buttonRef](const platform::Event& event) -> std::optional<platform::Event> {
        auto* self = weak.get();
        // The event is returned on each path, so the press still reaches whatever was clicked,
        // even when it also closes the popover.
        if (!self || !self->popover_->isShown()) return event;
        const auto number = static_cast<std::uint32_t>(event.windowNumber);
        const platform::Window* own = self->popover_->window();
        const platform::View* anchor = buttonRef.get();
        const platform::Window* buttonWindow = anchor ? anchor->window() : nullptr;
        // A press inside the popover must leave it open. One in the button's window is left to
        // statusItemClicked(), which does the closing; if the popover were closed here first, that
        // click would find it shut.
        if ((own && own->windowNumber() == number) || (buttonWindow && buttonWindow->windowNumber() == number)) {
          return event;
        }
        self->recordPopoverDismiss(event);
        self->popover_->close();
        return event;
      });
}

// Runs as the close callback and also from installPopoverMonitors() before new monitors are added,
// so it has to cope with monitors that are already gone: each is checked, removed and reset.
void UsageTrackerController::popoverDidClose() {
  if (popoverMonitor_) platform::EventMonitor::remove(*popoverMonitor_);
  popoverMonitor_.reset();
  if (popoverLocalMonitor_) platform::EventMonitor::remove(*popoverLocalMonitor_);
  popoverLocalMonitor_.reset();
  popoverEscWatch_->stop();
  popoverVC_->viewWillDisappear();
}

// Builds the panel and wires its callbacks on first use; later calls return the same one, so
// dismissGuard and the handlers persist between clicks.
RowsPanelController& UsageTrackerController::commandPanel() {
  if (commandPanel_) return *commandPanel_;
  commandPanel_ = std::make_unique<RowsPanelController>();
  commandPanel_->rowsProvider = [] { return RowProviders::usageCommandRows(); };
  platform::WeakRef<UsageTrackerController> weak(this);
  commandPanel_->onSelect = [weak](const RowsPanelRow& row) {
    auto* self = weak.get();
    if (!self) return;
    // Quit is recognised by its kind, the other rows by their id. An id that matches none of these
    // does nothing, so a new row needs a branch here.
    if (row.kind.kind == RowsPanelRowKind::Case::quit) {
      platform::SharedApplication::terminate();
    } else if (row.id == "usage.refresh") {
      self->refreshTapped();
    } else if (row.id == "usage.history") {
      self->historyWindowTapped();
    } else if (row.id == "usage.settings") {
      self->settingsTapped();
    }
  };
  return *commandPanel_;
}

// Keeps to one history window: while the earlier controller is alive it is brought forward,
// through the callback if one is set and directly otherwise. A new one is built only when the weak
// pointer has expired.
void UsageTrackerController::openHistoryWindow() {
  if (auto existing = historyWindowController_.lock()) {
    if (onBringForwardHistoryWindow) {
      onBringForwardHistoryWindow(*existing);
    } else if (platform::Window* window = existing->window()) {
      window->orderFront();
      window->makeKey();
      platform::SharedApplication::activateIgnoringOtherApps();
    }
    return;
  }
  auto controller = std::make_shared<UsageHistoryWindowController>();
  UsageHistoryContentView& content = controller->viewController().content();
  platform::WeakRef<UsageTrackerController> weak(this);
  content.onRefresh = [weak] {
    if (auto* self = weak.get()) self->refresh(true);
  };
  content.onSelectRange = [weak](int raw) {
    if (auto* self = weak.get()) self->selectWindowRange(raw);
  };
  // Set before the push below, which finds the window through this pointer. It is weak, so the
  // controller lives on after this function only if something else holds it, such as the receiver
  // of onPresentHistoryWindow.
  historyWindowController_ = controller;
  pushHistoryWindowModel();
  if (onPresentHistoryWindow) onPresentHistoryWindow(*controller);
}

// An unknown raw value falls back to the week. The month's entries are read only when the month is
// first chosen, or again if the earlier read came back empty; meanwhile the window is drawn with
// what is there.
void UsageTrackerController::selectWindowRange(int raw) {
  windowRange_ = usage::usageRange(raw).value_or(UsageRange::week);
  if (windowRange_ == UsageRange::month && monthEntries_.empty()) refreshMonthEntries();
  pushHistoryWindowModel();
}

void UsageTrackerController::pushHistoryWindowModel() {
  const auto controller = historyWindowController_.lock();
  // With no window open there is nothing to do, so render() can call this on each pass.
  if (!controller) return;
  const UsageHistoryModel model = historyModel(true, windowRange_, kWindowSessionLimit);
  std::optional<std::string> updated;
  if (lastScan_) {
    updated = "Updated " + platform::DateFormat::localizedString(*lastScan_, platform::DateFormat::Style::none,
                                                                 platform::DateFormat::Style::shortStyle);
  }
  UsageHistoryViewController& vc = controller->viewController();
  // The view has to exist before its content is configured, and the content is placed afterwards,
  // once it holds the new model.
  vc.loadViewIfNeeded();
  vc.content().configure(model, updated);
  vc.placeContent();
}

void UsageTrackerController::refreshMonthEntries() {
  // One read at a time: choosing the month again while the list is still empty would otherwise
  // start a second walk. The flag is cleared on the main queue together with storing the result.
  if (monthWalkInFlight_) return;
  monthWalkInFlight_ = true;
  const platform::Date since = platform::Clock::now() - kMonthSeconds;
  platform::WeakRef<UsageTrackerController> weak(this);
  platform::BackgroundQueue::async(platform::QualityOfService::utility, [weak, since] {
    // Held through a shared pointer, so the list can pass into the second block without being
    // copied.
    auto entries = std::make_shared<SharedUsageEntries>(collectEntries(since));
    platform::MainQueue::async([weak, entries] {
      auto* self = weak.get();
      if (!self) return;
      self->monthEntries_ = std::move(*entries);
      self->monthWalkInFlight_ = false;
      // The user may have picked another range during the read. The entries are then kept for
      // later, but the window is not redrawn.
      if (self->windowRange_ == UsageRange::month) self->pushHistoryWindowModel();
    });
  });
}

}  // namespace usage
