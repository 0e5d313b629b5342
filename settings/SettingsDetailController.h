#pragma once

#include "app/PreferencesTab.h"
#include "expansion/TextExpansion.h"
#include "platform/Color.h"
#include "platform/Icon.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewController.h"
#include "platform/WeakRef.h"
#include "platform/Workspace.h"
#include "settings/SettingsWindowArguments.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AppSettings;
class FolderManagerViewController;
class IconPickerView;
namespace usage {
struct ManualSubscription;
enum class UsageProviderKind;
}  // namespace usage
struct SupportDiagnostics;
struct HubPlacementStatus;

namespace platform {
class Button;
class DatePicker;
class ImageView;
class PopUpButton;
class ScrollView;
class SecureTextField;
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
  // The tab's pane, built with the view and kept; none before the view is loaded.
  platform::View* pane(PreferencesTab tab);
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
  // What the chevron does when clicked, for VoiceOver: "Collapse" when open, else "Expand".
  static std::string disclosureChevronDescription(bool open) { return open ? "Collapse" : "Expand"; }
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
  std::vector<std::string> runningBundleIDs();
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
  // Places the pane on screen again after `pane`'s content changed size in place (a list that
  // grew or shrank); a pane not on screen is placed when it is shown.
  void placePaneAgainIfShown(const platform::View* pane);
  // The tile colour of a help topic.
  static platform::DynamicColor helpTileColor(const std::string& id);
  void mailAccountsChangedNote();

  // Icon-hiding set-up and the live permission rows.
  void presentDeclutterSetup();
  std::unique_ptr<platform::View> makeHubPlacementRow();
  void applyHubPlacement(const HubPlacementStatus& status);
  void refreshCaptureStatus();
  // `tightOn` none reads the tight-spacing setting.
  void paintCaptureStatus(bool granted, std::optional<bool> tightOn);
  struct PermissionRowParts {
    std::unique_ptr<platform::View> row;
    platform::ImageView* icon = nullptr;
    platform::TextField* label = nullptr;
    platform::Button* button = nullptr;
    platform::TextField* steps = nullptr;
  };
  PermissionRowParts permissionRowParts(std::unique_ptr<platform::View> rowLabel, const std::string& buttonTitle,
                                        std::function<void()> action);
  void paintPastePermission(bool granted);
  platform::WeakRef<platform::ImageView> pastePermIcon;
  platform::WeakRef<platform::TextField> pastePermLabel;
  platform::WeakRef<platform::Button> pastePermButton;
  platform::WeakRef<platform::TextField> pastePermSteps;
  // Set by the text-expansion section while its permission row exists; repaints that row.
  platform::TextField* captureStatusLabelForTesting() const { return captureStatusLabel_.get(); }
  platform::View* hubPlacementRowForTesting() const { return hubPlacementRow_.get(); }

  std::vector<std::function<void()>> otherAppNoteRefreshers;
  std::vector<std::function<void()>> aiBarLiveUpdates;
  bool notesPicksRequested() const { return notesPicksRequested_; }
  platform::Switch* generalLoginSwitch() const { return generalLoginSwitch_.get(); }

  // The feature panes' shared makers and the notes pin pop-up.
  std::unique_ptr<platform::Button> checkbox(const std::string& title, bool isOn, std::function<void(bool)> action);
  // A section whose card folds away under a disclosure button.
  void addCollapsibleSection(const std::string& title, std::vector<std::unique_ptr<platform::View>> rows,
                             const std::string& footnote, bool expanded, std::unique_ptr<platform::View> accessory,
                             platform::StackView& stack);
  void rebuildNotesPinPopup(std::vector<NotePick> items);
  void notesPinChanged(const platform::PopUpButton& popup);
  platform::PopUpButton* notesPinPopup() const { return notesPinPopup_.get(); }
  // A list that grows up to `height`, then scrolls.
  std::unique_ptr<platform::ScrollView> boundedList(std::unique_ptr<platform::View> list, double height) const;
  std::unique_ptr<platform::SecureTextField> secureField(const std::string& placeholder, const std::string& value,
                                                         double width) const;
  // The folder browser's start folder as shown: "~" for the home part, "Home" when unset.
  std::string foldersStartDisplay() const;
  void chooseStartFolder(const std::function<void(std::string)>& chosen);
  FolderManagerViewController* folderManager() const { return folderManager_.get(); }
  // Text expansion: the snippet entry, the list and the permission row.
  void addExpansion();
  void insertFillIn(const std::string& token);
  void rebuildExpansionList();
  void removeExpansion(const platform::Uuid& id);
  void refreshExpansionPermission();
  void paintExpansionPermission(TextExpansion::PermissionStatus status, bool expansionOn);
  void expansionPermissionButtonTapped();
  platform::TextField* expansionKeywordField() const { return expansionKeywordField_.get(); }
  platform::TextField* expansionTextField() const { return expansionTextField_.get(); }
  platform::StackView* expansionListStack() const { return expansionListStack_.get(); }
  platform::TextField* expansionPermLabel() const { return expansionPermLabel_.get(); }
  platform::Button* expansionPermButton() const { return expansionPermButton_.get(); }
  platform::TextField* expansionPermSteps() const { return expansionPermSteps_.get(); }
  // Mail: the account list, rebuilt only when its signature changes.
  static std::string accountsSignature(const std::vector<mail::SettingsAccountRow>& rows);
  void rebuildAccountsList();
  void confirmRemoveAccount(const std::string& id, const std::string& label);
  std::unique_ptr<platform::DatePicker> timePicker(int minutes, std::function<void(int)> action);
  platform::StackView* accountsListStack() const { return accountsListStack_.get(); }
  const SettingsWindowArguments& arguments() const { return arguments_; }

  // RU Raz pane.
  std::unique_ptr<platform::View> aiBarPane();
  std::vector<usage::UsageProviderDescriptor> currentProviderDescriptors() const;
  static std::string previewSubline(const std::optional<usage::DodiRerPreview>& preview);
  static std::string providerSubtitle(const usage::UsageProviderDescriptor& descriptor);
  std::string providerSummary(usage::UsageProviderKind kind, const std::optional<usage::DodiRerPreview>& preview) const;
  void setProviderEnabled(const std::string& id, bool on);
  void setShowInBar(usage::UsageProviderKind kind, bool on, const std::function<void()>& revert);
  void presentAIBarAlert(const std::string& title, const std::string& message);
  void reloadAIBarPane();
  void rebuildManualSubscriptionsList();
  void presentAddSubscriptionMenu(platform::Button& button);
  void addSubscriptionPicked(const std::string& key);
  void presentManualSubscriptionEditor(const usage::ManualSubscription& subscription, bool isNew);
  void confirmRemoveManualSubscription(const std::string& id, const std::string& name);
  std::string copilotStoredPATLast4() const;
  void connectCopilot(const std::string& username, const std::string& pat, int planIndex);
  void disconnectCopilot();
  std::vector<std::unique_ptr<platform::View>> copilotConnectRows();
  std::vector<std::unique_ptr<platform::View>> providerVisibilityRows(usage::UsageProviderKind kind);
  void addProviderTile(usage::UsageProviderKind kind, const usage::UsageProviderDescriptor& descriptor,
                       platform::StackView& stack);
  // About pane.
  std::unique_ptr<platform::View> aboutPane();
  std::unique_ptr<platform::Button> linkButton(const std::string& title, const std::string& url);
  static SupportDiagnostics currentDiagnostics();
  void reportBug();
  void emailSupport();
  void sendMail(const std::string& subject, const std::string& body, bool isReport);

 protected:
  std::unique_ptr<platform::View> loadView() override;

 private:
  using Identity = const void*;
  void viewDidLoad();
  std::unique_ptr<platform::View> buildPane(PreferencesTab tab);
  platform::View* builtPane(PreferencesTab tab) const;
  void stopLiveRowTimer();
  void runOtherAppNoteRefreshers();
  std::optional<std::vector<std::string>> runningIDsThisTurn_;
  void refreshLoginSwitch();

  // Pane builders.
  std::unique_ptr<platform::View> generalPane();
  // RU Raz pane pieces.
  void addDodiRerPreviewCard(const std::optional<usage::DodiRerPreview>& preview, platform::StackView& stack);
  void addAIBarGeneralSection(platform::StackView& stack);
  std::unique_ptr<platform::View> descriptorRow(const usage::UsageProviderDescriptor& descriptor);
  std::vector<std::unique_ptr<platform::View>> metricRows(const std::vector<std::string>& metrics);
  void addManualSubscriptionsSection(platform::StackView& stack);
  std::unique_ptr<platform::View> manualSubscriptionRow(const usage::ManualSubscription& subscription);
  void storeManualSubscriptions(const std::vector<usage::ManualSubscription>& subscriptions);
  platform::WeakRef<platform::StackView> manualSubsListStack_;
  std::unique_ptr<platform::View> helpPane();
  std::unique_ptr<platform::View> dodiRerPane();
  struct ShortcutSection;
  void addShortcutSection(platform::StackView& stack, const ShortcutSection& section);
  std::unique_ptr<platform::View> clipboardPane();
  std::unique_ptr<platform::View> notesPane();
  std::unique_ptr<platform::View> quickSearchPane();
  std::unique_ptr<platform::View> appsPane(platform::ViewController& host);
  std::unique_ptr<platform::View> appsRoot(std::unique_ptr<platform::StackView> stack) const;
  std::unique_ptr<platform::View> foldersPane();
  std::shared_ptr<FolderManagerViewController> folderManager_;
  void addTextExpansionSection(platform::StackView& stack);
  std::unique_ptr<platform::View> expansionRow(const TextExpansion::Snippet& snippet);
  platform::WeakRef<platform::TextField> expansionKeywordField_;
  platform::WeakRef<platform::TextField> expansionTextField_;
  platform::WeakRef<platform::StackView> expansionListStack_;
  platform::WeakRef<platform::TextField> expansionPermRowLabel_;
  platform::WeakRef<platform::ImageView> expansionPermIcon_;
  platform::WeakRef<platform::TextField> expansionPermLabel_;
  platform::WeakRef<platform::Button> expansionPermButton_;
  platform::WeakRef<platform::TextField> expansionPermSteps_;
  TextExpansion::PermissionStatus expansionPermStatus_ = TextExpansion::PermissionStatus::ready;
  std::unique_ptr<platform::View> gmailPane();
  std::unique_ptr<platform::View> accountRow(const mail::SettingsAccountRow& account);
  platform::WeakRef<platform::StackView> accountsListStack_;
  std::optional<std::string> lastAccountsSignature_;
  platform::WeakRef<platform::PopUpButton> notesPinPopup_;
  std::vector<std::string> notesPinIDs_;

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
  std::unique_ptr<platform::RunningApplicationsObservation> runningAppsWatch_;

  std::map<Identity, std::function<void(bool)>> boolActions_;
  std::map<Identity, std::function<void(int)>> indexActions_;
  std::map<Identity, std::function<void(int)>> timeActions_;
  std::map<Identity, std::function<void()>> plainActions_;
  std::map<Identity, std::function<void(std::string)>> fieldActions_;
  std::map<Identity, std::function<void()>> gestureActions_;
  std::map<Identity, std::function<void(double)>> doubleActions_;

  platform::WeakRef<platform::View> hubPlacementRow_;
  platform::WeakRef<platform::ImageView> hubPlacementIcon_;
  platform::WeakRef<platform::TextField> hubPlacementLabel_;
  platform::WeakRef<platform::ImageView> captureStatusIcon_;
  platform::WeakRef<platform::TextField> captureStatusLabel_;
  platform::WeakRef<platform::TextField> captureSteps_;
  std::optional<bool> lastCaptureGranted_;
};
