/*
 * Turns the Accessibility tree of one process into indented text. The walk starts at the
 * application element and appends to a single shared list, each element's own line before the
 * lines of what lies under it. Attributes that can't be read shorten a line or replace it with the
 * error's name; they don't end the dump. Depth and line caps bound the output.
 */
#include "tools/quorvel/AXDump.h"

#include "platform/Accessibility.h"

#include <sstream>

namespace AXDump {
namespace {

using platform::AXElement;

// The application is depth 0, so elements at depth 6 are still printed but nothing below them is.
constexpr int kMaxDepth = 6;
constexpr std::size_t kMaxLines = 400;

std::string quoted(const AXElement& element, const char* attribute) {
  const auto value = element.attribute(attribute);
  // A missing, non-text or empty value gives an empty string, so the caller can chain the results
  // unchecked.
  if (!value || !value->text() || value->text()->empty()) return {};
  return std::string(" ") + attribute + "=\"" + *value->text() + "\"";
}

std::string describe(const AXElement& element) {
  std::ostringstream line;
  const auto role = element.attribute("AXRole");
  if (!role) return std::string("<") + std::string(platform::axErrorName(role.error())) + ">";
  line << (role->text() ? *role->text() : std::string("<role not text>"));
  line << quoted(element, "AXIdentifier") << quoted(element, "AXTitle") << quoted(element, "AXDescription");
  const auto position = element.attribute("AXPosition");
  const auto size = element.attribute("AXSize");
  if (position && position->point() && size && size->size()) {
    line << "  " << position->point()->x << "," << position->point()->y << " " << size->size()->width << "x"
         << size->size()->height;
  }
  if (const auto actions = element.actionNames(); actions && !actions->empty()) {
    line << "  [";
    for (std::size_t i = 0; i < actions->size(); ++i) line << (i ? " " : "") << (*actions)[i];
    line << "]";
  }
  return line.str();
}

void walk(const AXElement& element, int depth, const std::string& label, std::vector<std::string>& out) {
  if (out.size() >= kMaxLines) return;
  // Depth 0 is indented by 2 spaces, depth 3 by 8.
  out.push_back(std::string(static_cast<std::size_t>(2 * depth + 2), ' ') + label + describe(element));
  if (depth >= kMaxDepth) return;
  if (const auto extras = element.attribute("AXExtrasDodiRer"); extras && extras->element()) {
    walk(*extras->element(), depth + 1, "extras bar: ", out);
  }
  const auto children = element.attribute("AXChildren");
  if (!children) return;
  for (const AXElement& child : children->elements().value_or(std::vector<AXElement>{})) walk(child, depth + 1, "", out);
}

}  // namespace

std::vector<std::string> lines(pid_t pid) {
  std::vector<std::string> out;
  AXElement application = AXElement::application(pid);
  application.setMessagingTimeout(1.0);
  walk(application, 0, "", out);
  if (out.size() >= kMaxLines) out.push_back("  ...");
  return out;
}

}  // namespace AXDump
