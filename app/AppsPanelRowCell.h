#pragma once

#include "platform/Canvas.h"
#include "platform/Icon.h"
#include "platform/View.h"

#include <optional>
#include <string>
#include <string_view>

// The row cell of the launcher panels, which the rows panel also draws every row with: an
// icon column at x 16, the title from x 38, an optional subtitle under it, and at the right a
// check mark, a "⌘n" shortcut and a submenu chevron (also for folders); a running dot at the
// left; the Back row dimmed; a header mode with the title alone in capitals. Selected rows (in
// an emphasized row view) draw in the alternate text colour.
class AppsPanelRowCell : public platform::View {
 public:
  static constexpr const char* kReuseIdentifier = "AppsPanelRowCell";
  static constexpr double kIconX = 16;
  static constexpr double kIconSide = 16;
  static constexpr double kTitleX = 38;
  static constexpr double kRightInset = 12;

  AppsPanelRowCell() { setIdentifier(kReuseIdentifier); }

  std::string title;
  std::optional<platform::Icon> icon;
  bool isRunning = false;
  bool isFolder = false;
  bool isBack = false;
  bool isHeader = false;
  std::optional<int> shortcut;
  std::optional<std::string> subtitle;
  bool brightSubtitle = false;
  bool isSeparator = false;
  bool isDisabled = false;
  bool tintsTemplateIcon = false;
  bool isChecked = false;
  bool showsChevron = false;

  // Drawn in the selected style: its row is selected and emphasized.
  bool drawsSelected() const;
  // The text cut character by character from the end, with "…", to fit `maxWidth`.
  static std::string truncate(std::string_view text, const platform::Font& font, double maxWidth);
  // The title as drawn, cut to the room left of the trailing marks.
  std::string shownTitle() const;
  // "⌘" and the shortcut's number; empty without one.
  std::string shortcutText() const;
  std::string describe() const override;
  // A click on a row of an inactive panel acts at once.
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  // Where the title must end: left of the check mark and chevron, less 6.
  double titleRightEdge() const;
};
