#pragma once

#include "app/KeyHighlightableMenuRow.h"
#include "menu-bar/chevron/BarRowIcon.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Canvas;
}  // namespace platform

// One row of the chevron's drop-down menu: an optional check column, the item's icon and its
// name. It lights up under the pointer and under the keyboard. A plain row closes the menu and
// then acts; a toggle row flips its check and acts with the menu left open; a right click
// always closes the menu first. Made only through its constructor; main thread only.
class DodiRerRowView : public platform::View, public KeyHighlightableMenuRow {
 public:
  using Callback = std::function<void()>;

  static constexpr double kHeight = 22;
  static constexpr double kMinWidth = 180;
  static constexpr double kMaxWidth = 360;

  // `checked` empty: a plain action row; false or true: a toggle row with a check column.
  DodiRerRowView(std::string name, BarRowIcon icon, std::optional<bool> checked, Callback onClick,
                 Callback onRightClick);

  [[nodiscard]] bool keyHighlighted() const override { return keyHighlighted_; }
  // Redraws only when the value changes.
  void setKeyHighlighted(bool highlighted) override;

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] std::optional<bool> checked() const { return checked_; }
  [[nodiscard]] bool isHovered() const { return hovered_; }
  // Where the icon square and the label's left edge sit, in the row's bounds (y up).
  [[nodiscard]] platform::Rect iconRect() const;
  [[nodiscard]] double labelX() const;

  // The Bluetooth glyph's one open stroke for a rectangle (in whichever space the caller
  // draws): six points on a square centred in the rectangle, and the line width.
  struct BluetoothStroke {
    std::vector<platform::Point> points;
    double lineWidth = 0;
  };
  // `yUp` tells whether the rectangle's space grows upwards (an unflipped view's) or downwards.
  [[nodiscard]] static BluetoothStroke bluetoothStroke(const platform::Rect& rect, bool yUp);
  // Strokes the glyph (round caps and joins, never filled) into `rect`, in the canvas's
  // current space, upright whichever way it runs.
  static void drawBluetooth(platform::Canvas& canvas, const platform::Rect& rect, platform::Color color);

  void mouseEntered(const platform::Event& event) override;
  void mouseExited(const platform::Event& event) override;
  void mouseDown(const platform::Event&) override {}
  void mouseUp(const platform::Event& event) override;
  void rightMouseDown(const platform::Event&) override {}
  void rightMouseUp(const platform::Event& event) override;
  std::string describe() const override;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  // Ends the tracking of the menu whose item shows this row, if it tracks.
  void closeEnclosingMenu() const;
  [[nodiscard]] bool lit() const { return hovered_ || keyHighlighted_; }

  std::string name_;
  BarRowIcon icon_;
  std::optional<bool> checked_;
  Callback onClick_;
  Callback onRightClick_;
  bool hovered_ = false;
  bool keyHighlighted_ = false;
  double leftPad_ = 10;
  double checkW_ = 16;
  double iconSize_ = 16;
  double gap_ = 7;
  double rightPad_ = 14;
};
