#pragma once

#include "platform/View.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// The reader's plain-text body: selectable, not editable, 13-pt system text inset 12 pt, with
// links over the detected web and mail addresses. Only "http", "https", "mailto" and "tel"
// links are ever made. It scrolls by the wheel and by Page Up, Page Down, Home and End.
class ReaderTextView : public platform::View {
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

  // How far the text is scrolled down, in points, and the lines that show at that offset
  // (none while a long text is still being broken into lines).
  double scrollOffset() const { return scrollY_; }
  std::vector<std::string> visibleLines();

  bool acceptsFirstResponder() const override { return true; }
  // Lines run from the top, as in the system's text views.
  bool isFlipped() const override { return true; }
  void scrollWheel(const platform::Event& event) override;
  bool keyDown(const platform::Event& event) override;
  std::string describe() const override;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  // The shown text broken for one width: its lines, then (when text was left out) an empty
  // line and the note's lines.
  struct Lines {
    double width = 0;
    std::vector<std::string> lines;
    std::size_t noteStart = 0;  // index of the note's first line; the count of lines without one
  };
  // The lines for the view's width: broken here for a short text, else the last lines made
  // (none at first) while a worker breaks the text and redraws the view when done.
  const Lines* lines();
  static std::shared_ptr<const Lines> breakIntoLines(const std::string& text, std::size_t shown, double width);
  double contentHeight();
  void scrollTo(double offset);

  std::shared_ptr<const std::string> text_;
  std::size_t shownBytes_ = 0;
  std::vector<Link> links_;
  std::shared_ptr<const Lines> lines_;
  std::optional<double> breakingFor_;  // the width a worker is breaking the text for
  double scrollY_ = 0;
};

}  // namespace mail
