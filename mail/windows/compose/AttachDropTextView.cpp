#include "mail/windows/compose/AttachDropTextView.h"

namespace mail {

AttachDropTextView::AttachDropTextView() {
  setRichText(false);
  setFont(platform::TextFont{kFontSize});
  setTextContainerInset(platform::Size{kInsetWidth, kInsetHeight});
  setDrawsBackground(true);
  setAutoresizingMask(platform::Autoresizing::widthSizable);
}

AttachDropTextView::DragOperation AttachDropTextView::draggingEntered(const std::vector<std::string>& fileURLs,
                                                                      const std::string& text) const {
  if (!fileURLs.empty()) return DragOperation::copy;
  return isEditable() && !text.empty() ? DragOperation::generic : DragOperation::none;
}

bool AttachDropTextView::performDragOperation(const std::vector<std::string>& fileURLs, const std::string& text) {
  if (!fileURLs.empty()) {
    if (onDropFiles) onDropFiles(fileURLs);
    return true;
  }
  if (!isEditable() || text.empty()) return false;
  return insertText(text);
}

std::string AttachDropTextView::describe() const {
  return View::describe() + " body (" + std::to_string(string().size()) + " bytes)";
}

}  // namespace mail
