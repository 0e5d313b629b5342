#pragma once

#include "platform/TextView.h"

#include <functional>

// The text view of the note editor. While editable and rich, ⌘B, ⌘I and ⌘U toggle bold,
// italic and underline, and a paste keeps only what a note can hold, telling the owner
// whether anything was dropped. Opening and closing of its context menu are reported.
class NotesPreviewTextView : public platform::TextView {
 public:
  enum class InlineToggle { bold, italic, underline };

  explicit NotesPreviewTextView(const platform::Rect& frame = platform::Rect::make(0, 0, 280, 160));

  std::function<void(bool open)> onContextMenuOpenChange;
  std::function<void(bool dropped)> onPasteSanitized;

  bool performKeyEquivalent(const platform::Event& event) override;
  bool readSelection(platform::Pasteboard& pasteboard) override;
  void willOpenMenu(platform::Menu& menu, const platform::Event& event) override;
  void didCloseMenu(platform::Menu& menu, const platform::Event* event) override;

 private:
  void applyInlineToggle(InlineToggle toggle);
};
