#include "platform/WebView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/MainQueue.h"
#include "platform/TextLayout.h"
#include "platform/sim/WebWorld.h"

#include <gumbo.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace platform {
namespace {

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
    std::string clean = trimmed(url);
    if (clean.empty() || clean.starts_with("data:") || clean.starts_with("cid:")) return;
    if (!hasScheme(clean)) {
      // Relative and scheme-relative addresses resolve against the base URL; without one
      // they name nothing and load nothing.
      if (!base || !hasScheme(*base)) return;
      const std::string scheme = base->substr(0, base->find(':') + 1);
      clean = clean.starts_with("//") ? scheme + clean : *base + (base->ends_with('/') ? "" : "/") + clean;
    }
    resources.push_back({clean, kind, false});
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

  void walk(const GumboNode& node) {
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
            const char* target = attribute(element, "target");
            targets.emplace_back(target ? target : "");
          }
          break;
        default:
          break;
      }
      if (isBlock(element.tag)) breakLine();
    }
    for (unsigned i = 0; i < children.length; ++i) walk(*static_cast<const GumboNode*>(children.data[i]));
    if (node.type != GUMBO_NODE_DOCUMENT && isBlock(node.v.element.tag)) breakLine();
  }
};

using ParsedPage = std::unique_ptr<GumboOutput, void (*)(GumboOutput*)>;

ParsedPage parse(const std::string& html) {
  return ParsedPage(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()),
                    [](GumboOutput* output) { gumbo_destroy_output(&kGumboDefaultOptions, output); });
}

}  // namespace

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

void WebView::show(const std::string& html) {
  ++loads_;
  html_ = html;
  PageWalker walker;
  walker.base = baseURL_;
  if (const ParsedPage page = parse(html)) walker.walk(*page->document);
  for (auto& resource : walker.resources) {
    for (const auto& list : contentController_.contentRuleLists()) {
      if (list->blocks(resource.url)) {
        resource.blocked = true;
        break;
      }
    }
  }
  subresources_ = std::move(walker.resources);
  links_ = std::move(walker.links);
  linkTargets_ = std::move(walker.targets);
  text_ = trimmed(walker.text);
  scriptsRun_ = configuration_.defaultWebpagePreferences.allowsContentJavaScript ? walker.scripts : 0;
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

void WebView::draw(Canvas& canvas) {
  const double w = frame().width();
  const double h = frame().height();
  if (!(w > 0) || !(h > 0)) return;
  const bool dark = Appearance::isDark(effectiveAppearance());
  canvas.fillRect(Rect::make(0, 0, w, h), dark ? Color{0.12, 0.12, 0.12, 1} : Color{1, 1, 1, 1});
  const Font font = TextLayout::systemFont(14);
  const Color ink = dark ? Color{0.82, 0.82, 0.82, 1} : Color{0.1, 0.1, 0.1, 1};
  // The text flow from the top, one laid-out line after another, 16 pt in from the edges.
  const double lineHeight = TextLayout::lineHeight(font) + 3;
  double baseline = 16 + TextLayout::ascent(font);
  std::string_view rest = text_;
  while (!rest.empty() && baseline < h) {
    const std::size_t end = rest.find('\n');
    const std::string_view paragraph = rest.substr(0, end);
    for (const std::string& line : TextLayout::wrap(paragraph, font, w - 32)) {
      if (baseline >= h) break;
      canvas.drawText(line, Point{16, baseline}, font, ink);
      baseline += lineHeight;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace platform
