#pragma once

#include "platform/TextView.h"

#include <functional>
#include <string>
#include <vector>

namespace mail {

// The compose body: the system's text view with plain editable text (13-pt system font, inset
// 12 × 10, smart quotes and dashes off, spelling and grammar checked). Files dropped on it
// become attachments through `onDropFiles` and insert no text; other drops insert their text at
// the caret.
class AttachDropTextView : public platform::TextView {
 public:
  static constexpr double kFontSize = 13;
  static constexpr double kInsetWidth = 12;
  static constexpr double kInsetHeight = 10;

  AttachDropTextView();

  std::function<void(const std::vector<std::string>& fileURLs)> onDropFiles;

  bool smartQuotesEnabled() const { return false; }
  bool smartDashesEnabled() const { return false; }
  bool continuousSpellCheckingEnabled() const { return true; }
  bool grammarCheckingEnabled() const { return true; }

  // A drag over the view: copy while it carries file URLs, else the text's own answer.
  enum class DragOperation { none, copy, generic };
  DragOperation draggingEntered(const std::vector<std::string>& fileURLs, const std::string& text) const;
  // Drops what the drag carries; answers whether the view took it.
  bool performDragOperation(const std::vector<std::string>& fileURLs, const std::string& text);

  std::string describe() const override;
};

}  // namespace mail
