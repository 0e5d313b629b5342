#include "mail/windows/reader/ReaderTextView.h"

#include "mail/windows/reader/GmailReadView.h"
#include "platform/Appearance.h"
#include "platform/BackgroundQueue.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/TextView.h"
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
  setHasVerticalScroller(true);
  setBackgroundColor(platform::DynamicColor{platform::NamedColor::textBackground});
  auto made = std::make_unique<platform::TextView>();
  made->setEditable(false);
  made->setSelectable(true);
  made->setRichText(true);
  made->setFont(platform::TextFont{kFontSize});
  made->setTextContainerInset(platform::Size{kInset, kInset});
  made->setDrawsBackground(true);
  // A long paragraph is broken into lines off the main thread, and shows once it is.
  made->setBackgroundLayoutEnabled(true);
  made->setAutoresizingMask(platform::Autoresizing::widthSizable);
  platform::TextAttributes body;
  body.font = platform::TextFont{kFontSize};
  platform::AttributedString shown(text_->substr(0, shownBytes_), body);
  if (leavesTextOut()) {
    platform::TextAttributes note = body;
    note.foregroundColor = platform::TextColor::catalog(platform::NamedColor::secondaryLabel);
    shown.append("\n\n", body);
    shown.append(kLeftOutNote, note);
  }
  made->setAttributedString(std::move(shown));
  made->setSelectedRange(platform::TextRange{0, 0});
  made->clickedOnLink = [this](const platform::TextLink&, std::size_t at) {
    for (std::size_t i = 0; i < links_.size(); ++i) {
      if (at >= links_[i].start && at < links_[i].start + links_[i].length) return clickLink(i);
    }
  };
  textView_ = &setDocumentView(std::move(made));
  if (text_->size() <= kInPlaceLayoutBytes) {
    links_ = externalLinks(*text_);
    markLinks();
    return;
  }
  // Searching a long text would hold the main thread for longer than a frame.
  const platform::WeakRef<ReaderTextView> weak = this;
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated, [weak, text = text_] {
    auto found = std::make_shared<std::vector<Link>>(externalLinks(*text));
    platform::MainQueue::async([weak, found] {
      if (ReaderTextView* self = weak.get()) {
        self->links_ = std::move(*found);
        self->markLinks();
      }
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

void ReaderTextView::markLinks() {
  if (links_.empty()) return;
  platform::AttributedString& storage = textView_->textStorage();
  for (const Link& link : links_) {
    if (link.start + link.length > shownBytes_) continue;
    storage.modifyAttributes(platform::TextRange{link.start, link.length}, [&](platform::TextAttributes& attributes) {
      attributes.link = platform::TextLink{platform::TextLink::Kind::url, link.url};
    });
  }
  textView_->didChangeText();
}

void ReaderTextView::clickLink(std::size_t index) {
  if (index < links_.size() && onLink) onLink(links_[index].url);
}

std::string ReaderTextView::describe() const {
  return View::describe() + " text (" + std::to_string(text_->size()) + " bytes, " + std::to_string(links_.size()) +
         " links)";
}

ReaderTextView::~ReaderTextView() = default;

void ReaderTextView::layout() {
  ScrollView::layout();
  const double width = contentView().frame().width();
  const double height = std::max(contentView().frame().height(), std::ceil(textView_->usedHeight()));
  if (textView_->frame().width() != width || textView_->frame().height() < contentView().frame().height()) {
    textView_->setFrame(platform::Rect::make(0, 0, width, height));
  }
}

void ReaderTextView::didResize(platform::Size oldSize) {
  ScrollView::didResize(oldSize);
  layout();
}

std::vector<std::string> ReaderTextView::visibleLines() {
  std::vector<std::string> out;
  const std::string& shown = textView_->string();
  for (const platform::TextRange& line : textView_->visibleLineRanges()) out.push_back(shown.substr(line.location, line.length));
  return out;
}

}  // namespace mail
