// The workspace's item actions in the simulated system: which applications open a file, opening
// with one of them, Finder windows, the Trash and hiding an application.

#include "platform/Workspace.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/SimWorkspace.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace sim {
namespace {

struct OpenHandlers {
  std::vector<std::string> applications;
  std::optional<std::string> defaultApplication;
};

struct HandlerTable {
  std::mutex lock;
  std::map<std::string, OpenHandlers> byExtension;
};

HandlerTable& handlerTable() {
  static HandlerTable table;
  return table;
}

// "/" for a folder, else the lower-cased extension of the last component ("" without one).
std::string handlerKey(const std::string& path) {
  if (platform::Files::isFolder(path) && !platform::Workspace::isFilePackage(path)) return "/";
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return "";
  std::string extension = name.substr(dot + 1);
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

OpenHandlers handlersFor(const std::string& path) {
  HandlerTable& table = handlerTable();
  const std::lock_guard guard(table.lock);
  const auto found = table.byExtension.find(handlerKey(path));
  return found == table.byExtension.end() ? OpenHandlers{} : found->second;
}

}  // namespace

void Driver::setOpenHandlers(const std::string& extension, std::vector<std::string> applications,
                             std::optional<std::string> defaultApplication) {
  HandlerTable& table = handlerTable();
  const std::lock_guard guard(table.lock);
  table.byExtension[extension] = OpenHandlers{std::move(applications), std::move(defaultApplication)};
}

void Driver::clearOpenHandlers() {
  HandlerTable& table = handlerTable();
  const std::lock_guard guard(table.lock);
  table.byExtension.clear();
}

}  // namespace sim

namespace platform {

std::vector<std::string> Workspace::urlsForApplicationsToOpen(const std::string& path) {
  return sim::handlersFor(path).applications;
}

std::optional<std::string> Workspace::urlForApplicationToOpen(const std::string& path) {
  return sim::handlersFor(path).defaultApplication;
}

void Workspace::open(const std::string& path, const std::string& applicationPath, const OpenConfiguration& configuration) {
  sim::Desktop::shared().record("open " + path + " with " + applicationPath);
  // An installed sample application starts (or comes forward) to show the file.
  (void)sim::openSampleApplication(applicationPath, configuration, {});
}

bool Workspace::selectFile(const std::optional<std::string>& path, const std::string& rootedAtPath) {
  if (!Files::isFolder(rootedAtPath)) return false;
  sim::Desktop::shared().record("browse " + rootedAtPath + (path ? " selecting " + *path : ""));
  std::set<std::string> selected;
  if (path) {
    const auto slash = path->find_last_of('/');
    if (slash != std::string::npos) selected.insert(path->substr(slash + 1));
  }
  sim::showInFileViewer(rootedAtPath, selected);
  return true;
}

void Workspace::recycle(const std::vector<std::string>& paths) {
  const std::string trash = Paths::home() + "/.Trash";
  if (!Files::createFolders(trash, 0700)) return;
  for (const auto& path : paths) {
    if (!Files::exists(path)) continue;
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string target = trash + "/" + name;
    // A name already in the Trash gets a number, as Finder does.
    for (int copy = 2; Files::exists(target); ++copy) target = trash + "/" + name + " " + std::to_string(copy);
    if (Files::move(path, target)) sim::Desktop::shared().record("trash " + path);
  }
}

bool Workspace::hide(pid_t pid) {
  sim::Desktop& desktop = sim::Desktop::shared();
  const bool running = std::ranges::any_of(desktop.processes(), [pid](const sim::SimProcess& p) { return p.pid == pid; });
  if (!running) return false;
  desktop.record("hide " + std::to_string(pid));
  return true;
}

}  // namespace platform
