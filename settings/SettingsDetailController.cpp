#include "settings/SettingsDetailController.h"

#include "app/AppSettings.h"
#include "platform/Button.h"
#include "platform/Calendar.h"
#include "platform/DatePicker.h"
#include "platform/MainQueue.h"
#include "platform/PopUpButton.h"
#include "platform/ScrollView.h"
#include "platform/Slider.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"
#include "settings/SettingsDetailLayout.h"

#include <cmath>

using SettingsDetailLayout::PaneContainer;

namespace {

// The scroll view that places its pane again whenever its size changes.
class DetailScrollView : public platform::ScrollView {
 protected:
  void didResize(platform::Size oldSize) override {
    platform::ScrollView::didResize(oldSize);
    if (auto* container = dynamic_cast<PaneContainer*>(documentView())) container->place(contentView().frame().size);
  }
};

template <typename Table, typename Value>
void dispatch(const Table& table, const void* sender, Value value) {
  const auto found = table.find(sender);
  if (found != table.end() && found->second) found->second(value);
}

}  // namespace

SettingsDetailController::SettingsDetailController(SettingsWindowArguments arguments)
    : arguments_(std::move(arguments)), settings_(AppSettings::shared()) {}

SettingsDetailController::~SettingsDetailController() {
  stopLiveRowTimer();
  auto& center = platform::NotificationCenter::shared();
  for (const auto token : observers_) center.removeObserver(token);
  if (generalLoginSwitchWatch_) center.removeObserver(*generalLoginSwitchWatch_);
}

std::unique_ptr<platform::View> SettingsDetailController::loadView() {
  auto scroll = std::make_unique<DetailScrollView>();
  scroll->setDrawsBackground(false);
  scroll->setHasVerticalScroller(true);
  scroll->setAutoresizingMask(platform::Autoresizing::widthSizable | platform::Autoresizing::heightSizable);
  scroll_ = scroll.get();
  viewDidLoad();
  return scroll;
}

void SettingsDetailController::viewDidLoad() {
  // Every pane is built now, once, so each shows the settings as they were when the window
  // opened, whichever is shown first; showing one only places it.
  for (const PreferencesTab tab : kAllPreferencesTabs) {
    std::unique_ptr<platform::View> built = buildPane(tab);
    if (!built) continue;
    panes_[tab] = built.get();
    parkedPanes_[tab] = std::move(built);
  }
  platform::WeakRef<SettingsDetailController> weak(this);
  auto& center = platform::NotificationCenter::shared();
  // Another application started or ended, agents included: the notes on other applications'
  // keys may change.
  runningAppsWatch_ = std::make_unique<platform::RunningApplicationsObservation>([weak] {
    platform::MainQueue::async([weak] {
      if (auto* self = weak.get()) self->runOtherAppNoteRefreshers();
    });
  });
  observers_.push_back(center.addObserver(kMailAccountsChangedNotification, [weak](const platform::Notification&) {
    if (auto* self = weak.get()) self->mailAccountsChangedNote();
  }));
  observers_.push_back(center.addObserver(kUsageBadgeChangedNotification, [weak](const platform::Notification&) {
    if (auto* self = weak.get()) self->usageBadgeChangedNote();
  }));
}

std::unique_ptr<platform::View> SettingsDetailController::buildPane(PreferencesTab tab) {
  switch (tab) {
    case PreferencesTab::general: return generalPane();
    case PreferencesTab::dodiRer: return dodiRerPane();
    case PreferencesTab::aiBar: return aiBarPane();
    case PreferencesTab::gmail: return gmailPane();
    case PreferencesTab::apps: return appsPane(*this);
    case PreferencesTab::folders: return foldersPane();
    case PreferencesTab::clipboard: return clipboardPane();
    case PreferencesTab::notes: return notesPane();
    case PreferencesTab::search: return quickSearchPane();
    case PreferencesTab::help: return helpPane();
    case PreferencesTab::about: return aboutPane();
  }
  return nullptr;
}

platform::View* SettingsDetailController::builtPane(PreferencesTab tab) const {
  const auto found = panes_.find(tab);
  return found == panes_.end() ? nullptr : found->second;
}

platform::View* SettingsDetailController::pane(PreferencesTab tab) { return builtPane(tab); }

void SettingsDetailController::show(PreferencesTab tab) {
  loadViewIfNeeded();
  platform::View* shown = pane(tab);
  if (!shown) return;
  if (tab == PreferencesTab::aiBar) usageBadgeChangedNote();
  auto* current = dynamic_cast<PaneContainer*>(scroll_->documentView());
  if (!current || &current->pane() != shown) {
    // Park the pane on screen and bring this one in.
    if (current) {
      platform::View& previous = current->pane();
      for (auto& [parkedTab, view] : parkedPanes_) {
        if (!view && panes_[parkedTab] == &previous) view = previous.removeFromSuperview();
      }
    }
    auto container = std::make_unique<PaneContainer>(*shown, tab == PreferencesTab::apps);
    container->addSubview(std::move(parkedPanes_[tab]));
    PaneContainer& placed = scroll_->setDocumentView(std::move(container));
    placed.place(scroll_->contentView().frame().size);
  }
  scroll_->scrollTo(0);
  shownTab_ = tab;
  runOtherAppNoteRefreshers();
  if (tab == PreferencesTab::dodiRer || tab == PreferencesTab::clipboard) {
    refreshShownLiveRows();
    if (scroll_->window()) startHubPlacementPoll();
    return;
  }
  if (tab == PreferencesTab::notes && !notesPicksRequested_) {
    notesPicksRequested_ = true;
    if (arguments_.notesProvider) {
      platform::WeakRef<SettingsDetailController> weak(this);
      // The Notes pane's pin pop-up takes the picks once it is built.
      arguments_.notesProvider([weak](std::vector<NotePick> picks) {
        if (auto* self = weak.get()) self->rebuildNotesPinPopup(std::move(picks));
      });
    }
  }
  stopLiveRowTimer();
}

void SettingsDetailController::viewDidAppear() {
  if (shownTab_ == PreferencesTab::clipboard || shownTab_ == PreferencesTab::dodiRer) {
    refreshShownLiveRows();
    startHubPlacementPoll();
  }
  runOtherAppNoteRefreshers();
}

void SettingsDetailController::viewDidDisappear() { stopLiveRowTimer(); }

void SettingsDetailController::stopLiveRowTimer() {
  if (hubPlacementTimer_) hubPlacementTimer_->invalidate();
  hubPlacementTimer_.reset();
}

void SettingsDetailController::runOtherAppNoteRefreshers() {
  const auto refreshers = otherAppNoteRefreshers;
  for (const auto& refresh : refreshers) refresh();
}

void SettingsDetailController::usageBadgeChangedNote() {
  const auto updates = aiBarLiveUpdates;
  for (const auto& update : updates) update();
  // The updated texts change width: an RU Raz pane on screen is laid out again.
  placePaneAgainIfShown(builtPane(PreferencesTab::aiBar));
}

void SettingsDetailController::placePaneAgainIfShown(const platform::View* pane) {
  auto* placed = scroll_ ? dynamic_cast<PaneContainer*>(scroll_->documentView()) : nullptr;
  if (placed && pane && &placed->pane() == pane) placed->place(scroll_->contentView().frame().size);
}

void SettingsDetailController::mailAccountsChangedNote() {
  // Sent on every redraw of the mail icon; only a changed list is rebuilt.
  if (!accountsListStack_.get()) return;
  const auto rows = arguments_.accountsProvider ? arguments_.accountsProvider() : std::vector<mail::SettingsAccountRow>{};
  if (lastAccountsSignature_ && *lastAccountsSignature_ == accountsSignature(rows)) return;
  rebuildAccountsList();
}

// Dispatch.

void SettingsDetailController::switchChanged(const platform::Switch& sender) {
  dispatch(boolActions_, &sender, sender.isOn());
}

void SettingsDetailController::boolChanged(const platform::Button& sender) {
  dispatch(boolActions_, &sender, sender.state() == platform::ControlState::on);
}

void SettingsDetailController::popupChanged(const platform::PopUpButton& sender) {
  dispatch(indexActions_, &sender, sender.indexOfSelectedItem());
}

void SettingsDetailController::timeChanged(const platform::DatePicker& sender) {
  dispatch(timeActions_, &sender, minutesAfterMidnight(sender.dateValue()));
}

void SettingsDetailController::sliderChanged(const platform::Slider& sender) {
  dispatch(doubleActions_, &sender, sender.doubleValue());
}

void SettingsDetailController::fieldChanged(const platform::TextField& sender) {
  dispatch(fieldActions_, &sender, sender.stringValue());
}

void SettingsDetailController::buttonTapped(const platform::Button& sender) {
  const auto found = plainActions_.find(&sender);
  if (found != plainActions_.end() && found->second) found->second();
}

void SettingsDetailController::gestureFired(const platform::View& sender) {
  const auto found = gestureActions_.find(&sender);
  if (found != gestureActions_.end() && found->second) found->second();
}

int SettingsDetailController::minutesAfterMidnight(platform::Date date) {
  const platform::Calendar calendar = platform::Calendar::current();
  const int hour = calendar.hourOfDay(date).value_or(0);
  const auto hourStart = calendar.startOfHour(date);
  const int minute = hourStart ? static_cast<int>(std::floor((date - *hourStart) / 60)) : 0;
  return hour * 60 + minute;
}

// Binding the controls a pane places itself.

void SettingsDetailController::bindTimePicker(platform::DatePicker& picker, std::function<void(int)> action) {
  platform::WeakRef<SettingsDetailController> weak(this);
  platform::DatePicker* sender = &picker;
  picker.setAction([weak, sender] {
    if (auto* self = weak.get()) self->timeChanged(*sender);
  });
  timeActions_[sender] = std::move(action);
}

void SettingsDetailController::bindSlider(platform::Slider& slider, std::function<void(double)> action) {
  platform::WeakRef<SettingsDetailController> weak(this);
  platform::Slider* sender = &slider;
  slider.setAction([weak, sender] {
    if (auto* self = weak.get()) self->sliderChanged(*sender);
  });
  doubleActions_[sender] = std::move(action);
}

void SettingsDetailController::bindField(platform::TextField& field, std::function<void(std::string)> action) {
  platform::WeakRef<SettingsDetailController> weak(this);
  platform::TextField* sender = &field;
  field.setAction([weak, sender] {
    if (auto* self = weak.get()) self->fieldChanged(*sender);
  });
  fieldActions_[sender] = std::move(action);
}

void SettingsDetailController::bindGesture(platform::View& view, std::function<void()> action) {
  gestureActions_[&view] = std::move(action);
}
