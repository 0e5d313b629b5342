#include "mail/windows/reader/ReaderTextView.h"

#include "mail/windows/reader/GmailReadView.h"
#include "platform/Appearance.h"
#include "platform/BackgroundQueue.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/ScrollerMath.h"
#include "platform/TextLayout.h"
#include "platform/WeakRef.h"

#include <algorithm>
#include <cmath>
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

// The first `limit` bytes of a text, or fewer so that no word (where one ends close enough)
// or character is split.
std::size_t characterPrefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  constexpr std::size_t kWordReach = 256;
  const std::size_t blank = text.substr(0, limit).find_last_of(" \t\n");
  if (blank != std::string_view::npos && limit - blank <= kWordReach) return blank;
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
  return limit;
}

}  // namespace

ReaderTextView::ReaderTextView(std::string text)
    : text_(std::make_shared<const std::string>(std::move(text))), shownBytes_(characterPrefix(*text_, kMaxShownBytes)) {
  if (text_->size() <= kInPlaceLayoutBytes) {
    links_ = externalLinks(*text_);
    return;
  }
  // Searching a long text would hold the main thread for longer than a frame.
  const platform::WeakRef<ReaderTextView> weak = this;
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated, [weak, text = text_] {
    auto found = std::make_shared<std::vector<Link>>(externalLinks(*text));
    platform::MainQueue::async([weak, found] {
      if (ReaderTextView* self = weak.get()) self->links_ = std::move(*found);
    });
  });
}

std::vector<ReaderTextView::Link> ReaderTextView::externalLinks(const std::string& text) {
  std::vector<Link> out;
  for (Link& link : detectLinks(text)) {
    if (GmailReadView::isExternalScheme(link.url)) out.push_back(std::move(link));
  }
  return out;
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
  return View::describe() + " text (" + std::to_string(text_->size()) + " bytes, " + std::to_string(links_.size()) +
         " links)";
}

std::shared_ptr<const ReaderTextView::Lines> ReaderTextView::breakIntoLines(const std::string& text, std::size_t shown,
                                                                            double width) {
  const platform::Font font = platform::TextLayout::systemFont(ReaderTextView::kFontSize);
  auto made = std::make_shared<Lines>();
  made->width = width;
  made->lines = platform::TextLayout::wrap(std::string_view(text).substr(0, shown), font, width);
  made->noteStart = made->lines.size();
  if (shown < text.size()) {
    made->lines.emplace_back();
    for (std::string& line : platform::TextLayout::wrap(ReaderTextView::kLeftOutNote, font, width)) {
      made->lines.push_back(std::move(line));
    }
  }
  return made;
}

const ReaderTextView::Lines* ReaderTextView::lines() {
  const double width = std::max(1.0, frame().width() - 2 * kInset);
  if (lines_ && lines_->width == width) return lines_.get();
  if (shownBytes_ <= kInPlaceLayoutBytes) {
    lines_ = breakIntoLines(*text_, shownBytes_, width);
    return lines_.get();
  }
  if (breakingFor_ != width) {
    breakingFor_ = width;
    const platform::WeakRef<ReaderTextView> weak = this;
    platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                     [weak, text = text_, shown = shownBytes_, width] {
                                       auto made = breakIntoLines(*text, shown, width);
                                       platform::MainQueue::async([weak, made = std::move(made)] {
                                         ReaderTextView* self = weak.get();
                                         if (!self) return;
                                         if (self->breakingFor_ == made->width) self->breakingFor_.reset();
                                         self->lines_ = made;
                                         self->scrollTo(self->scrollY_);
                                         self->setNeedsDisplay();
                                       });
                                     });
  }
  return lines_.get();
}

double ReaderTextView::contentHeight() {
  const Lines* laid = lines();
  const double lineHeight = platform::TextLayout::lineHeight(platform::TextLayout::systemFont(kFontSize));
  return 2 * kInset + (laid ? static_cast<double>(laid->lines.size()) * lineHeight : 0);
}

void ReaderTextView::scrollTo(double offset) {
  const double room = std::max(0.0, contentHeight() - frame().height());
  const double next = std::clamp(std::isfinite(offset) ? offset : 0.0, 0.0, room);
  if (next == scrollY_) return;
  scrollY_ = next;
  setNeedsDisplay();
}

void ReaderTextView::scrollWheel(const platform::Event& event) {
  const double before = scrollY_;
  scrollTo(scrollY_ - event.scrollingDeltaY);
  if (scrollY_ == before) View::scrollWheel(event);
}

bool ReaderTextView::keyDown(const platform::Event& event) {
  const double page = platform::ScrollerMath::page(frame().height());
  switch (event.keyCode) {
    case platform::KeyCode::pageUp: scrollTo(scrollY_ - page); return true;
    case platform::KeyCode::pageDown: scrollTo(scrollY_ + page); return true;
    case platform::KeyCode::home: scrollTo(0); return true;
    case platform::KeyCode::end: scrollTo(contentHeight()); return true;
    default: return View::keyDown(event);
  }
}

std::vector<std::string> ReaderTextView::visibleLines() {
  std::vector<std::string> out;
  const Lines* laid = lines();
  if (!laid) return out;
  const double lineHeight = platform::TextLayout::lineHeight(platform::TextLayout::systemFont(kFontSize));
  // Line i spans [kInset + i * lineHeight, kInset + (i + 1) * lineHeight) of the text.
  const double top = scrollY_ - kInset;
  const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(top / lineHeight)));
  for (std::size_t i = first; i < laid->lines.size(); ++i) {
    const double lineTop = static_cast<double>(i) * lineHeight - top;
    if (lineTop >= frame().height()) break;
    if (lineTop + lineHeight > 0) out.push_back(laid->lines[i]);
  }
  return out;
}

void ReaderTextView::draw(platform::Canvas& canvas) {
  const double w = frame().width();
  const double h = frame().height();
  if (!(w > 0) || !(h > 0)) return;
  const auto appearance = effectiveAppearance();
  canvas.fillRect(platform::Rect::make(0, 0, w, h), platform::Appearance::resolve(platform::NamedColor::textBackground, appearance));
  const platform::Font font = platform::TextLayout::systemFont(kFontSize);
  const platform::Color ink = platform::Appearance::resolve(platform::NamedColor::text, appearance);
  const platform::Color note = platform::Appearance::resolve(platform::NamedColor::secondaryLabel, appearance);
  const Lines* laid = lines();
  if (!laid) return;
  const double lineHeight = platform::TextLayout::lineHeight(font);
  // Only the lines in view are drawn: a long text has tens of thousands.
  const double top = scrollY_ - kInset;
  const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(top / lineHeight)));
  double baseline = static_cast<double>(first) * lineHeight - top + platform::TextLayout::ascent(font);
  for (std::size_t i = first; i < laid->lines.size(); ++i) {
    if (baseline - platform::TextLayout::ascent(font) >= h) break;
    canvas.drawText(laid->lines[i], platform::Point{kInset, baseline}, font, i < laid->noteStart ? ink : note);
    baseline += lineHeight;
  }
}

}  // namespace mail
