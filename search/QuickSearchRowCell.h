#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/View.h"

#include <functional>
#include <optional>
#include <string>

// One quick search result, drawn without subviews: the icon in a 24-pt box, the title from
// x 46 cut by whole characters, and at the right the "⌘n" hint and the subtitle, which is never
// shortened. The panel refills every property on each reuse.
class QuickSearchRowCell : public platform::View {
 public:
  static constexpr const char* reuseID = "QuickSearchRowCell";
  static constexpr double kTitleX = 46;

  QuickSearchRowCell();

  std::string title;
  std::optional<std::string> subtitle;
  platform::ImageRef icon;
  std::optional<int> shortcut;
  double leftPad = 12;
  double iconW = 24;
  double gap = 10;
  double rightPad = 12;

  // Where everything lands for the cell's size and selected look; drawing follows it exactly.
  struct Placement {
    std::optional<platform::Rect> icon;
    double iconOpacity = 1;
    std::optional<platform::Rect> hint;      // the text's line box, in the cell's own space
    std::optional<platform::Rect> subtitle;
    std::string drawnTitle;
    platform::Rect titleRect;
    bool emphasized = false;
  };
  Placement placement(bool emphasized) const;
  Placement placement() const { return placement(isEmphasized()); }

  // The text cut with "…" by whole characters until it fits; empty for no room.
  static std::string truncate(const std::string& text, double maxWidth,
                              const std::function<double(const std::string&)>& width);

  std::string describe() const override;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  bool isEmphasized() const;
};
