#pragma once

#include "platform/View.h"
#include "usage/UsageHistoryModel.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PopoverTooltip;

namespace platform {
class Button;
class ImageView;
class TextField;
}  // namespace platform

namespace usage {

class BreakdownBarsView;
class BreakdownModelRowView;
class HistoryRowView;
class RangePickerControl;
class SparklineView;
class UsageLegendLabel;
class UsageRingView;

// Everything the Usage History window shows: a header band over two columns (weekly trend,
// range picker and token bars at the left; ring, legend, models and recent sessions at the
// right), or the header and a collecting line while there is nothing to show. A pure view of
// the last model: its buttons only call back. Flipped, laid out by hand in `place`.
class UsageHistoryContentView : public platform::View {
 public:
  static constexpr double kPad = 22;
  static constexpr double kColGap = 26;

  UsageHistoryContentView();
  ~UsageHistoryContentView() override;

  std::function<void()> onRefresh;
  std::function<void(int)> onSelectRange;
  std::weak_ptr<PopoverTooltip> tooltip;

  void configure(const UsageHistoryModel& model, const std::optional<std::string>& updatedText);
  // Lays the visible parts out for the width and answers the height they need.
  double place(double width);
  bool isFlipped() const override { return true; }
  void layout() override;
  void refreshTapped();
  void rangeChanged();

  // The parts, for the owner and the tests.
  struct LegendRow {
    UsageLegendLabel* dot = nullptr;
    platform::TextField* value = nullptr;
  };
  platform::ImageView& icon() const { return *icon_; }
  platform::TextField& titleField() const { return *titleField_; }
  platform::TextField& updatedField() const { return *updatedField_; }
  platform::Button& refreshButton() const { return *refreshButton_; }
  platform::View& headerDivider() const { return *headerDivider_; }
  platform::TextField& trendHeader() const { return *trendHeader_; }
  SparklineView& sparkline() const { return *sparkline_; }
  platform::TextField& trendCaption() const { return *trendCaption_; }
  platform::TextField& rangeHeader() const { return *rangeHeader_; }
  RangePickerControl& rangePicker() const { return *rangePicker_; }
  platform::TextField& timelineHeader() const { return *timelineHeader_; }
  BreakdownBarsView& bars() const { return *bars_; }
  platform::TextField& totalField() const { return *totalField_; }
  platform::TextField& totalUnit() const { return *totalUnit_; }
  platform::TextField& totalCaption() const { return *totalCaption_; }
  UsageRingView& ring() const { return *ring_; }
  platform::TextField& byModelHeader() const { return *byModelHeader_; }
  platform::TextField& sessionsHeader() const { return *sessionsHeader_; }
  platform::TextField& collectingField() const { return *collectingField_; }
  const std::array<LegendRow, 3>& legend() const { return legend_; }
  const std::vector<BreakdownModelRowView*>& modelRows() const { return modelRows_; }
  const std::vector<HistoryRowView*>& sessionRows() const { return sessionRows_; }
  const std::optional<UsageHistoryModel>& model() const { return model_; }

  // The total text split at its last space into number and unit.
  struct TotalParts {
    std::string number;
    std::string unit;
  };
  [[nodiscard]] static TotalParts splitTotal(const std::string& totalText);
  // Where the separators between session rows go: the top edges of every row but the first.
  [[nodiscard]] std::vector<platform::Rect> separatorLines() const;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  [[nodiscard]] static std::string trendCaptionText(const UsageHistoryModel& model);
  void hideTooltip() const;
  std::optional<UsageHistoryModel> model_;
  platform::ImageView* icon_ = nullptr;
  platform::TextField* titleField_ = nullptr;
  platform::TextField* updatedField_ = nullptr;
  platform::Button* refreshButton_ = nullptr;
  platform::View* headerDivider_ = nullptr;
  platform::TextField* trendHeader_ = nullptr;
  SparklineView* sparkline_ = nullptr;
  platform::TextField* trendCaption_ = nullptr;
  platform::TextField* rangeHeader_ = nullptr;
  RangePickerControl* rangePicker_ = nullptr;
  platform::TextField* timelineHeader_ = nullptr;
  BreakdownBarsView* bars_ = nullptr;
  platform::TextField* totalField_ = nullptr;
  platform::TextField* totalUnit_ = nullptr;
  platform::TextField* totalCaption_ = nullptr;
  UsageRingView* ring_ = nullptr;
  platform::TextField* byModelHeader_ = nullptr;
  platform::TextField* sessionsHeader_ = nullptr;
  platform::TextField* collectingField_ = nullptr;
  std::array<LegendRow, 3> legend_{};
  std::vector<BreakdownModelRowView*> modelRows_;
  std::vector<HistoryRowView*> sessionRows_;
};

}  // namespace usage
