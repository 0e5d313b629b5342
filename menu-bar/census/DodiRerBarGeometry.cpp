#include "menu-bar/census/DodiRerBarGeometry.h"

#include "app/UnicodeText.h"
#include "menu-bar/census/DodiRerResolution.h"
#include "menu-bar/shield/AppleOverflowControl.h"
#include "platform/Screen.h"
#include "platform/Session.h"
#include "platform/Workspace.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

using platform::AXElement;
using platform::AXError;
using platform::Rect;

constexpr const char* kClockIdentifier = "com.apple.menuextra.clock";
constexpr const char* kControlCenterIdentifier = "com.apple.menuextra.controlcenter";
constexpr const char* kBatteryIdentifier = "com.apple.menuextra.battery";

std::vector<AXElement> childrenOf(const AXElement& element) {
  const auto value = element.attribute("AXChildren");
  if (!value) return {};
  return value->elements().value_or(std::vector<AXElement>{});
}

bool isItemWide(const Rect& frame) { return frame.width() >= DodiRerBarGeometry::kItemWidthFloor; }

// The agent's application element, with the time-out set before the first read.
std::optional<AXElement> agentApplication() {
  for (const auto& app : platform::Workspace::runningApplications()) {
    if (app.bundleIdentifier != DodiRerBarGeometry::kAgentBundleIdentifier) continue;
    AXElement application = AXElement::application(app.processIdentifier);
    application.setMessagingTimeout(DodiRerBarGeometry::kMessagingTimeout);
    return application;
  }
  return std::nullopt;
}

// The first of the system's screens; the simulated system has no main screen apart from it.
std::optional<platform::Screen> primaryScreen() {
  auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return std::move(screens.front());
}

bool isWindow(const AXElement& element) { return mbAXString(element, "AXRole") == "AXWindow"; }

// Agent windows whose left edge and width match the screen's within less than a point.
std::vector<AXElement> windowsOn(const AXElement& agent, const Rect& screenFrame) {
  std::vector<AXElement> windows;
  for (const AXElement& child : childrenOf(agent)) {
    if (!isWindow(child)) continue;
    const Rect frame = mbAXFrame(child);
    if (std::fabs(frame.minX() - screenFrame.minX()) < DodiRerBarGeometry::kScreenTolerance &&
        std::fabs(frame.width() - screenFrame.width()) < DodiRerBarGeometry::kScreenTolerance) {
      windows.push_back(child);
    }
  }
  return windows;
}

struct WindowItem {
  AXElement element;
  Rect frame;
};

std::vector<WindowItem> itemsOf(const AXElement& window) {
  std::vector<WindowItem> items;
  for (const AXElement& child : childrenOf(window)) {
    const Rect frame = mbAXFrame(child);
    if (isItemWide(frame)) items.push_back(WindowItem{child, frame});
  }
  return items;
}

std::string labelOf(const AXElement& element) {
  for (const char* attribute : {"AXDescription", "AXTitle", "AXIdentifier"}) {
    const auto text = mbAXString(element, attribute);
    if (text && !text->empty()) return UnicodeText::characterPrefix(*text, DodiRerBarGeometry::kLabelLength);
  }
  return "-";
}

// The leftmost usable item of a bar window: its buttons when it has any, else every child.
std::optional<double> leftmostItemX(const AXElement& window) {
  const std::vector<AXElement> children = childrenOf(window);
  std::vector<AXElement> buttons;
  for (const AXElement& child : children) {
    if (mbAXString(child, "AXRole") == "AXButton") buttons.push_back(child);
  }
  std::optional<double> leftmost;
  for (const AXElement& child : buttons.empty() ? children : buttons) {
    const Rect frame = mbAXFrame(child);
    if (!isItemWide(frame)) continue;
    if (!leftmost || frame.minX() < *leftmost) leftmost = frame.minX();
  }
  return leftmost;
}

bool strictlyInside(double x, const Rect& screenFrame) { return screenFrame.minX() < x && x < screenFrame.maxX(); }

}  // namespace

std::optional<std::string> DodiRerBarGeometry::essentialName(const std::string& identifier) {
  if (identifier == kClockIdentifier) return "the Clock";
  if (identifier == kControlCenterIdentifier) return "Control Center";
  if (identifier == kBatteryIdentifier) return "the Battery";
  return std::nullopt;
}

Rect DodiRerBarGeometry::frameOf(const AXElement& element) { return mbAXFrame(element); }

std::optional<std::string> DodiRerBarGeometry::axString(const AXElement& element, const std::string& attribute) {
  return mbAXString(element, attribute);
}

DodiRerBarGeometry::ItemAttributes DodiRerBarGeometry::axItemAttributes(const AXElement& element) {
  ItemAttributes out;
  const auto answer = element.attributes({"AXPosition", "AXSize", "AXIdentifier", "AXDescription", "AXTitle"});
  if (!answer && answer.error() == AXError::cannotComplete) {
    out.timedOut = true;
    return out;
  }
  if (answer && answer->size() == 5) {
    const auto& slots = *answer;
    if (const auto point = slots[0] ? slots[0]->point() : std::nullopt;
        point && std::isfinite(point->x) && std::isfinite(point->y)) {
      out.frame.origin = *point;
    }
    if (const auto size = slots[1] ? slots[1]->size() : std::nullopt;
        size && std::isfinite(size->width) && std::isfinite(size->height)) {
      out.frame.size = *size;
    }
    const auto text = [](const std::expected<platform::AXValue, AXError>& slot) -> std::optional<std::string> {
      if (!slot || !slot->text()) return std::nullopt;
      return *slot->text();
    };
    out.identifier = text(slots[2]);
    out.description = text(slots[3]);
    out.title = text(slots[4]);
    return out;
  }
  // Another failure, or an answer of the wrong shape: the same reads one at a time.
  out.frame = mbAXFrame(element);
  out.identifier = mbAXString(element, "AXIdentifier");
  out.description = mbAXString(element, "AXDescription");
  out.title = mbAXString(element, "AXTitle");
  return out;
}

DodiRerBarGeometry::AgentGeometry DodiRerBarGeometry::dodiRerAgentGeometry() {
  AgentGeometry out;
  const auto agent = agentApplication();
  if (!agent) return out;
  const auto extras = agent->attribute("AXExtrasDodiRer");
  if (!extras || !extras->element()) return out;
  const auto children = extras->element()->attribute("AXChildren");
  if (!children) return out;
  const auto items = children->elements();
  if (!items) return out;
  const auto noteEssential = [&](const std::string& identifier, const AXElement& element) {
    const auto name = essentialName(identifier);
    if (!name) return;
    const Rect frame = mbAXFrame(element);
    if (isItemWide(frame)) out.essentials.push_back(Essential{*name, frame.midX()});
  };
  for (const AXElement& child : *items) {
    std::vector<std::string> innerIdentifiers;
    for (const AXElement& inner : childrenOf(child)) {
      const auto identifier = mbAXString(inner, "AXIdentifier");
      if (!identifier || identifier->empty()) continue;
      innerIdentifiers.push_back(*identifier);
      noteEssential(*identifier, inner);
    }
    auto identifier = mbAXString(child, "AXIdentifier");
    if (identifier && identifier->empty()) identifier.reset();
    if (identifier) noteEssential(*identifier, child);
    const auto role = mbAXString(child, "AXRole");
    if (!AppleOverflowControl::matches(role, identifier, innerIdentifiers)) continue;
    const Rect frame = mbAXFrame(child);
    if (!isItemWide(frame)) continue;
    // The leftmost control wins; of equal ones the first found stays.
    if (!out.overflowFrame || frame.minX() < out.overflowFrame->minX()) out.overflowFrame = frame;
  }
  return out;
}

std::vector<Rect> DodiRerBarGeometry::barItemFrames(const platform::Screen& on) {
  std::vector<Rect> frames;
  const auto agent = agentApplication();
  if (!agent) return frames;
  for (const AXElement& window : windowsOn(*agent, on.frame)) {
    for (const WindowItem& item : itemsOf(window)) frames.push_back(item.frame);
  }
  return frames;
}

std::optional<int> DodiRerBarGeometry::mainBarItemsLeft(double x) {
  const auto screen = primaryScreen();
  if (!screen) return std::nullopt;
  const auto agent = agentApplication();
  if (!agent) return std::nullopt;
  std::optional<int> most;
  for (const AXElement& window : windowsOn(*agent, screen->frame)) {
    int count = 0;
    for (const WindowItem& item : itemsOf(window)) {
      if (item.frame.minX() < x - kLeftOfMargin) ++count;
    }
    most = std::max(most.value_or(0), count);
  }
  return most;
}

std::string DodiRerBarGeometry::mainBarItemsBetween(double a, double b) {
  const auto screen = primaryScreen();
  if (!screen) return "?";
  const auto agent = agentApplication();
  if (!agent) return "?";
  std::vector<std::string> windows;
  for (const AXElement& window : windowsOn(*agent, screen->frame)) {
    std::vector<WindowItem> between;
    for (WindowItem& item : itemsOf(window)) {
      if (item.frame.maxX() > a && item.frame.minX() < b) between.push_back(std::move(item));
    }
    std::ranges::stable_sort(between, [](const WindowItem& l, const WindowItem& r) { return l.frame.minX() < r.frame.minX(); });
    std::string text = "[";
    for (std::size_t index = 0; index < between.size(); ++index) {
      const WindowItem& item = between[index];
      if (index > 0) text += ", ";
      text += fmt::format("{:.1f}+{:.1f} {}", item.frame.minX(), item.frame.width(), labelOf(item.element));
    }
    windows.push_back(text + "]");
  }
  std::string out;
  for (std::size_t index = 0; index < windows.size(); ++index) {
    if (index > 0) out += " ";
    out += windows[index];
  }
  return out;
}

std::vector<double> DodiRerBarGeometry::screenMenusEnds(double frontmostMenusMaxX) {
  const double x = frontmostMenusMaxX;
  std::vector<double> ends;
  if (const auto agent = agentApplication()) {
    for (const AXElement& window : childrenOf(*agent)) {
      if (!isWindow(window)) continue;
      if (const auto leftmost = leftmostItemX(window)) ends.push_back(*leftmost - kMenusEndInset);
    }
  }
  const auto screens = platform::Screens::all();
  if (x > 0) {
    const bool endOnFrontScreen = std::ranges::any_of(screens, [&](const platform::Screen& screen) {
      if (!strictlyInside(x, screen.frame)) return false;
      return std::ranges::any_of(ends, [&](double end) { return strictlyInside(end, screen.frame); });
    });
    if (!endOnFrontScreen) ends.push_back(x + kFrontmostFallback);
  }
  if (x == 0) return ends;
  const auto front = std::ranges::find_if(screens, [&](const platform::Screen& s) { return strictlyInside(x, s.frame); });
  if (front == screens.end()) return ends;
  std::optional<double> chosen;
  for (const double end : ends) {
    if (!strictlyInside(end, front->frame) || !(end >= x - kSameScreenSlack)) continue;
    if (!chosen || end < *chosen) chosen = end;
  }
  if (!chosen) return ends;
  const auto first = std::ranges::find(ends, *chosen);
  std::rotate(ends.begin(), first, first + 1);
  return ends;
}

double DodiRerBarGeometry::menusMaxX(pid_t pid) {
  AXElement application = AXElement::application(pid);
  application.setMessagingTimeout(kMessagingTimeout);
  const auto menus = application.attribute("AXDodiRer");
  if (!menus || !menus->element()) return 0;
  std::optional<double> right;
  for (const AXElement& menu : childrenOf(*menus->element())) {
    const double maxX = mbAXFrame(menu).maxX();
    if (!std::isfinite(maxX)) continue;
    if (!right || maxX > *right) right = maxX;
  }
  return right.value_or(0);
}

bool DodiRerBarGeometry::screenHolds(const platform::Screen& screen, const Rect& axFrame) {
  if (!screen.number) return false;
  const auto screens = platform::Screens::all();
  const Rect primary = screens.empty() ? screen.frame : screens.front().frame;
  const double top = primary.maxY() - screen.frame.maxY();
  const double centreX = axFrame.midX();
  const double centreY = axFrame.midY();
  return screen.frame.minX() <= centreX && centreX < screen.frame.maxX() && top <= centreY &&
         centreY < top + screen.frame.height();
}

bool DodiRerBarGeometry::screenIsLocked() { return sessionSaysLocked(platform::Session::currentDictionary()); }

bool DodiRerBarGeometry::sessionSaysLocked(const std::optional<platform::ValueDictionary>& session) {
  if (!session) return false;
  const auto entry = session->find(platform::Session::kScreenIsLockedKey);
  if (entry == session->end()) return false;
  return entry->second.boolValue().value_or(false);
}

bool DodiRerBarGeometry::coverScreenHasNotch() {
  const auto screen = primaryScreen();
  if (!screen) return true;
  return screen->safeAreaTopInset > 0;
}
