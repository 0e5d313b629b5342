#pragma once

#include "platform/View.h"

#include <functional>
#include <string>
#include <vector>

namespace mail {

// The compose body: plain editable text (13-pt system font, inset 12 × 10, smart quotes and
// dashes off, spelling and grammar checked). Files dropped on it become attachments through
// `onDropFiles` and insert no text; other drops insert their text.
class AttachDropTextView : public platform::View {
 public:
  static constexpr double kFontSize = 13;
  static constexpr double kInsetWidth = 12;
  static constexpr double kInsetHeight = 10;

  std::function<void(const std::vector<std::string>& fileURLs)> onDropFiles;

  // Lines run from the top, as in the system's text views.
  bool isFlipped() const override { return true; }
  const std::string& string() const { return text_; }
  void setString(std::string text);
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  bool isRichText() const { return false; }
  bool smartQuotesEnabled() const { return false; }
  bool smartDashesEnabled() const { return false; }
  bool continuousSpellCheckingEnabled() const { return true; }
  bool grammarCheckingEnabled() const { return true; }
  // Typing at the end, while editable.
  void insertText(const std::string& text);

  // A drag over the view: copy while it carries file URLs, else the text's own answer.
  enum class DragOperation { none, copy, generic };
  DragOperation draggingEntered(const std::vector<std::string>& fileURLs, const std::string& text) const;
  // Drops what the drag carries; answers whether the view took it.
  bool performDragOperation(const std::vector<std::string>& fileURLs, const std::string& text);

  bool acceptsFirstResponder() const override { return true; }
  // Typing: text and Tab go in at the end, Return makes a new line, Delete takes back the last
  // character; Shift-Tab and Control-Tab leave for the neighbouring field.
  bool keyDown(const platform::Event& event) override;
  std::string describe() const override;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  std::string text_;
  bool editable_ = true;
};

}  // namespace mail
