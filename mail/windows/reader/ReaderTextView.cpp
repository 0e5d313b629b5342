#include "mail/windows/reader/ReaderTextView.h"

#include "mail/windows/reader/GmailReadView.h"
#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TextLayout.h"

#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace mail {
namespace {

// A scheme and what follows up to white space or an angle bracket or quote; "www." hosts; and
// mail addresses.
constexpr const char* kDetector =
    R"re(\b[a-z][a-z0-9+.\-]*://[^\s<>"]+|\bwww\.[^\s<>"]+|\b[a-z0-9._%+\-]+@[a-z0-9.\-]+\.[a-z]{2,}\b)re";

std::size_t utf8Length(const icu::UnicodeString& text, int32_t from, int32_t to) {
  std::string out;
  text.tempSubString(from, to - from).toUTF8String(out);
  return out.size();
}

}  // namespace

ReaderTextView::ReaderTextView(std::string text) : text_(std::move(text)) {
  for (Link& link : detectLinks(text_)) {
    if (GmailReadView::isExternalScheme(link.url)) links_.push_back(std::move(link));
  }
}

std::vector<ReaderTextView::Link> ReaderTextView::detectLinks(const std::string& text) {
  std::vector<Link> out;
  static const std::unique_ptr<icu::RegexPattern> pattern = [] {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> made(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(kDetector), UREGEX_CASE_INSENSITIVE, where, status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  if (!pattern || text.size() > static_cast<std::size_t>(INT32_MAX / 2)) return out;
  const icu::UnicodeString subject = icu::UnicodeString::fromUTF8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
  if (U_FAILURE(status)) return out;
  matcher->setTimeLimit(250, status);
  while (matcher->find(status) && U_SUCCESS(status)) {
    int32_t start = matcher->start(status);
    int32_t end = matcher->end(status);
    // Sentence punctuation after an address is not part of it.
    while (end > start && icu::UnicodeString(".,;:!?)'").indexOf(subject.charAt(end - 1)) >= 0) --end;
    std::string found;
    subject.tempSubString(start, end - start).toUTF8String(found);
    std::string url = found;
    if (found.find("://") == std::string::npos) {
      url = found.find('@') != std::string::npos ? "mailto:" + found : "http://" + found;
    }
    out.push_back({utf8Length(subject, 0, start), found.size(), url});
  }
  return out;
}

void ReaderTextView::clickLink(std::size_t index) {
  if (index < links_.size() && onLink) onLink(links_[index].url);
}

std::string ReaderTextView::describe() const {
  return View::describe() + " text (" + std::to_string(text_.size()) + " bytes, " + std::to_string(links_.size()) +
         " links)";
}

void ReaderTextView::draw(platform::Canvas& canvas) {
  const double w = frame().width();
  const double h = frame().height();
  if (!(w > 0) || !(h > 0)) return;
  const auto appearance = effectiveAppearance();
  canvas.fillRect(platform::Rect::make(0, 0, w, h), platform::Appearance::resolve(platform::NamedColor::textBackground, appearance));
  const platform::Font font = platform::TextLayout::systemFont(kFontSize);
  const platform::Color ink = platform::Appearance::resolve(platform::NamedColor::text, appearance);
  const double lineHeight = platform::TextLayout::lineHeight(font);
  double baseline = kInset + platform::TextLayout::ascent(font);
  for (const std::string& line : platform::TextLayout::wrap(text_, font, w - 2 * kInset)) {
    if (baseline >= h) break;
    canvas.drawText(line, platform::Point{kInset, baseline}, font, ink);
    baseline += lineHeight;
  }
}

}  // namespace mail
