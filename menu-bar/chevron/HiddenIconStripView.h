#pragma once

#include "menu-bar/chevron/BarRowIcon.h"
#include "platform/Geometry.h"
#include "platform/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Canvas;
}  // namespace platform

// One row of square icon cells for hidden menu-bar icons. It lights the cell under the
// pointer, tells its host which cell that is and where it sits on screen, and runs a cell's
// action on release. Hosted by the strip panel and the pile bar (in a panel, no caption) and
// by a menu item of the chevron's menu (with a caption). Main thread only.
class HiddenIconStripView : public platform::View {
 public:
  struct Cell {
    BarRowIcon icon;
    std::string name;
    std::function<void()> onClick;
  };
  // Called after every change of the hovered cell: its rectangle on screen and its name, or
  // neither once no cell is hovered.
  using HoverCallback = std::function<void(std::optional<platform::Rect>, std::optional<std::string>)>;

  static constexpr double kCell = 30;
  static constexpr double kMargin = 10;
  static constexpr double kHeightWithCaption = 57;
  static constexpr double kHeightWithoutCaption = 42;
  static constexpr double kCaptionFontSize = 10;

  // The only way to make the view; it takes its intrinsic size as its frame.
  HiddenIconStripView(std::vector<Cell> cells, bool inPanel, bool showsCaption,
                      std::optional<int> initialHover = std::nullopt);
  // There is no archived form of this view: asking for one is a programming error.
  [[noreturn]] static std::unique_ptr<HiddenIconStripView> fromArchive();

  // 30 x max(n, 1) + 20 wide; 57 high with a caption, 42 without.
  [[nodiscard]] static platform::Size intrinsicSize(std::size_t cellCount, bool showsCaption);
  platform::Size intrinsicContentSize() const override { return intrinsicSize(cells_.size(), showsCaption_); }

  HoverCallback onHoverIconScreenRect;

  [[nodiscard]] const std::vector<Cell>& cells() const { return cells_; }
  [[nodiscard]] std::optional<int> hovered() const { return hovered_; }
  // Geometry in the view's bounds (y up).
  [[nodiscard]] double leftMargin() const;
  [[nodiscard]] platform::Rect cellRect(std::size_t index) const;
  [[nodiscard]] platform::Rect highlightRect(std::size_t index) const { return cellRect(index).insetBy(1, 1); }
  [[nodiscard]] platform::Rect iconRect(std::size_t index) const { return cellRect(index).insetBy(5, 5); }
  [[nodiscard]] platform::Rect captionBand() const;
  // Where the hovered cell's caption is drawn: centred under the cell and on the band, never
  // clipped or shifted to stay inside the view. Empty without a caption or a hovered cell.
  [[nodiscard]] std::optional<platform::Rect> captionRect() const;
  // The first cell holding the point (a shared edge belongs to the right-hand cell).
  [[nodiscard]] std::optional<std::size_t> cellAt(platform::Point inBounds) const;

  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
  void mouseEntered(const platform::Event& event) override { updateHover(event); }
  void mouseMoved(const platform::Event& event) override { updateHover(event); }
  void mouseExited(const platform::Event& event) override;
  void mouseDown(const platform::Event&) override {}
  void mouseUp(const platform::Event& event) override;
  void rightMouseDown(const platform::Event&) override {}
  void rightMouseUp(const platform::Event&) override {}
  std::string describe() const override;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  void updateHover(const platform::Event& event);
  void notifyHover();
  [[nodiscard]] bool isValidIndex(std::optional<int> index) const;

  std::vector<Cell> cells_;
  bool inPanel_;
  bool showsCaption_;
  std::optional<int> hovered_;
};
