#pragma once

#include "platform/View.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace mail {

// The reader's plain-text body: selectable, not editable, 13-pt system text inset 12 pt, with
// links over the detected web and mail addresses. Only "http", "https", "mailto" and "tel"
// links are ever made.
class ReaderTextView : public platform::View {
 public:
  static constexpr double kFontSize = 13;
  static constexpr double kInset = 12;

  struct Link {
    std::size_t start = 0;  // byte range of the text
    std::size_t length = 0;
    std::string url;
  };

  explicit ReaderTextView(std::string text);
  // Lines run from the top, as in the system's text views.
  bool isFlipped() const override { return true; }

  const std::string& text() const { return text_; }
  const std::vector<Link>& links() const { return links_; }
  bool isEditable() const { return false; }
  bool isSelectable() const { return true; }
  // What a click on a link does; the reader opens it externally.
  std::function<void(const std::string& url)> onLink;
  // A click on the link at `index`.
  void clickLink(std::size_t index);

  // Web addresses (with a scheme, or starting "www.") and mail addresses found in the text, with
  // the URL each stands for, whatever its scheme.
  static std::vector<Link> detectLinks(const std::string& text);

  bool acceptsFirstResponder() const override { return true; }
  std::string describe() const override;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  std::string text_;
  std::vector<Link> links_;
};

}  // namespace mail
