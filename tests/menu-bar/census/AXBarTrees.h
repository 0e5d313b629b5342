#pragma once

#include "platform/Geometry.h"
#include "platform/sim/AXWorld.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Accessibility trees of other applications' bar items, as the census reads them.
namespace axbar {

inline sim::AXNode item(std::optional<std::string> identifier, std::optional<std::string> description,
                        platform::Rect frame, std::vector<std::string> actions = {"AXPress"}) {
  sim::AXNode node;
  node.role = "AXMenuBarItem";
  node.identifier = std::move(identifier);
  node.description = std::move(description);
  node.frame = frame;
  node.actions = std::move(actions);
  return node;
}

// An application whose extras bar holds `items`.
inline sim::AXNode barOf(std::vector<sim::AXNode> items) {
  sim::AXNode bar;
  bar.role = "AXMenuBar";
  bar.children = std::move(items);
  sim::AXNode app;
  app.role = "AXApplication";
  app.extrasBar = {bar};
  return app;
}

}  // namespace axbar
