#include "mail/windows/reader/EmailDarkCSS.h"
#include "mail/windows/reader/GmailReadView.h"
#include "mail/windows/reader/ReaderTextView.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace mail {
namespace {

constexpr std::array<std::string_view, 4> kExternalSchemes = {"http", "https", "mailto", "tel"};

constexpr std::array<std::string_view, 12> kWhiteBackgrounds = {
    "#ffffff", "#fff", "white", "rgb(255,255,255)", "rgb(255, 255, 255)", "#fafafa",
    "#f9f9f9", "#f8f8f8", "#f7f7f7", "#f6f6f6", "#f5f5f5", "#f4f4f4"};

constexpr std::array<const char*, 2> kRemoteImagePatterns = {R"re(<img[^>]+src=["']?\s*https?://)re",
                                                             R"re(url\(\s*["']?https?://)re"};

const platform::SystemLog& log() {
  static const auto* shared = new platform::SystemLog(platform::kLogSubsystem, "mail-reader");
  return *shared;
}

}  // namespace

bool GmailReadView::isExternalScheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (std::string_view allowed : kExternalSchemes) {
    if (scheme == allowed) return true;
  }
  return false;
}

void GmailReadView::openExternally(const std::optional<std::string>& url) {
  if (url && isExternalScheme(*url)) platform::Workspace::open(*url);
}

bool GmailReadView::mentionsRemoteImages(std::string_view html) {
  if (html.size() > static_cast<std::size_t>(INT32_MAX / 2)) return false;
  // Both patterns start with one of these, found in one pass: a long body without either is
  // not handed to the regular expressions at all.
  const auto mentions = [html](std::string_view word) {
    const auto folded = [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; };
    return std::ranges::search(html, word, folded).begin() != html.end();
  };
  if (!mentions("<img") && !mentions("url(")) return false;
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(html.data(), static_cast<int32_t>(html.size())));
  for (const char* source : kRemoteImagePatterns) {
    static std::array<std::unique_ptr<icu::RegexPattern>, 2> compiled;
    auto& pattern = compiled[source == kRemoteImagePatterns[0] ? 0 : 1];
    if (!pattern) {
      UErrorCode status = U_ZERO_ERROR;
      UParseError where{};
      pattern.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), UREGEX_CASE_INSENSITIVE, where, status));
      if (U_FAILURE(status)) pattern.reset();
    }
    if (!pattern) continue;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status)) continue;
    matcher->setTimeLimit(250, status);
    if (matcher->find(status) && U_SUCCESS(status)) return true;
  }
  return false;
}

std::string GmailReadView::whiteBackgroundSelectors() {
  std::string out;
  const auto add = [&out](const std::string& selector) {
    if (!out.empty()) out += ',';
    out += selector;
  };
  for (std::string_view value : kWhiteBackgrounds) {
    const std::string v(value);
    add("[bgcolor=\"" + v + "\" i]");
    add("[style*=\"background:" + v + "\" i]");
    add("[style*=\"background: " + v + "\" i]");
    add("[style*=\"background-color:" + v + "\" i]");
    add("[style*=\"background-color: " + v + "\" i]");
  }
  add("[style*=\"rgba(255,255,255\" i]");
  add("[style*=\"rgba(255, 255, 255\" i]");
  return out;
}

std::string GmailReadView::document(std::string_view body) {
  std::string out;
  out += "<!doctype html><html><head><meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<style>:root{color-scheme:light dark}\n";
  out += "body{font:14px -apple-system,Helvetica,sans-serif;margin:16px;word-wrap:break-word}\n";
  out += "img{max-width:100%;height:auto} a{color:#0a84ff}\n";
  out += "@media (prefers-color-scheme:dark){a:not([style*=\"background\" i]),a:not([style*=\"background\" i]) "
         "*{color:#6cb4ff !important}\n";
  out += "a[style*=\"background\" i] *{color:inherit !important}\n";
  out += whiteBackgroundSelectors() + "{background-color:#1a1a1a !important;color:#d0d0d0 !important}}</style>\n";
  out += "</head><body>";
  out += body;
  out += "</body></html>";
  return out;
}

std::unique_ptr<platform::View> GmailReadView::makeBodyView() {
  if (message.bodyHTML) {
    platform::WebViewConfiguration configuration;
    configuration.defaultWebpagePreferences.allowsContentJavaScript = false;
    auto view = std::make_unique<platform::WebView>(platform::Rect{}, configuration);
    view->setNavigationDelegate(this);
    view->setUIDelegate(this);
    webView = view.get();
    return view;
  }
  auto text = std::make_unique<ReaderTextView>(message.bodyText.value_or("(no text content)"));
  text->onLink = [](const std::string& url) { openExternally(url); };
  return text;
}

void GmailReadView::loadBody() {
  if (!webView || !message.bodyHTML) return;
  const bool dark = platform::Appearance::bestMatch(webView->effectiveAppearance(),
                                                    {platform::AppearanceName::aqua, platform::AppearanceName::darkAqua}) ==
                    platform::AppearanceName::darkAqua;
  const std::string page = document(dark ? EmailDarkCSS::darkened(*message.bodyHTML) : *message.bodyHTML);
  if (remoteImagesAllowed) {
    webView->userContentController().removeAllContentRuleLists();
    webView->loadHTMLString(page, std::nullopt);
    return;
  }
  platform::ContentRuleListStore* store = platform::ContentRuleListStore::defaultStore();
  if (!store) return;  // no store: nothing loads and the body stays empty
  const platform::WeakRef<platform::WebView> weakView = webView;
  const platform::WeakRef<GmailReadView> weakSelf = this;
  store->compile(std::string(kRuleListIdentifier), std::string(kBlockRemoteRules),
                 [weakView, weakSelf, page](std::shared_ptr<const platform::ContentRuleList> list,
                                            std::optional<std::string> error) {
                   platform::WebView* view = weakView.get();
                   if (!view) return;
                   if (!list) {
                     // Without the block, remote content must still not load.
                     log().error("Remote-content block list did not compile: " + error.value_or("no list"));
                     if (GmailReadView* self = weakSelf.get()) self->showFailClosed(error.value_or("no list"));
                     return;
                   }
                   view->userContentController().addContentRuleList(std::move(list));
                   view->loadHTMLString(page, std::nullopt);
                 });
}

void GmailReadView::loadImagesTapped() {
  if (remoteImagesAllowed) return;
  remoteImagesAllowed = true;
  if (loadImagesButton) loadImagesButton->setHidden(true);
  if (failClosedTextView && webView) placeBody(webView);
  loadBody();
}

void GmailReadView::decidePolicy(platform::WebView&, const platform::NavigationAction& action,
                                 std::function<void(platform::NavigationActionPolicy)> decide) {
  if (action.type == platform::NavigationType::linkActivated || action.type == platform::NavigationType::formSubmitted) {
    openExternally(action.url);
    decide(platform::NavigationActionPolicy::cancel);
    return;
  }
  decide(platform::NavigationActionPolicy::allow);
}

platform::WebView* GmailReadView::createWebView(platform::WebView&, const platform::WebViewConfiguration&,
                                                const platform::NavigationAction& action) {
  openExternally(action.url);
  return nullptr;
}

}  // namespace mail
