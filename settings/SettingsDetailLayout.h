#pragma once

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/StackView.h"
#include "platform/TextField.h"
#include "platform/View.h"

// The views the pane controller lays its panes out with.
namespace SettingsDetailLayout {

// A horizontal row that is never shorter than its minimum height.
class MinHeightRow : public platform::StackView {
 public:
  explicit MinHeightRow(double minHeight) : platform::StackView(platform::Orientation::horizontal), minHeight_(minHeight) {}
  platform::Size fittingSize() const override;

 private:
  double minHeight_;
};

// The 560-pt root of a pane: the stack 22 in from the sides, 20 down, and at least 22 above
// the bottom.
class PaneRootView : public platform::View {
 public:
  static constexpr double kSideMargin = 22;
  static constexpr double kTopMargin = 20;
  static constexpr double kBottomMargin = 22;

  PaneRootView(double width, std::unique_ptr<platform::StackView> stack);
  platform::StackView& stack() const { return *stack_; }
  bool isFlipped() const override { return true; }
  platform::Size fittingSize() const override;
  void layout() override;

 protected:
  void didResize(platform::Size) override { layout(); }

 private:
  platform::StackView* stack_;
};

// The scroll view's document: holds the shown pane at the top, centred, or filling the width
// and at least the visible height.
class PaneContainer : public platform::View {
 public:
  PaneContainer(platform::View& pane, bool fills) : pane_(pane), fills_(fills) {}
  bool isFlipped() const override { return true; }
  platform::View& pane() const { return pane_; }
  bool fills() const { return fills_; }
  // Sizes itself to the clip view's width (and height when it fills) and places the pane.
  void place(platform::Size visible);

 private:
  platform::View& pane_;
  bool fills_;
};

// The steps under a permission row: the text, and the group that holds the label shown
// exactly while there is one. Nothing without a label.
void setSteps(platform::TextField* steps, const std::string& text);

// A flexible spacer: takes the spare room of a row.
std::unique_ptr<platform::View> spacer();

// A label in `font` and `color`, measured by the stack that lays it out: a pane's texts are
// shaped when the pane is first placed, not while the window builds every pane.
std::unique_ptr<platform::TextField> label(const std::string& text, platform::Font font, platform::NamedColor color);
// A label whose lines break at `width`, in `font` and `color`, measured as `label` is.
std::unique_ptr<platform::TextField> wrappingLabel(const std::string& text, platform::Font font, platform::NamedColor color,
                                                   double width);

// A label in `font` and `color`, already at its natural size.
std::unique_ptr<platform::TextField> sizedLabel(const std::string& text, platform::Font font, platform::NamedColor color);
std::unique_ptr<platform::TextField> sizedLabel(const std::string& text, double size, platform::FontWeight weight,
                                                platform::NamedColor color);

}  // namespace SettingsDetailLayout
