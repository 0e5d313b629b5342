#include "platform/WebView.h"

#include "platform/Appearance.h"
#include "platform/BackgroundQueue.h"
#include "platform/Base64.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/HtmlNesting.h"
#include "platform/MainQueue.h"
#include "platform/TextLayout.h"
#include "platform/posix/PngCodec.h"
#include "platform/sim/WebWorld.h"

#include <algorithm>
#include <cmath>
#include <gumbo.h>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <nlohmann/json.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace platform {
namespace {

// A page bigger than this is read only this far: mail bodies come from outside, and the
// parser's time grows with the size times the nesting.
constexpr std::size_t kMaxDocumentBytes = 4 * 1024 * 1024;
// Pages are read only as deep as this; the layout shows less deep still.
constexpr int kMaxParseDepth = 256;
// The parser keeps a record of each error; a broken page should not make it keep thousands.
constexpr int kMaxParseErrors = 100;
// The walk over the page stops this deep; hostile pages nest without end.
constexpr int kMaxWalkDepth = 512;
// Pictures inlined as data addresses: how many are decoded, and how big each may be.
constexpr std::size_t kMaxInlinePictures = 64;
constexpr long long kMaxInlinePixels = 4096LL * 4096;
// A page with more text than this is laid out off the main thread: laying it out there would
// take more than a frame. Until it is done the view shows the layout it had, or none.
constexpr std::size_t kInPlaceLayoutBytes = 4 * 1024;

std::unique_ptr<icu::RegexPattern> compilePattern(const std::string& pattern, uint32_t flags,
                                                  std::string* error = nullptr) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(pattern), flags, where, status));
  if (U_FAILURE(status)) {
    if (error) *error = std::string("Invalid url-filter \"") + pattern + "\": " + u_errorName(status);
    return nullptr;
  }
  return compiled;
}

bool searches(const icu::RegexPattern& pattern, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString subject = icu::UnicodeString::fromUTF8(text);
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(subject, status));
  if (U_FAILURE(status)) return false;
  matcher->setTimeLimit(100, status);
  return matcher->find(status) && U_SUCCESS(status);
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The URLs of every url(...) in a piece of CSS.
std::vector<std::string> cssURLs(const std::string& css) {
  static const std::unique_ptr<icu::RegexPattern> pattern =
      compilePattern(R"(url\(\s*["']?([^"')\s]+))", UREGEX_CASE_INSENSITIVE);
  std::vector<std::string> out;
  if (!pattern) return out;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString subject = icu::UnicodeString::fromUTF8(css);
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
  if (U_FAILURE(status)) return out;
  while (matcher->find(status) && U_SUCCESS(status)) out.push_back(utf8(matcher->group(1, status)));
  return out;
}

const char* attribute(const GumboElement& element, const char* name) {
  const GumboAttribute* found = gumbo_get_attribute(&element.attributes, name);
  return found ? found->value : nullptr;
}

bool isBlock(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_BR: case GUMBO_TAG_TR: case GUMBO_TAG_LI:
    case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
    case GUMBO_TAG_H6: case GUMBO_TAG_TABLE: case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_UL: case GUMBO_TAG_OL:
    case GUMBO_TAG_HR: case GUMBO_TAG_PRE:
      return true;
    default:
      return false;
  }
}

// One walk over the parsed page: its text flow, links, scripts and subresources.
struct PageWalker {
  std::string text;
  std::vector<WebView::Link> links;
  std::vector<const GumboNode*> linkNodes;
  std::vector<std::string> targets;
  std::vector<WebView::Subresource> resources;
  int scripts = 0;
  bool pendingSpace = false;

  void addText(std::string_view words) {
    for (char c : words) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        pendingSpace = true;
        continue;
      }
      if (pendingSpace && !text.empty() && text.back() != '\n') text += ' ';
      pendingSpace = false;
      text += c;
    }
  }
  void breakLine() {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && text.back() != '\n') text += '\n';
    pendingSpace = false;
  }
  std::optional<std::string> base;  // the document's base URL, when it has one

  void resource(const std::string& url, const char* kind) {
    if (auto clean = resolved(url, base)) resources.push_back({*clean, kind, false});
  }
  // The address a load of `url` goes to; none for inline data, message parts, and relative
  // addresses without a base URL (they name nothing and load nothing).
  static std::optional<std::string> resolved(const std::string& url, const std::optional<std::string>& base) {
    std::string clean = trimmed(url);
    if (clean.empty() || clean.starts_with("data:") || clean.starts_with("cid:")) return std::nullopt;
    if (!hasScheme(clean)) {
      if (!base || !hasScheme(*base)) return std::nullopt;
      const std::string scheme = base->substr(0, base->find(':') + 1);
      clean = clean.starts_with("//") ? scheme + clean : *base + (base->ends_with('/') ? "" : "/") + clean;
    }
    return clean;
  }
  static bool hasScheme(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
      const char c = url[i];
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
    }
    return true;
  }

  static std::string textUnder(const GumboNode& node) {
    PageWalker inner;
    const GumboVector& children = node.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) inner.walk(*static_cast<const GumboNode*>(children.data[i]));
    return trimmed(inner.text);
  }

  void walk(const GumboNode& node, int depth = 0) {
    if (depth > kMaxWalkDepth) return;
    if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE || node.type == GUMBO_NODE_CDATA) {
      addText(node.v.text.text);
      return;
    }
    if (node.type != GUMBO_NODE_ELEMENT && node.type != GUMBO_NODE_TEMPLATE && node.type != GUMBO_NODE_DOCUMENT) return;
    const GumboVector& children = node.type == GUMBO_NODE_DOCUMENT ? node.v.document.children : node.v.element.children;
    if (node.type != GUMBO_NODE_DOCUMENT) {
      const GumboElement& element = node.v.element;
      if (const char* style = attribute(element, "style")) {
        for (const std::string& url : cssURLs(style)) resource(url, "style-url");
      }
      switch (element.tag) {
        case GUMBO_TAG_SCRIPT:
          ++scripts;
          return;
        case GUMBO_TAG_STYLE:
          for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT) {
              for (const std::string& url : cssURLs(child->v.text.text)) resource(url, "style-url");
            }
          }
          return;
        case GUMBO_TAG_TITLE:
          return;
        case GUMBO_TAG_IMG:
          if (const char* src = attribute(element, "src")) resource(src, "img");
          if (const char* srcset = attribute(element, "srcset")) {
            std::string_view rest = srcset;
            while (!rest.empty()) {
              const std::size_t comma = rest.find(',');
              const std::string candidate = trimmed(rest.substr(0, comma));
              resource(candidate.substr(0, candidate.find_first_of(" \t\n")), "srcset");
              if (comma == std::string_view::npos) break;
              rest.remove_prefix(comma + 1);
            }
          }
          break;
        case GUMBO_TAG_LINK:
          if (const char* href = attribute(element, "href")) resource(href, "link");
          break;
        case GUMBO_TAG_IFRAME:
          if (const char* src = attribute(element, "src")) resource(src, "iframe");
          break;
        case GUMBO_TAG_A:
          if (const char* href = attribute(element, "href")) {
            links.push_back({trimmed(href), textUnder(node)});
            linkNodes.push_back(&node);
            const char* target = attribute(element, "target");
            targets.emplace_back(target ? target : "");
          }
          break;
        default:
          break;
      }
      if (isBlock(element.tag)) breakLine();
    }
    for (unsigned i = 0; i < children.length; ++i) walk(*static_cast<const GumboNode*>(children.data[i]), depth + 1);
    if (node.type != GUMBO_NODE_DOCUMENT && isBlock(node.v.element.tag)) breakLine();
  }
};

using ParsedPage = std::unique_ptr<GumboOutput, void (*)(GumboOutput*)>;

ParsedPage parse(const std::string& html) {
  static const GumboOptions options = [] {
    GumboOptions bounded = kGumboDefaultOptions;
    bounded.max_errors = kMaxParseErrors;
    return bounded;
  }();
  const std::string_view bounded(html.data(), std::min(html.size(), kMaxDocumentBytes));
  const std::size_t length = HtmlNesting::boundedPrefix(bounded, kMaxParseDepth);
  return ParsedPage(gumbo_parse_with_options(&options, html.data(), length),
                    [](GumboOutput* output) { gumbo_destroy_output(&options, output); });
}

// A PNG inlined as a base64 data address; none for anything else or anything broken.
ImageRef inlinePicture(std::string_view source) {
  const std::size_t comma = source.find(',');
  if (comma == std::string_view::npos) return nullptr;
  std::string header(source.substr(0, comma));
  std::ranges::transform(header, header.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  if (!header.starts_with("data:image/png") || !header.ends_with(";base64")) return nullptr;
  std::string text(source.substr(comma + 1));
  std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; });
  const auto bytes = base64Decode(text);
  if (!bytes) return nullptr;
  auto picture = PngCodec::decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), 1,
                                  kMaxInlinePixels);
  return picture ? *picture : nullptr;
}

}  // namespace

// What a load showed. Set up on the main thread and then only read, except for the pictures
// (a worker laying the page out decodes them too) and the layouts, which the main thread keeps.
struct WebView::Page {
  ParsedPage parsed{nullptr, [](GumboOutput*) {}};
  std::unordered_map<const GumboNode*, int> linkIndex;
  std::unordered_map<std::string, bool> blockedByURL;  // every listed load, and whether it was blocked
  std::mutex picturesMutex;
  std::unordered_map<std::string, ImageRef> pictures;  // inline pictures, decoded on first use
  std::optional<std::string> base;
  HtmlPageLayout layout;
  std::optional<std::pair<double, bool>> laidOutFor;     // width and darkness of `layout`
  std::optional<std::pair<double, bool>> layingOutFor;  // those a worker is laying the page out for

  HtmlImage image(std::string_view source) {
    const std::string clean = trimmed(source);
    if (clean.starts_with("data:")) {
      const std::lock_guard lock(picturesMutex);
      auto found = pictures.find(clean);
      if (found == pictures.end()) {
        if (pictures.size() >= kMaxInlinePictures) return {};
        found = pictures.emplace(clean, inlinePicture(clean)).first;
      }
      return found->second ? HtmlImage{HtmlImageState::shown, found->second} : HtmlImage{};
    }
    const auto address = PageWalker::resolved(clean, base);
    if (!address) return {};
    const auto listed = blockedByURL.find(*address);
    // Remote loads that were allowed have no picture to show here.
    return HtmlImage{listed != blockedByURL.end() && listed->second ? HtmlImageState::blocked
                                                                       : HtmlImageState::unavailable,
                     nullptr};
  }
};

bool ContentRuleList::blocks(const std::string& url) const {
  for (const Rule& rule : rules_) {
    // url-filter matches without regard to case unless a rule says otherwise.
    const auto pattern = compilePattern(rule.urlFilter, UREGEX_CASE_INSENSITIVE);
    if (pattern && rule.block && searches(*pattern, url)) return true;
  }
  return false;
}

void UserContentController::addContentRuleList(std::shared_ptr<const ContentRuleList> list) {
  if (list) lists_.push_back(std::move(list));
}

ContentRuleListStore* ContentRuleListStore::defaultStore() {
  static ContentRuleListStore store;
  return sim::WebWorld::storeMode() == sim::ContentRuleStoreMode::absent ? nullptr : &store;
}

void ContentRuleListStore::compile(const std::string& identifier, const std::string& encodedRules,
                                   Completion completion) {
  std::shared_ptr<const ContentRuleList> list;
  std::optional<std::string> error;
  if (sim::WebWorld::storeMode() == sim::ContentRuleStoreMode::failing) {
    error = sim::WebWorld::kCompileFailure;
  } else {
    const nlohmann::json rules = nlohmann::json::parse(encodedRules, nullptr, false);
    std::vector<ContentRuleList::Rule> compiled;
    if (!rules.is_array() || rules.empty()) error = "Rule list must be a non-empty array";
    for (const auto& rule : rules.is_array() ? rules : nlohmann::json::array()) {
      if (error) break;
      const auto* trigger = rule.is_object() && rule.contains("trigger") ? &rule["trigger"] : nullptr;
      const auto* action = rule.is_object() && rule.contains("action") ? &rule["action"] : nullptr;
      if (!trigger || !trigger->is_object() || !trigger->contains("url-filter") || !(*trigger)["url-filter"].is_string() ||
          !action || !action->is_object() || !action->contains("type") || !(*action)["type"].is_string()) {
        error = "Invalid rule: " + rule.dump();
        break;
      }
      const std::string filter = (*trigger)["url-filter"].get<std::string>();
      if (!compilePattern(filter, UREGEX_CASE_INSENSITIVE, &error.emplace())) break;
      error.reset();
      compiled.push_back({filter, (*action)["type"].get<std::string>() == "block"});
    }
    if (!error) list = std::make_shared<ContentRuleList>(identifier, std::move(compiled));
  }
  MainQueue::async([completion = std::move(completion), list, error] {
    if (completion) completion(list, error);
  });
}

WebView::WebView(const Rect& frame, WebViewConfiguration configuration)
    : View(frame), configuration_(configuration) {}

WebView::~WebView() = default;

void WebView::loadHTMLString(const std::string& html, std::optional<std::string> baseURL) {
  NavigationAction action{NavigationType::other, baseURL ? baseURL : std::optional<std::string>("about:blank"), false};
  const WeakRef<WebView> weak = this;
  auto go = [weak, html, baseURL](NavigationActionPolicy policy) {
    WebView* self = weak.get();
    if (!self || policy != NavigationActionPolicy::allow) return;
    self->baseURL_ = baseURL;
    self->show(html);
  };
  if (navigationDelegate_) {
    navigationDelegate_->decidePolicy(*this, action, go);
  } else {
    go(NavigationActionPolicy::allow);
  }
}

namespace {
// A page longer than this is read off the main thread: the parser takes about 70 ms a megabyte.
// Until it is read, the view shows nothing and lists no links or loads, as a page still loading.
constexpr std::size_t kInPlaceParseBytes = 64 * 1024;
}  // namespace

// A page read: parsed, walked, and each of its loads checked against the rule lists. Any thread.
struct WebView::ReadPage {
  std::shared_ptr<Page> page;
  std::vector<Subresource> subresources;
  std::vector<Link> links;
  std::vector<std::string> targets;
  std::string text;
  int scripts = 0;

  static ReadPage read(const std::string& html, const std::optional<std::string>& base,
                       const std::vector<std::shared_ptr<const ContentRuleList>>& lists) {
    PageWalker walker;
    walker.base = base;
    auto page = std::make_shared<Page>();
    page->parsed = parse(html);
    page->base = base;
    if (page->parsed) walker.walk(*page->parsed->document);
    for (auto& resource : walker.resources) {
      for (const auto& list : lists) {
        if (list->blocks(resource.url)) {
          resource.blocked = true;
          break;
        }
      }
    }
    for (const auto& resource : walker.resources) {
      bool& blocked = page->blockedByURL[resource.url];
      blocked = blocked || resource.blocked;
    }
    for (std::size_t i = 0; i < walker.linkNodes.size(); ++i) page->linkIndex[walker.linkNodes[i]] = static_cast<int>(i);
    return ReadPage{std::move(page), std::move(walker.resources), std::move(walker.links), std::move(walker.targets),
                    trimmed(walker.text), walker.scripts};
  }
};

void WebView::show(const std::string& html) {
  ++loads_;
  html_ = html;
  const std::uint64_t load = ++readingLoad_;
  if (html.size() <= kInPlaceParseBytes) {
    take(ReadPage::read(html, baseURL_, contentController_.contentRuleLists()));
    return;
  }
  take(ReadPage{});
  const WeakRef<WebView> weak = this;
  BackgroundQueue::async(QualityOfService::userInitiated,
                         [weak, load, html, base = baseURL_, lists = contentController_.contentRuleLists()] {
                           auto read = std::make_shared<ReadPage>(ReadPage::read(html, base, lists));
                           MainQueue::async([weak, load, read] {
                             WebView* self = weak.get();
                             if (self && self->readingLoad_ == load) self->take(std::move(*read));
                           });
                         });
}

void WebView::take(ReadPage read) {
  page_ = std::move(read.page);
  scrollY_ = 0;
  subresources_ = std::move(read.subresources);
  links_ = std::move(read.links);
  linkTargets_ = std::move(read.targets);
  text_ = std::move(read.text);
  scriptsRun_ = configuration_.defaultWebpagePreferences.allowsContentJavaScript ? read.scripts : 0;
  setNeedsDisplay();
}

std::vector<std::string> WebView::madeLoads() const {
  std::vector<std::string> out;
  for (const auto& resource : subresources_) {
    if (!resource.blocked) out.push_back(resource.url);
  }
  return out;
}

std::vector<std::string> WebView::blockedLoads() const {
  std::vector<std::string> out;
  for (const auto& resource : subresources_) {
    if (resource.blocked) out.push_back(resource.url);
  }
  return out;
}

bool WebView::clickLink(std::size_t index) {
  if (index >= links_.size()) return false;
  const std::string href = links_[index].href;
  NavigationAction action{NavigationType::linkActivated, href.empty() ? std::nullopt : std::optional<std::string>(href),
                          linkTargets_[index] == "_blank"};
  if (action.targetsNewWindow) {
    if (uiDelegate_) return uiDelegate_->createWebView(*this, configuration_, action) != nullptr;
    return false;
  }
  bool followed = false;
  const auto decide = [&followed](NavigationActionPolicy policy) { followed = policy == NavigationActionPolicy::allow; };
  if (navigationDelegate_) {
    navigationDelegate_->decidePolicy(*this, action, decide);
  } else {
    followed = true;
  }
  return followed;
}

std::string WebView::textOfHTML(const std::string& html) {
  PageWalker walker;
  if (const ParsedPage page = parse(html)) walker.walk(*page->document);
  return trimmed(walker.text);
}

std::string WebView::describe() const {
  return View::describe() + " web page (" + std::to_string(subresources_.size()) + " loads, " +
         std::to_string(blockedLoads().size()) + " blocked)";
}

const HtmlPageLayout& WebView::pageLayout() {
  static const HtmlPageLayout kEmpty;
  if (!page_ || !page_->parsed) return kEmpty;
  const AppearanceName appearance = effectiveAppearance();
  const bool dark = Appearance::isDark(appearance);
  const double width = std::max(0.0, frame().width());
  const std::pair wanted(width, dark);
  if (page_->laidOutFor == wanted || page_->layingOutFor == wanted) return page_->layout;
  HtmlLayoutOptions options;
  options.width = width;
  options.dark = dark;
  options.canvas = Appearance::resolve(NamedColor::textBackground, appearance);
  options.text = Appearance::resolve(NamedColor::text, appearance);
  options.secondary = Appearance::resolve(NamedColor::secondaryLabel, appearance);
  // The callbacks hold the page, so a worker still laying it out keeps it alive.
  const std::shared_ptr<Page> page = page_;
  options.image = [page](std::string_view source) { return page->image(source); };
  options.linkIndex = [page](const GumboNode& anchor) {
    const auto found = page->linkIndex.find(&anchor);
    return found == page->linkIndex.end() ? -1 : found->second;
  };
  if (text_.size() <= kInPlaceLayoutBytes) {
    page_->layout = HtmlLayout::layOut(*page_->parsed->document, options);
    page_->laidOutFor = wanted;
    return page_->layout;
  }
  page_->layingOutFor = wanted;
  const WeakRef<WebView> weak = this;
  BackgroundQueue::async(QualityOfService::userInitiated, [page, options = std::move(options), wanted, weak] {
    auto layout = std::make_shared<HtmlPageLayout>(HtmlLayout::layOut(*page->parsed->document, options));
    MainQueue::async([page, layout = std::move(layout), wanted, weak] {
      if (page->layingOutFor == wanted) page->layingOutFor.reset();
      page->layout = std::move(*layout);
      page->laidOutFor = wanted;
      WebView* self = weak.get();
      if (!self || self->page_ != page) return;
      self->scrollY_ = std::clamp(self->scrollY_, 0.0, std::max(0.0, page->layout.height - self->frame().height()));
      self->setNeedsDisplay();
    });
  });
  return page_->layout;
}

namespace {

void drawPlaceholder(Canvas& canvas, const HtmlBox& box) {
  const Rect frame = box.frame;
  if (frame.width() < 3 || frame.height() < 3) {
    canvas.fillRect(frame, Color{box.color.red, box.color.green, box.color.blue, 0.25});
    return;
  }
  canvas.fillRect(frame, Color{box.color.red, box.color.green, box.color.blue, 0.08});
  canvas.strokeRect(frame.insetBy(0.5, 0.5), Color{box.color.red, box.color.green, box.color.blue, 0.6}, 1);
  // A small picture sign: a frame with a hill in it.
  if (frame.width() < 24 || frame.height() < 18) return;
  const double side = 14;
  const Rect sign = Rect::make(frame.minX() + 6, frame.minY() + std::min(6.0, (frame.height() - side) / 2), side, side * 0.8);
  canvas.strokeRect(sign, box.color, 1);
  canvas.fillTriangle(Point{sign.minX() + 2, sign.maxY() - 2}, Point{sign.minX() + 6, sign.minY() + 5},
                      Point{sign.minX() + 10, sign.maxY() - 2}, box.color);
  canvas.fillOval(Rect::make(sign.maxX() - 5, sign.minY() + 2, 3, 3), box.color);
  if (box.label.empty()) return;
  const Font font = TextLayout::systemFont(12);
  const double room = frame.width() - (side + 16);
  if (room < 12) return;
  const std::string label = TextLayout::truncateTail(box.label, font, room);
  canvas.drawText(label, Point{sign.maxX() + 6, sign.minY() + TextLayout::ascent(font) - 1}, font, box.color);
}

}  // namespace

void WebView::draw(Canvas& canvas) {
  const double w = frame().width();
  const double h = frame().height();
  if (!(w > 0) || !(h > 0)) return;
  const HtmlPageLayout& page = pageLayout();
  const bool laidOut = page_ && page_->laidOutFor;
  canvas.fillRect(Rect::make(0, 0, w, h), laidOut ? page.background : Appearance::resolve(NamedColor::textBackground, effectiveAppearance()));
  const auto save = canvas.save();
  canvas.clip(Rect::make(0, 0, w, h));
  canvas.translate(0, -scrollY_);
  const auto visible = [this, h](const Rect& frame) { return frame.maxY() >= scrollY_ && frame.minY() <= scrollY_ + h; };
  for (const HtmlBox& box : page.boxes) {
    if (!visible(box.frame)) continue;
    switch (box.kind) {
      case HtmlBoxKind::background: canvas.fillRect(box.frame, box.color); break;
      case HtmlBoxKind::image: if (box.image) canvas.drawImage(*box.image, box.frame); break;
      case HtmlBoxKind::imagePlaceholder: drawPlaceholder(canvas, box); break;
      case HtmlBoxKind::rule: canvas.fillRect(box.frame, Color{box.color.red, box.color.green, box.color.blue, 0.5}); break;
      case HtmlBoxKind::quoteBar: canvas.fillRect(box.frame, Color{box.color.red, box.color.green, box.color.blue, 0.5}); break;
      case HtmlBoxKind::border: canvas.strokeRect(box.frame.insetBy(0.5, 0.5), box.color, 1); break;
    }
  }
  for (const HtmlTextRun& run : page.runs) {
    if (!visible(run.frame())) continue;
    if (run.style.background) canvas.fillRect(run.frame(), *run.style.background);
    canvas.drawText(run.text, run.baseline, HtmlLayout::fontOf(run.style), run.style.color);
    if (run.style.underline) {
      const double y = std::round(run.baseline.y + std::max(1.0, run.style.size / 10)) + 0.5;
      canvas.strokeLine(Point{run.baseline.x, y}, Point{run.baseline.x + run.width, y}, run.style.color, 1);
    }
  }
}

std::optional<std::size_t> WebView::linkAt(const Event& event) {
  const Point inView = convertFromWindow(event.locationInWindow);
  const HtmlTextRun* run = pageLayout().runAt(Point{inView.x, inView.y + scrollY_});
  if (!run || run->style.link < 0) return std::nullopt;
  return static_cast<std::size_t>(run->style.link);
}

void WebView::mouseDown(const Event& event) { pressedLink_ = linkAt(event); }

void WebView::mouseUp(const Event& event) {
  const std::optional<std::size_t> pressed = std::exchange(pressedLink_, std::nullopt);
  if (pressed && linkAt(event) == pressed) clickLink(*pressed);
}

void WebView::scrollWheel(const Event& event) {
  const double room = std::max(0.0, pageLayout().height - frame().height());
  const double next = std::clamp(scrollY_ - event.scrollingDeltaY, 0.0, room);
  if (next == scrollY_) {
    View::scrollWheel(event);
    return;
  }
  scrollY_ = next;
  setNeedsDisplay();
}

}  // namespace platform
