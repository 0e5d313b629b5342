#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Icon.h"
#include "platform/ViewController.h"
#include "platform/WeakRef.h"
#include "settings/PreferencesTab.h"
#include "settings/SettingsWindowArguments.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AppSettings;
class IconPickerView;

namespace platform {
class Button;
class DatePicker;
class PopUpButton;
class ScrollView;
class Slider;
class StackView;
class Switch;
class TextField;
class Timer;
}  // namespace platform

// The right side of the settings window: builds every pane once when its view loads, keeps
// them by tab and places the one picked in the sidebar. Every pane is built in this object;
// its controls reach their callbacks through tables keyed by the control's identity.
class SettingsDetailController : public platform::ViewController {
 public:
  static constexpr double kPaneWidth = 560;
  static constexpr double rowMinHeight = 38;
  static constexpr double headerGap = 6;
  static constexpr double sectionGap = 18;
  static constexpr double footnoteGap = 4;
  static constexpr double stackSpacing = 10;
  static constexpr const char* kMailAccountsChangedNotification = "QuorvelMailAccountsChanged";
  static constexpr const char* kUsageBadgeChangedNotification = "QuorvelUsageBadgeChanged";
  static constexpr const char* kSidebarIconStyleChangedNotification = "QuorvelSidebarIconStyleChanged";

  explicit SettingsDetailController(SettingsWindowArguments arguments);
  ~SettingsDetailController() override;

  // Places the tab's pane (or only scrolls it to the top when it is already in place) and runs
  // the refresh work that comes with showing it.
  void show(PreferencesTab tab);
  std::optional<PreferencesTab> shownTab() const { return shownTab_; }
  platform::View* pane(PreferencesTab tab) const;
  platform::ScrollView& scrollView() const { return *scroll_; }
  // The view came on screen or left it.
  void viewDidAppear();
  void viewDidDisappear();

  // Layout helpers every pane is built with.
  std::unique_ptr<platform::TextField> caption(const std::string& text) const;
  std::unique_ptr<platform::TextField> valueLabel(const std::string& text) const;
  std::unique_ptr<platform::View> labeledRow(std::unique_ptr<platform::View> left,
                                             std::unique_ptr<platform::View> control) const;
  std::unique_ptr<platform::View> cardRow(const std::string& title, std::unique_ptr<platform::View> control) const;
  std::unique_ptr<platform::View> cardRow(std::unique_ptr<platform::View> control) const;
  std::unique_ptr<platform::View> cardRow(const std::string& title, const std::string& subtitle,
                                          std::unique_ptr<platform::View> control) const;
  void addHeader(const std::string& title, platform::StackView& stack) const;
  std::unique_ptr<platform::View> paneRoot(std::unique_ptr<platform::StackView> stack) const;
  static std::optional<platform::Icon> disclosureChevron(bool open);
  std::unique_ptr<platform::View> leftAlignedControl(std::unique_ptr<platform::View> control) const;
  // A pane's vertical stack, and one section of it by the section rule: header (when given),
  // card, footnote (when given), then the section gap.
  std::unique_ptr<platform::StackView> paneStack() const;
  void addSection(platform::StackView& stack, const std::string& header,
                  std::vector<std::unique_ptr<platform::View>> rows, const std::string& footnote = {}) const;

  // Control makers; each registers its callback under the control's identity.
  std::unique_ptr<platform::Switch> makeSwitch(bool isOn, std::function<void(bool)> action);
  std::unique_ptr<platform::PopUpButton> popup(const std::vector<std::string>& titles, int selected,
                                               std::function<void(int)> action);
  std::pair<std::unique_ptr<platform::View>, std::function<void(bool)>> dependentRow(
      const std::string& title, std::unique_ptr<platform::View> control);
  std::unique_ptr<IconPickerView> iconRow(const std::string& feature);
  std::unique_ptr<platform::Button> button(const std::string& title, bool small, std::function<void()> action);
  // Binds controls a pane places itself.
  void bindTimePicker(platform::DatePicker& picker, std::function<void(int)> action);
  void bindSlider(platform::Slider& slider, std::function<void(double)> action);
  void bindField(platform::TextField& field, std::function<void(std::string)> action);
  void bindGesture(platform::View& view, std::function<void()> action);
  std::vector<std::string> runningBundleIDs() const;
  // The note under a hot-key row on other applications that use the same keys; answers its
  // refresher, which the pane runs again after its combination changes.
  std::function<void()> addOtherAppNote(platform::StackView& stack,
                                        std::function<std::optional<std::pair<int, int>>()> keys);

  // Dispatch: the controls' actions.
  void switchChanged(const platform::Switch& sender);
  void boolChanged(const platform::Button& sender);
  void popupChanged(const platform::PopUpButton& sender);
  void timeChanged(const platform::DatePicker& sender);
  void sliderChanged(const platform::Slider& sender);
  void fieldChanged(const platform::TextField& sender);
  void buttonTapped(const platform::Button& sender);
  void gestureFired(const platform::View& sender);
  // A time's minutes after midnight in the user's calendar; a part it cannot give counts 0.
  static int minutesAfterMidnight(platform::Date date);

  // Live permission rows (the Menu Bar and Clipboard panes fill them in).
  void refreshShownLiveRows();
  void startHubPlacementPoll();
  bool isLiveRowTimerRunning() const { return hubPlacementTimer_ != nullptr; }
  void usageBadgeChangedNote();
  void mailAccountsChangedNote();

  std::vector<std::function<void()>> otherAppNoteRefreshers;
  std::vector<std::function<void()>> aiBarLiveUpdates;
  bool notesPicksRequested() const { return notesPicksRequested_; }
  platform::Switch* generalLoginSwitch() const { return generalLoginSwitch_.get(); }
  const SettingsWindowArguments& arguments() const { return arguments_; }

 protected:
  std::unique_ptr<platform::View> loadView() override;

 private:
  using Identity = const void*;
  void viewDidLoad();
  void buildPanes();
  void stopLiveRowTimer();
  void runOtherAppNoteRefreshers();
  void refreshLoginSwitch();

  // Pane builders.
  std::unique_ptr<platform::View> generalPane();
  std::unique_ptr<platform::View> placeholderPane(PreferencesTab tab);

  SettingsWindowArguments arguments_;
  AppSettings& settings_;
  platform::ScrollView* scroll_ = nullptr;
  std::map<PreferencesTab, platform::View*> panes_;
  // Panes not on screen; the shown one is owned by the scroll view.
  std::map<PreferencesTab, std::unique_ptr<platform::View>> parkedPanes_;
  std::optional<PreferencesTab> shownTab_;
  std::shared_ptr<platform::Timer> hubPlacementTimer_;
  bool notesPicksRequested_ = false;
  platform::WeakRef<platform::Switch> generalLoginSwitch_;
  std::optional<platform::NotificationCenter::Token> generalLoginSwitchWatch_;
  std::vector<platform::NotificationCenter::Token> observers_;

  std::map<Identity, std::function<void(bool)>> boolActions_;
  std::map<Identity, std::function<void(int)>> indexActions_;
  std::map<Identity, std::function<void(int)>> timeActions_;
  std::map<Identity, std::function<void()>> plainActions_;
  std::map<Identity, std::function<void(std::string)>> fieldActions_;
  std::map<Identity, std::function<void()>> gestureActions_;
  std::map<Identity, std::function<void(double)>> doubleActions_;
};
