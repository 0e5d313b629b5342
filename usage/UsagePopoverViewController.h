#pragma once

#include "platform/Geometry.h"
#include "platform/ViewController.h"
#include "usage/AIUsageSection.h"
#include "usage/UsageHistoryModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PopoverTooltip;

namespace platform {
class Button;
class ScrollView;
class TextField;
class View;
}  // namespace platform

namespace usage {

class BreakdownBarsView;
class BreakdownModelRowView;
class HistoryRowView;
class PillView;
class RangePickerControl;
class SparklineView;
class UsageCardView;
class UsageNoticeView;
struct UsageCardModel;
struct UsagePanelModel;

// The usage popover's content: a scrolling body (notice, grouped cards under the status pill
// and subtitle, the collapsible history) over a footer of Refresh, Settings and Quit. A pure
// view of the last rendered model: every button only calls back, and what it changes shows
// with the next model the caller renders.
class UsagePopoverViewController : public platform::ViewController {
 public:
  static constexpr double kWidth = 310;
  static constexpr double kFooterHeight = 43;

  UsagePopoverViewController();
  ~UsagePopoverViewController() override;

  void render(const UsagePanelModel& model);
  // Hides the tooltip at once.
  void viewWillDisappear();

  std::function<void()> onRefresh;
  std::function<void()> onSettings;
  std::function<void()> onQuit;
  std::function<void(platform::Size)> onResize;
  std::function<void()> onToggleHistory;
  std::function<void(int)> onSelectRange;
  std::function<void()> onDismissExplainer;
  std::function<void()> onOpenHistoryWindow;

  // A card's section and provider header, from its overrides or its group.
  [[nodiscard]] static AIUsageSection resolvedSection(const UsageCardModel& card);
  [[nodiscard]] static std::string resolvedProviderTitle(const UsageCardModel& card);
  [[nodiscard]] static std::string dataModeTag(const UsageCardModel& card);
  [[nodiscard]] static std::string trendCaptionText(const UsageHistoryModel& history);

  // What the tests and the console read of the tree (after the view is loaded).
  double hPad() const { return hPad_; }
  platform::Size preferredContentSize() const { return preferredContentSize_; }
  UsageNoticeView& noticeView() const { return *noticeView_; }
  platform::TextField& subtitleField() const { return *subtitleField_; }
  PillView& statusPill() const { return *statusPill_; }
  platform::TextField& emptyField() const { return *emptyField_; }
  platform::Button& refreshButton() const { return *refreshButton_; }
  platform::Button& settingsButton() const { return *settingsButton_; }
  platform::Button& quitButton() const { return *quitButton_; }
  const std::vector<UsageCardView*>& cards() const { return cards_; }
  const std::vector<AIUsageSection>& cardSections() const { return cardSections_; }
  const std::vector<std::string>& cardProviders() const { return cardProviders_; }
  const std::vector<platform::TextField*>& groupTitleHeaders() const { return groupTitleHeaders_; }
  const std::vector<platform::TextField*>& groupSubtitleHeaders() const { return groupSubtitleHeaders_; }
  const std::vector<platform::TextField*>& providerHeaders() const { return providerHeaders_; }
  const std::vector<platform::TextField*>& providerTagFields() const { return providerTagFields_; }
  platform::View& historyDivider() const { return *historyDivider_; }
  platform::Button& historyButton() const { return *historyButton_; }
  platform::Button& historyWindowButton() const { return *historyWindowButton_; }
  SparklineView& sparkline() const { return *sparkline_; }
  platform::TextField& trendCaption() const { return *trendCaption_; }
  platform::TextField& sessionsHeader() const { return *sessionsHeader_; }
  platform::TextField& collectingField() const { return *collectingField_; }
  const std::vector<HistoryRowView*>& historyRows() const { return historyRows_; }
  const std::optional<UsageHistoryModel>& history() const { return history_; }
  platform::TextField& breakdownHeader() const { return *breakdownHeader_; }
  RangePickerControl& rangePicker() const { return *rangePicker_; }
  const std::shared_ptr<PopoverTooltip>& tooltip() const { return tooltip_; }
  platform::TextField& breakdownTotalField() const { return *breakdownTotalField_; }
  platform::TextField& breakdownSplitField() const { return *breakdownSplitField_; }
  platform::TextField& breakdownEmptyField() const { return *breakdownEmptyField_; }
  BreakdownBarsView& breakdownBars() const { return *breakdownBars_; }
  const std::vector<BreakdownModelRowView*>& breakdownRows() const { return breakdownRows_; }
  platform::ScrollView& bodyScroll() const { return *bodyScroll_; }
  platform::View& bodyDoc() const { return *bodyDoc_; }

 protected:
  std::unique_ptr<platform::View> loadView() override;

 private:
  class FlippedView;
  class FlippedDocView;

  void rangeChanged();
  void renderStatus(const UsagePanelModel& model);
  void renderCards(const UsagePanelModel& model);
  void renderHistory();
  void renderBreakdown();
  void relayout();
  [[nodiscard]] double maxBodyHeight() const;
  [[nodiscard]] double fitSubtitle(double width);
  [[nodiscard]] double layoutCards(double y, double pillWidth, bool subtitleShown);
  [[nodiscard]] double layoutHistory(double y);
  platform::TextField& addHeaderLabel(std::unique_ptr<platform::TextField> label);

  double hPad_ = 14;
  platform::Size preferredContentSize_;
  UsageNoticeView* noticeView_ = nullptr;
  platform::TextField* subtitleField_ = nullptr;
  std::string subtitleHead_;
  std::optional<std::string> subtitleNote_;
  PillView* statusPill_ = nullptr;
  platform::View* bottomDivider_ = nullptr;
  platform::TextField* emptyField_ = nullptr;
  platform::Button* refreshButton_ = nullptr;
  platform::Button* settingsButton_ = nullptr;
  platform::Button* quitButton_ = nullptr;
  std::vector<UsageCardView*> cards_;
  std::vector<AIUsageSection> cardSections_;
  std::vector<std::string> cardProviders_;
  std::vector<platform::TextField*> groupTitleHeaders_;
  std::vector<platform::TextField*> groupSubtitleHeaders_;
  std::vector<platform::TextField*> providerHeaders_;
  std::vector<platform::TextField*> providerTagFields_;
  platform::View* historyDivider_ = nullptr;
  platform::Button* historyButton_ = nullptr;
  platform::Button* historyWindowButton_ = nullptr;
  SparklineView* sparkline_ = nullptr;
  platform::TextField* trendCaption_ = nullptr;
  platform::TextField* sessionsHeader_ = nullptr;
  platform::TextField* collectingField_ = nullptr;
  std::vector<HistoryRowView*> historyRows_;
  std::optional<UsageHistoryModel> history_;
  platform::TextField* breakdownHeader_ = nullptr;
  RangePickerControl* rangePicker_ = nullptr;
  std::shared_ptr<PopoverTooltip> tooltip_;
  platform::TextField* breakdownTotalField_ = nullptr;
  platform::TextField* breakdownSplitField_ = nullptr;
  platform::TextField* breakdownEmptyField_ = nullptr;
  BreakdownBarsView* breakdownBars_ = nullptr;
  std::vector<BreakdownModelRowView*> breakdownRows_;
  platform::ScrollView* bodyScroll_ = nullptr;
  platform::View* bodyDoc_ = nullptr;
};

}  // namespace usage
