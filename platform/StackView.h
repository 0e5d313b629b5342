#pragma once

#include "platform/View.h"

#include <map>
#include <memory>

namespace platform {

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
};

enum class StackAlignment { leading, center, trailing, fill };

// Lays its arranged views out in a row or a column from their fitting sizes: insets around,
// `spacing` between (or a custom spacing after a given view); hidden views take no room.
// Room beyond the fitting sizes goes to the view with the lowest hugging priority along the
// stack; room too short is taken back from the views by their compression resistance
// (750 unless set), truncating texts first among equals. Vertical stacks run top-down.
class StackView : public View {
 public:
  explicit StackView(Orientation orientation = Orientation::horizontal) : orientation_(orientation) {}

  Orientation orientation() const { return orientation_; }
  void setOrientation(Orientation orientation) { orientation_ = orientation; }
  double spacing() const { return spacing_; }
  void setSpacing(double spacing) { spacing_ = spacing; }
  const EdgeInsets& edgeInsets() const { return insets_; }
  void setEdgeInsets(EdgeInsets insets) { insets_ = insets; }
  StackAlignment alignment() const { return alignment_; }
  void setAlignment(StackAlignment alignment) { alignment_ = alignment; }
  void setCustomSpacing(double spacing, const View& after) { customSpacing_[&after] = spacing; }
  static constexpr float kDefaultCompressionResistance = 750;
  float compressionResistance(const View& view) const;
  void setCompressionResistance(float priority, const View& view) { resistance_[&view] = priority; }

  View& addArrangedSubview(std::unique_ptr<View> view);
  template <typename T>
  T& addArrangedSubview(std::unique_ptr<T> view) {
    T& added = *view;
    addArrangedSubview(std::unique_ptr<View>(std::move(view)));
    return added;
  }
  const std::vector<View*>& arrangedSubviews() const { return arranged_; }
  // Takes the view out of the stack, handing it back.
  std::unique_ptr<View> removeArrangedSubview(View& view);

  bool isFlipped() const override { return true; }
  Size fittingSize() const override;
  void layout() override;

 protected:
  // A stack lays itself out again whenever its size changes.
  void didResize(Size oldSize) override;
  void willRemoveSubview(View& view) override;

 private:
  double spacingAfter(const View& view) const;
  // The size from the arranged views alone, before any fixed size of the stack's own.
  Size naturalContentSize() const;
  std::vector<View*> shownViews() const;

  Orientation orientation_;
  double spacing_ = 8;
  EdgeInsets insets_;
  StackAlignment alignment_ = StackAlignment::center;
  std::map<const View*, double> customSpacing_;
  std::map<const View*, float> resistance_;
  std::vector<View*> arranged_;
};

}  // namespace platform
