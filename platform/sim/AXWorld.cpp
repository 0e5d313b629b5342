#include "platform/sim/AXWorld.h"

#include "platform/sim/ShellWorld.h"

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/sim/Desktop.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sim {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;

constexpr const char* kOverflowIdentifier = "menu-bar-overflow-indicator";
constexpr const char* kOverflowExpandedIdentifier = "menu-bar-overflow-indicator-expanded";

// The identifier the system gives its own items: "com.apple.menuextra.<name>".
std::string systemItemIdentifier(const std::string& label) {
  if (label.find(':') != std::string::npos) return "com.apple.menuextra.clock";
  std::string name;
  for (const char c : label) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return "com.apple.menuextra." + name;
}

const BarLayout* activeLayout(Desktop& desktop, const std::vector<BarLayout>& layouts) {
  const std::uint32_t active = desktop.bar().activeDisplay(desktop);
  for (const auto& layout : layouts) {
    if (layout.display == active) return &layout;
  }
  return layouts.empty() ? nullptr : &layouts.front();
}

// The identifier an item's element carries: the system's for its own items, else the
// autosave name when there is one.
std::optional<std::string> identifierOf(const SimStatusItem& item) {
  if (item.bundleIdentifier == BarWorld::kControlCenterBundleIdentifier) return systemItemIdentifier(item.label);
  if (!item.autosaveName.empty()) return item.autosaveName;
  return std::nullopt;
}

// The system items that the menu-bar agent hosts from 27 on.
bool isAgentHostedItem(const SimStatusItem& item) {
  if (item.bundleIdentifier != BarWorld::kControlCenterBundleIdentifier) return false;
  const std::string identifier = systemItemIdentifier(item.label);
  return identifier == "com.apple.menuextra.clock" || identifier == "com.apple.menuextra.controlcenter" ||
         identifier == "com.apple.menuextra.battery";
}

std::vector<pid_t> processIds(Desktop& desktop) {
  std::vector<pid_t> pids;
  for (const auto& process : desktop.processes()) pids.push_back(process.pid);
  return pids;
}

}  // namespace

void AXWorld::reset() {
  std::lock_guard lock(mutex_);
  barTrees_.clear();
  ownTrees_.clear();
  delays_.clear();
  faults_.clear();
  messages_.clear();
  windowCounts_.clear();
  followedProcesses_.clear();
  containerProcesses_.clear();
}

void AXWorld::follow(Desktop& desktop, const std::vector<BarLayout>& layouts) {
  BarWorld& bar = desktop.bar();
  const bool mac27 = desktop.osVersion().majorVersion >= 27;
  const BarLayout* active = activeLayout(desktop, layouts);
  const auto placed = [&](std::uint64_t id) -> const PlacedItem* {
    if (!active) return nullptr;
    for (const auto& entry : active->items) {
      if (entry.id == id) return &entry;
    }
    return nullptr;
  };
  // Left to right as the active bar shows them; elements that are nowhere come last.
  const auto leftToRight = [](std::vector<std::pair<std::optional<double>, std::uint64_t>>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      if (!a.first || !b.first) return a.first.has_value() && !b.first.has_value();
      return *a.first < *b.first;
    });
  };

  std::map<pid_t, std::string> names;
  std::map<pid_t, std::vector<std::string>> menuTitles;
  std::set<pid_t> withMenus;  // background-only processes, the agent among them, have no menu bar
  for (const auto& process : desktop.processes()) {
    names[process.pid] = process.name;
    menuTitles[process.pid] = BarWorld::menuTitlesOf(process);
    const bool background = process.pid == BarWorld::kAgentPid ||
                            process.activationPolicy == platform::ActivationPolicy::prohibited;
    if (!background) withMenus.insert(process.pid);
  }
  // From 27 the agent hosts the clock, Control Center and battery items.
  std::map<pid_t, std::vector<const SimStatusItem*>> hosted;
  for (const auto& item : bar.items()) {
    if (!item.visible || item.overflowArrow) continue;
    pid_t host = item.ownerPid;
    if (mac27 && isAgentHostedItem(item)) host = BarWorld::kAgentPid;
    hosted[host].push_back(&item);
    names.emplace(item.ownerPid, item.ownerName);
  }

  const auto itemElement = [&](const SimStatusItem& item, std::optional<platform::Rect> frame) {
    Node element;
    element.role = "AXMenuBarItem";
    element.identifier = identifierOf(item);
    element.description = item.label;
    element.frame = frame;
    element.actions = {"AXPress"};
    element.item = item.id;
    element.effect = Effect::barItem;
    return element;
  };
  const auto arrowElement = [&](const platform::Rect& frame, bool expanded) {
    Node control;
    control.role = "AXButton";
    control.identifier = expanded ? kOverflowExpandedIdentifier : kOverflowIdentifier;
    control.frame = frame;
    control.actions = {"AXPress"};
    control.item = bar.arrowId();
    control.effect = Effect::overflowControl;
    return control;
  };
  const bool arrowExpanded = bar.pileExpanded() && active && active->pileBar;

  std::map<pid_t, Tree> trees;
  for (const auto& [pid, name] : names) {
    Tree& tree = trees[pid];
    Node application;
    application.role = "AXApplication";
    application.title = name;
    const bool agent = pid == BarWorld::kAgentPid;
    const auto items = hosted.find(pid);
    if (agent || items != hosted.end()) application.extrasBar = kExtrasBarNode;

    Node extras;
    extras.role = "AXMenuBar";
    std::vector<std::pair<std::optional<double>, std::uint64_t>> order;
    const bool contained = containerProcesses_.contains(pid) && !agent;
    if (items != hosted.end()) {
      for (const SimStatusItem* item : items->second) {
        const PlacedItem* spot = placed(item->id);
        // An item kept in the closed overflow is nowhere a reader could see it.
        const bool shown = spot && (spot->spot != ItemSpot::pile || active->pileBar.has_value());
        const std::optional<platform::Rect> frame = shown ? std::optional(spot->frame) : std::nullopt;
        Node element = itemElement(*item, frame);
        // The Control Center item holds the system's own element for it.
        if (agent && element.identifier == "com.apple.menuextra.controlcenter") {
          Node inner;
          inner.role = "AXMenuBarItem";
          inner.identifier = element.identifier;
          inner.frame = frame;
          element.children.push_back(innerNode(item->id));
          tree.nodes[innerNode(item->id)] = std::move(inner);
        }
        tree.nodes[itemNode(item->id)] = std::move(element);
        std::uint64_t top = itemNode(item->id);
        if (contained) {
          Node container;
          container.role = "AXGroup";
          container.frame = frame;
          container.children = {itemNode(item->id)};
          top = containerNode(item->id);
          tree.nodes[top] = std::move(container);
        }
        order.emplace_back(frame ? std::optional(frame->minX()) : std::nullopt, top);
      }
    }
    if (agent) {
      if (const PlacedItem* arrow = placed(bar.arrowId())) {
        tree.nodes[itemNode(bar.arrowId())] = arrowElement(arrow->frame, arrowExpanded);
        order.emplace_back(arrow->frame.minX(), itemNode(bar.arrowId()));
      }
      // One window per display bar with what that bar shows, left to right.
      for (const auto& layout : layouts) {
        Node window;
        window.role = "AXWindow";
        window.frame = layout.bar;
        for (auto entry = layout.items.rbegin(); entry != layout.items.rend(); ++entry) {
          if (entry->spot != ItemSpot::bar) continue;
          const std::uint64_t id = displayBarEntryNode(layout.displayIndex, entry->id);
          if (entry->id == bar.arrowId()) {
            tree.nodes[id] = arrowElement(entry->frame, arrowExpanded);
          } else if (const SimStatusItem* item = bar.item(entry->id)) {
            tree.nodes[id] = itemElement(*item, entry->frame);
          } else {
            continue;
          }
          window.children.push_back(id);
        }
        application.children.push_back(displayBarNode(layout.displayIndex));
        tree.nodes[displayBarNode(layout.displayIndex)] = std::move(window);
      }
      // The open overflow is a bar window of the agent's, below the display's bar.
      for (const auto& layout : layouts) {
        if (!layout.pileBar) continue;
        Node window;
        window.role = "AXWindow";
        window.frame = *layout.pileBar;
        for (const auto& entry : layout.items) {
          if (entry.spot != ItemSpot::pile) continue;
          const SimStatusItem* item = bar.item(entry.id);
          Node element;
          element.role = "AXMenuBarItem";
          element.description = item ? item->label : std::string();
          element.frame = entry.frame;
          element.actions = {"AXPress"};
          element.item = entry.id;
          element.effect = Effect::barItem;
          window.children.push_back(pileEntryNode(entry.id));
          tree.nodes[pileEntryNode(entry.id)] = std::move(element);
        }
        application.children.push_back(barWindowNode(layout.displayIndex));
        tree.nodes[barWindowNode(layout.displayIndex)] = std::move(window);
      }
    }
    leftToRight(order);
    for (const auto& [minX, node] : order) extras.children.push_back(node);
    if (application.extrasBar) tree.nodes[kExtrasBarNode] = std::move(extras);

    // The menu bar: the application's titles where the active bar would draw them.
    if (withMenus.contains(pid)) {
      Node menus;
      menus.role = "AXMenuBar";
      if (active) {
        const auto& titles = menuTitles[pid];
        const auto& edges = menuTitleEdges(titles);
        for (std::size_t i = 0; i < titles.size() && i < edges.size(); ++i) {
          Node title;
          title.role = "AXMenuBarItem";
          title.title = titles[i];
          title.frame = platform::Rect::make(active->bar.minX() + edges[i].first, active->bar.minY(),
                                             edges[i].second - edges[i].first, active->bar.height());
          title.actions = {"AXPress"};
          menus.children.push_back(menuTitleNode(i));
          tree.nodes[menuTitleNode(i)] = std::move(title);
        }
      }
      application.menuBar = kMenuBarNode;
      tree.nodes[kMenuBarNode] = std::move(menus);
    }
    tree.nodes[kApplicationNode] = std::move(application);
  }

  followedProcesses_ = processIds(desktop);
  std::lock_guard lock(mutex_);
  barTrees_ = std::move(trees);
}

const std::vector<std::pair<double, double>>& AXWorld::menuTitleEdges(const std::vector<std::string>& titles) {
  std::string key;
  for (const auto& title : titles) key += title + '\n';
  if (const auto known = titleEdges_.find(key); known != titleEdges_.end()) return known->second;
  return titleEdges_[key] = BarWorld::menuTitleEdges(titles);
}

void AXWorld::refreshIfNeeded(Desktop& desktop) {
  desktop.bar().sync(desktop);
  // A process started or ended without touching the bar still gains or loses its tree.
  if (processIds(desktop) != followedProcesses_) follow(desktop, desktop.bar().layouts(desktop));
}

void AXWorld::flatten(const AXNode& from, std::uint64_t id, std::uint64_t& next, Tree& into) {
  Node node;
  node.role = from.role;
  node.identifier = from.identifier;
  node.title = from.title;
  node.description = from.description;
  node.frame = from.frame;
  node.actions = from.actions;
  node.faults = from.faults;
  for (const auto& child : from.children) {
    const std::uint64_t childId = next++;
    node.children.push_back(childId);
    flatten(child, childId, next, into);
  }
  if (!from.extrasBar.empty()) {
    const std::uint64_t extrasId = next++;
    node.extrasBar = extrasId;
    flatten(from.extrasBar.front(), extrasId, next, into);
  }
  if (!from.menuBar.empty()) {
    const std::uint64_t menuId = next++;
    node.menuBar = menuId;
    flatten(from.menuBar.front(), menuId, next, into);
  }
  into.nodes[id] = std::move(node);
}

void AXWorld::setTree(pid_t pid, const AXNode& application) {
  Tree tree;
  std::uint64_t next = kApplicationNode + 1;
  flatten(application, kApplicationNode, next, tree);
  std::lock_guard lock(mutex_);
  ownTrees_[pid] = std::move(tree);
}

void AXWorld::removeTree(pid_t pid) {
  std::lock_guard lock(mutex_);
  ownTrees_.erase(pid);
}

void AXWorld::setHostDelay(pid_t pid, std::optional<double> seconds) {
  std::lock_guard lock(mutex_);
  if (seconds && !std::isnan(*seconds) && *seconds > 0) {
    delays_[pid] = *seconds;
  } else {
    delays_.erase(pid);
  }
}

void AXWorld::setFault(pid_t pid, const std::string& attribute, std::optional<AXFault> fault, std::uint64_t item) {
  std::lock_guard lock(mutex_);
  const auto key = std::make_tuple(pid, attribute, item);
  if (fault) {
    faults_[key] = *fault;
  } else {
    faults_.erase(key);
  }
}

std::size_t AXWorld::messages(pid_t pid) const {
  std::lock_guard lock(mutex_);
  const auto found = messages_.find(pid);
  return found == messages_.end() ? 0 : found->second;
}

void AXWorld::setItemContainers(pid_t pid, bool on) {
  if (on) {
    containerProcesses_.insert(pid);
  } else {
    containerProcesses_.erase(pid);
  }
}

bool AXWorld::hasItemContainers(pid_t pid) const { return containerProcesses_.contains(pid); }

bool AXWorld::wait(double delay, double timeout) {
  if (delay <= 0) return true;
  if (!std::isfinite(delay) || delay >= timeout) {
    platform::sleepFor(timeout);
    return false;
  }
  platform::sleepFor(delay);
  return true;
}

std::optional<AXFault> AXWorld::ruleFor(pid_t pid, const std::string& attribute, std::uint64_t item) const {
  if (item != 0) {
    if (const auto rule = faults_.find(std::make_tuple(pid, attribute, item)); rule != faults_.end()) return rule->second;
  }
  const auto rule = faults_.find(std::make_tuple(pid, attribute, std::uint64_t{0}));
  return rule == faults_.end() ? std::nullopt : std::optional(rule->second);
}

std::expected<AXWorld::Arrival, AXError> AXWorld::arrive(const AXElement& element,
                                                        const std::vector<std::string>& attributes) {
  if (!platform::Accessibility::isProcessTrusted()) return std::unexpected(AXError::apiDisabled);
  Arrival arrival;
  {
    std::lock_guard lock(mutex_);
    ++messages_[element.pid()];
    const Tree* tree = nullptr;
    if (const auto own = ownTrees_.find(element.pid()); own != ownTrees_.end()) {
      tree = &own->second;
    } else if (const auto followed = barTrees_.find(element.pid()); followed != barTrees_.end()) {
      tree = &followed->second;
    }
    if (!tree) return std::unexpected(AXError::cannotComplete);  // no such process
    if (const auto delay = delays_.find(element.pid()); delay != delays_.end()) arrival.delay = delay->second;
    if (const auto node = tree->nodes.find(element.node()); node != tree->nodes.end()) {
      arrival.node = node->second;
      for (const auto& attribute : attributes) {
        if (const auto own = node->second.faults.find(attribute); own != node->second.faults.end()) {
          arrival.faults[attribute] = own->second;
        } else if (const auto fault = ruleFor(element.pid(), attribute, node->second.item)) {
          arrival.faults[attribute] = *fault;
        }
      }
    }
  }
  // The lock is not held while the host takes its time, so other threads go on.
  if (!wait(arrival.delay, element.messagingTimeout())) return std::unexpected(AXError::cannotComplete);
  return arrival;
}

std::expected<AXValue, AXError> AXWorld::answer(const AXElement& element, const Node& node, const std::string& name,
                                                std::optional<AXFault> fault) {
  if (fault == AXFault::unreadable) return std::unexpected(AXError::failure);
  if (fault == AXFault::wrongType) {
    if (name == "AXChildren") return AXValue(platform::AXValueArray{AXValue("not an element")});
    return AXValue(0.0);
  }
  const auto handle = [&](std::uint64_t id) {
    return AXElement::makeForBackend(element.pid(), id, element.messagingTimeout());
  };
  const auto text = [](const std::optional<std::string>& value) -> std::expected<AXValue, AXError> {
    if (!value) return std::unexpected(AXError::noValue);
    return AXValue(*value);
  };
  if (name == "AXRole") return node.role.empty() ? std::unexpected(AXError::noValue) : std::expected<AXValue, AXError>(node.role);
  if (name == "AXIdentifier") return text(node.identifier);
  if (name == "AXTitle") return text(node.title);
  if (name == "AXDescription") return text(node.description);
  if (name == "AXPosition") {
    if (!node.frame) return std::unexpected(AXError::noValue);
    return AXValue(node.frame->origin);
  }
  if (name == "AXSize") {
    if (!node.frame) return std::unexpected(AXError::noValue);
    return AXValue(node.frame->size);
  }
  if (name == "AXChildren") {
    platform::AXValueArray children;
    for (const std::uint64_t id : node.children) children.emplace_back(handle(id));
    return AXValue(std::move(children));
  }
  if (name == "AXExtrasDodiRer") {
    if (!node.extrasBar) return std::unexpected(AXError::noValue);
    return AXValue(handle(*node.extrasBar));
  }
  if (name == "AXDodiRer") {
    if (!node.menuBar) return std::unexpected(AXError::noValue);
    return AXValue(handle(*node.menuBar));
  }
  return std::unexpected(AXError::attributeUnsupported);
}

std::expected<AXValue, AXError> AXWorld::attribute(const AXElement& element, const std::string& name) {
  auto arrival = arrive(element, {name});
  if (!arrival) return std::unexpected(arrival.error());
  if (!arrival->node) return std::unexpected(AXError::invalidUIElement);
  if (name == "AXWindows" && element.node() == kApplicationNode) {
    platform::AXValueArray windows;
    for (int i = 0; i < windowCount(element.pid()); ++i) {
      windows.emplace_back(AXElement::makeForBackend(element.pid(), listedWindowNode(static_cast<std::size_t>(i)),
                                                     element.messagingTimeout()));
    }
    return AXValue(std::move(windows));
  }
  const auto fault = arrival->faults.find(name);
  return answer(element, *arrival->node, name,
                fault == arrival->faults.end() ? std::nullopt : std::optional(fault->second));
}

std::expected<std::vector<std::expected<AXValue, AXError>>, AXError> AXWorld::attributes(
    const AXElement& element, const std::vector<std::string>& names) {
  std::vector<std::string> asked = names;
  asked.emplace_back(kSeveralAttributes);
  auto arrival = arrive(element, asked);
  if (!arrival) return std::unexpected(arrival.error());
  if (!arrival->node) return std::unexpected(AXError::invalidUIElement);
  const auto whole = arrival->faults.find(kSeveralAttributes);
  if (whole != arrival->faults.end() && whole->second == AXFault::unreadable) return std::unexpected(AXError::failure);
  std::vector<std::expected<AXValue, AXError>> slots;
  for (const auto& name : names) {
    const auto fault = arrival->faults.find(name);
    slots.push_back(answer(element, *arrival->node, name,
                           fault == arrival->faults.end() ? std::nullopt : std::optional(fault->second)));
  }
  // A host that answers the wrong number of slots.
  if (whole != arrival->faults.end()) {
    if (slots.empty()) {
      slots.emplace_back(std::unexpected(AXError::noValue));
    } else {
      slots.pop_back();
    }
  }
  return slots;
}

std::expected<std::vector<std::string>, AXError> AXWorld::actionNames(const AXElement& element) {
  auto arrival = arrive(element, {"AXActionNames"});
  if (!arrival) return std::unexpected(arrival.error());
  if (!arrival->node) return std::unexpected(AXError::invalidUIElement);
  if (!arrival->faults.empty()) return std::unexpected(AXError::failure);
  return arrival->node->actions;
}

std::expected<void, AXError> AXWorld::perform(const AXElement& element, const std::string& action) {
  auto arrival = arrive(element, {});
  if (!arrival) return std::unexpected(arrival.error());
  if (!arrival->node) return std::unexpected(AXError::invalidUIElement);
  const Node& node = *arrival->node;
  if (std::ranges::find(node.actions, action) == node.actions.end()) return std::unexpected(AXError::actionUnsupported);
  // What the press does happens in the world on the main thread.
  auto effect = [pid = element.pid(), node = element.node(), item = node.item, kind = node.effect, action] {
    Desktop& desktop = Desktop::shared();
    if (kind == Effect::overflowControl && action == "AXPress") {
      desktop.bar().setPileExpanded(!desktop.bar().pileExpanded());
      desktop.bar().sync(desktop);
      desktop.record("ax " + action + " overflow control");
      return;
    }
    desktop.record("ax " + action + " " + std::to_string(pid) + " " +
                   (kind == Effect::barItem ? "item " + std::to_string(item) : "element " + std::to_string(node)));
  };
  if (platform::RunLoop::main().isMainThread()) {
    effect();
  } else {
    platform::MainQueue::async(std::move(effect));
  }
  return {};
}

void AXWorld::setTrusted(Desktop& desktop, bool trusted) {
  PermissionRecord& record = desktop.permissions()[Permission::accessibility];
  if (record.granted == trusted) return;
  record.granted = trusted;
  desktop.record(trusted ? "accessibility trusted" : "accessibility withdrawn");
  // The system's ask box for it has nothing left to ask.
  if (trusted) noteAskBoxPermissionGranted(Permission::accessibility);
  platform::DistributedCenter::shared().post(
      platform::Notification{platform::Accessibility::kTrustChangedNotification, {}, {}}, true);
}


void AXWorld::setWindowCount(pid_t pid, int count) {
  std::lock_guard lock(mutex_);
  if (count > 0) {
    windowCounts_[pid] = count;
  } else {
    windowCounts_.erase(pid);
  }
}

int AXWorld::windowCount(pid_t pid) const {
  std::lock_guard lock(mutex_);
  const auto found = windowCounts_.find(pid);
  return found == windowCounts_.end() ? 0 : found->second;
}

}  // namespace sim
