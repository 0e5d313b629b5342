#pragma once

#include "platform/View.h"

#include <optional>
#include <string>

// One note row, as the notes popover's list and the notes keyboard panel draw it: an optional
// note symbol, the title over the preview (the title alone centred when there is no preview),
// and "⌘n" at the right for the first nine rows. No subviews; selected rows draw in the
// alternate text colour.
class NotesRowCell : public platform::View {
 public:
  // Where the texts start and what they leave free before the shortcut.
  struct Layout {
    const char* reuseIdentifier;
    bool showsSymbol;
    double textX;
    double textTrail;
  };

  std::string titleText;
  std::string previewText;
  std::optional<int> shortcut;
  double leftPad = 14;
  double rightPad = 12;

  // Drawn in the selected style: its row is selected and emphasized.
  bool drawsSelected() const;
  // The room the title and preview get.
  double textWidth() const;
  std::string describe() const override;
  // A click on a row opens its note at once, also in the popover shown while another
  // application stays in front.
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }

 protected:
  explicit NotesRowCell(const Layout& layout) : layout_(layout) { setIdentifier(layout.reuseIdentifier); }

  void draw(platform::Canvas& canvas) override;

 private:
  Layout layout_;
};
