#pragma once

#include "platform/Image.h"
#include "platform/View.h"

#include <optional>
#include <string>

struct ClipboardEntry;

// One row of the clipboard panel, drawn without subviews: the pin or snippet glyph, the
// thumbnail or icon, the one-line text, and at the right the "⌘n" pick number, the "×n" copy
// count and the merge dot.
class ClipboardPanelRowCell : public platform::View {
 public:
  static constexpr const char* reuseID = "ClipboardPanelRowCell";

  ClipboardPanelRowCell() { setIdentifier(reuseID); }

  void configure(const ClipboardEntry& entry, std::optional<int> shortcut, platform::ImageRef image, bool tagged);

  std::string preview;
  bool pinned = false;
  bool snippet = false;
  std::optional<int> shortcut;
  std::int64_t copies = 1;
  platform::ImageRef image;
  bool isImage = false;
  bool isFiles = false;
  bool tagged = false;

  // The text as drawn after truncation, and where it starts; for tests and the console.
  std::string drawnText() const;
  double drawnTextStart() const;
  // The right-hand texts in drawing order ("⌘1", "×2"), and whether the merge dot shows.
  std::string describe() const override;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  bool isEmphasized() const;
  // The right edge left for the text once the right-hand items are placed.
  double textRight() const;
};
