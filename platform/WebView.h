#pragma once

#include "platform/HtmlLayout.h"
#include "platform/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class WebView;

struct WebPagePreferences {
  bool allowsContentJavaScript = true;
};

struct WebViewConfiguration {
  WebPagePreferences defaultWebpagePreferences;
};

enum class NavigationType { linkActivated, formSubmitted, backForward, reload, formResubmitted, other };
enum class NavigationActionPolicy { cancel, allow };

struct NavigationAction {
  NavigationType type = NavigationType::other;
  std::optional<std::string> url;  // the request's URL, when it has one
  bool targetsNewWindow = false;
};

class WebNavigationDelegate {
 public:
  virtual ~WebNavigationDelegate() = default;
  // Allows everything unless overridden.
  virtual void decidePolicy(WebView&, const NavigationAction&, std::function<void(NavigationActionPolicy)> decide) {
    decide(NavigationActionPolicy::allow);
  }
};

class WebUIDelegate {
 public:
  virtual ~WebUIDelegate() = default;
  // A page asks for a new window; none is made unless a view is answered.
  virtual WebView* createWebView(WebView&, const WebViewConfiguration&, const NavigationAction&) { return nullptr; }
};

// A compiled list of content rules: loads whose URL matches a rule's url-filter are blocked.
class ContentRuleList {
 public:
  struct Rule {
    std::string urlFilter;
    bool block = true;
  };
  ContentRuleList(std::string identifier, std::vector<Rule> rules)
      : identifier_(std::move(identifier)), rules_(std::move(rules)) {}
  const std::string& identifier() const { return identifier_; }
  const std::vector<Rule>& rules() const { return rules_; }
  // Whether a load of `url` is blocked by this list.
  bool blocks(const std::string& url) const;

 private:
  std::string identifier_;
  std::vector<Rule> rules_;
};

class UserContentController {
 public:
  void addContentRuleList(std::shared_ptr<const ContentRuleList> list);
  void removeAllContentRuleLists() { lists_.clear(); }
  const std::vector<std::shared_ptr<const ContentRuleList>>& contentRuleLists() const { return lists_; }

 private:
  std::vector<std::shared_ptr<const ContentRuleList>> lists_;
};

// Compiles content rules given as JSON. The default store may be missing; compiling answers
// later on the main queue with the list or an error text.
class ContentRuleListStore {
 public:
  using Completion = std::function<void(std::shared_ptr<const ContentRuleList>, std::optional<std::string> error)>;
  // None when the system has no store.
  static ContentRuleListStore* defaultStore();
  void compile(const std::string& identifier, const std::string& encodedRules, Completion completion);
};

// A web page view. Here the loaded HTML is parsed, its subresources are listed and each is
// loaded or blocked by the rule lists in force at the load; the page is laid out from the
// parsed document and drawn, pictures inlined as data addresses included and every picture
// that did not load as a placeholder box. A long page is read and laid out on a worker, as the
// system's view loads in the background: until then it shows nothing, or its last layout.
class WebView : public View {
 public:
  struct Subresource {
    std::string url;
    std::string kind;  // "img", "srcset", "link", "iframe", "style-url"
    bool blocked = false;
  };
  struct Link {
    std::string href;
    std::string text;
  };

  WebView(const Rect& frame, WebViewConfiguration configuration);
  ~WebView() override;

  const WebViewConfiguration& configuration() const { return configuration_; }
  UserContentController& userContentController() { return contentController_; }
  WebNavigationDelegate* navigationDelegate() const { return navigationDelegate_; }
  void setNavigationDelegate(WebNavigationDelegate* delegate) { navigationDelegate_ = delegate; }
  WebUIDelegate* uiDelegate() const { return uiDelegate_; }
  void setUIDelegate(WebUIDelegate* delegate) { uiDelegate_ = delegate; }

  // Loads a document from text; the navigation delegate decides first.
  void loadHTMLString(const std::string& html, std::optional<std::string> baseURL);

  // What the last load showed.
  int loadCount() const { return loads_; }
  const std::string& loadedHTML() const { return html_; }
  const std::optional<std::string>& baseURL() const { return baseURL_; }
  const std::vector<Subresource>& subresources() const { return subresources_; }
  std::vector<std::string> madeLoads() const;
  std::vector<std::string> blockedLoads() const;
  const std::vector<Link>& links() const { return links_; }
  const std::string& text() const { return text_; }
  // The page's script elements run only when scripts are allowed; how many did.
  int scriptsRun() const { return scriptsRun_; }

  // A click on the page's link at `index`: a link activation (a new-window one for a target
  // of "_blank") handed to the delegates. Answers whether the page followed it.
  bool clickLink(std::size_t index);

  // The text of a document as a reader sees it: no scripts or styles, blocks on lines of their own.
  static std::string textOfHTML(const std::string& html);

  std::string describe() const override;

  // The page laid out for the view's width and appearance, as it is drawn. A page of much text
  // is laid out by a worker: until it is done this is the layout from before (at another
  // width, or empty), and the view redraws when it is.
  const HtmlPageLayout& pageLayout();
  // How far the page is scrolled down, in points.
  double scrollOffset() const { return scrollY_; }
  bool isFlipped() const override { return true; }
  // A click on linked text follows that link as `clickLink` does; the wheel scrolls the page.
  void mouseDown(const Event& event) override;
  void mouseUp(const Event& event) override;
  void scrollWheel(const Event& event) override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  struct Page;
  struct ReadPage;
  // Reads the page, here when it is short, else on a worker; `take` shows what was read.
  void show(const std::string& html);
  void take(ReadPage read);
  std::optional<std::size_t> linkAt(const Event& event);

  WebViewConfiguration configuration_;
  UserContentController contentController_;
  WebNavigationDelegate* navigationDelegate_ = nullptr;
  WebUIDelegate* uiDelegate_ = nullptr;
  int loads_ = 0;
  std::string html_;
  std::optional<std::string> baseURL_;
  std::vector<Subresource> subresources_;
  std::vector<Link> links_;
  std::vector<std::string> linkTargets_;
  std::string text_;
  int scriptsRun_ = 0;
  std::shared_ptr<Page> page_;  // the parsed page, its pictures and its layout
  std::uint64_t readingLoad_ = 0;  // the load whose page is being read or was read last
  double scrollY_ = 0;
  std::optional<std::size_t> pressedLink_;
};

}  // namespace platform
