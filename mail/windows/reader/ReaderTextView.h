#pragma once

#include "platform/ScrollView.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class TextView;
}

namespace mail {

// The reader's plain-text body: the system's text view, selectable and not editable, 13-pt
// system text inset 12 pt, in a scroll view, with links over the detected web and mail
// addresses. Only "http", "https", "mailto" and "tel" links are ever made. It scrolls by the
// wheel and by Page Up, Page Down, Home and End; a person selects with the mouse or the keys and
// copies with Command-C or the context menu.
class ReaderTextView : public platform::ScrollView {
 public:
  static constexpr double kFontSize = 13;
  static constexpr double kInset = 12;
  // At most this much of a text is shown: twice the longest paragraph the reader shows whole
  // (a megabyte), more than anyone reads; past it the view says the rest was left out.
  static constexpr std::size_t kMaxShownBytes = 2 * 1024 * 1024;
  // A text longer than this is broken into lines, and searched for links, off the main thread:
  // either would take it more than a frame there.
  static constexpr std::size_t kInPlaceLayoutBytes = 4 * 1024;
  static constexpr std::string_view kLeftOutNote = "The rest of this message was left out: it is too long to show here.";

  struct Link {
    std::size_t start = 0;  // byte range of the text
    std::size_t length = 0;
    std::string url;
  };

  explicit ReaderTextView(std::string text);
  ~ReaderTextView() override;

  // The text view that shows the text, takes the focus and the selection.
  platform::TextView& textView() const { return *textView_; }

  const std::string& text() const { return *text_; }
  // Whether only the first `kMaxShownBytes` of the text are shown.
  bool leavesTextOut() const { return shownBytes_ < text_->size(); }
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
  // The detected links with one of the four schemes.
  static std::vector<Link> externalLinks(const std::string& text);

  // The lines that show at the scroll offset (none while a long text is still being broken into
  // lines off the main thread).
  std::vector<std::string> visibleLines();

  void layout() override;
  std::string describe() const override;

 protected:
  void didResize(platform::Size oldSize) override;

 private:
  // Gives the found links the link attribute, so they show and take clicks as links.
  void markLinks();

  std::shared_ptr<const std::string> text_;
  std::size_t shownBytes_ = 0;
  std::vector<Link> links_;
  platform::TextView* textView_ = nullptr;
};

}  // namespace mail
