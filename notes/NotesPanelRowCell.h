#pragma once

#include "platform/View.h"

#include <optional>
#include <string>

// One row of the notes keyboard panel: the title over the preview from x 14 (the title alone
// centred when there is no preview), and "⌘n" at the right for the first nine rows. No
// subviews; selected rows draw in the alternate text colour.
class NotesPanelRowCell : public platform::View {
 public:
  static constexpr const char* kReuseIdentifier = "NotesPanelRowCell";

  NotesPanelRowCell() { setIdentifier(kReuseIdentifier); }

  std::string titleText;
  std::string previewText;
  std::optional<int> shortcut;
  double leftPad = 14;
  double rightPad = 12;

  bool drawsSelected() const;
  // The room the title and preview get, right of x 14.
  double textWidth() const;
  std::string describe() const override;

 protected:
  void draw(platform::Canvas& canvas) override;
};
