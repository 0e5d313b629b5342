#pragma once

#include "platform/View.h"
#include "usage/UsageHistorySessionRow.h"

#include <memory>
#include <optional>
#include <string>

class PopoverTooltip;

namespace platform {
class TextField;
}

namespace usage {

// One recent session: label and detail at the left, peak and weekly share at the right, a
// dot for the session in progress. Two tooltips: the weekly share's and the row's. Flipped.
class HistoryRowView : public platform::View {
 public:
  static constexpr const char* kWeeklyShareTip = "This session's estimated share of your weekly usage limit.";
  static constexpr const char* kCalibratingTip =
      "Weekly share is still calibrating - it needs a couple days of your own usage before it can show an accurate "
      "number, so it shows \u201C-\u201D for now instead of guessing.";

  explicit HistoryRowView(const platform::Rect& frame = {});

  void configure(const UsageHistorySessionRow& row);
  bool isFlipped() const override { return true; }
  void layout() override;
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event& event) override { hover(event); }
  void mouseMoved(const platform::Event& event) override { hover(event); }
  void mouseExited(const platform::Event& event) override;

  // The row's tooltip by the number of live readings behind its peak.
  [[nodiscard]] static std::string sessionTipText(std::int64_t sampleCount);

  void setTooltip(std::weak_ptr<PopoverTooltip> tooltip) { tooltip_ = std::move(tooltip); }
  const std::optional<UsageHistorySessionRow>& row() const { return row_; }
  const std::string& sessionTip() const { return sessionTip_; }
  const std::optional<std::string>& weeklyTip() const { return weeklyTip_; }
  platform::TextField& labelField() const { return *labelField_; }
  platform::TextField& detailField() const { return *detailField_; }
  platform::TextField& percentField() const { return *percentField_; }
  platform::TextField& weeklyField() const { return *weeklyField_; }

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  void hover(const platform::Event& event);

  platform::TextField* labelField_ = nullptr;
  platform::TextField* detailField_ = nullptr;
  platform::TextField* percentField_ = nullptr;
  platform::TextField* weeklyField_ = nullptr;
  std::optional<UsageHistorySessionRow> row_;
  std::weak_ptr<PopoverTooltip> tooltip_;
  std::string sessionTip_;
  std::optional<std::string> weeklyTip_;
};

}  // namespace usage
