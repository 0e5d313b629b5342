// What the Apps launcher offers for one item: the actions page and trash confirmation of the
// Apps menu, the Apps panel's context menu, the app folder
// prompts, the move to the Trash and Finder's Get Info.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/FolderPromptPopover.h"
#include "app/PermissionGuide.h"
#include "app/WorkspaceUtilities.h"
#include "launch/launchers/ActionPageRow.h"
#include "launchers/AppFolder.h"
#include "launchers/AppFolderStore.h"
#include "launchers/AppItemActions.h"
#include "launchers/AppsPanelController.h"
#include "launchers/FolderItemActions.h"
#include "launchers/FolderQuickAccess.h"
#include "launchers/FolderRowView.h"
#include "launchers/FoldersPath.h"
#include "menu-bar/own-icons/DodiRerStripItem.h"
#include "notes/AppleNotesBridge.h"
#include "platform/Alert.h"
#include "platform/Appearance.h"
#include "platform/BackgroundQueue.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoopMode.h"
#include "platform/ScriptRunner.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextLayout.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace {

// The folder a menu item names by its id text, while it still exists.
const AppFolder* folderNamedBy(const platform::MenuItem& sender, const AppFolderStore& store) {
  const auto* text = std::any_cast<std::string>(&sender.representedObject());
  const auto id = text ? platform::Uuid::fromString(*text) : std::nullopt;
  return id ? store.folder(*id) : nullptr;
}

constexpr const char* kAutomationPage = "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";
constexpr const char* kFinderID = "com.apple.finder";

std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

std::string fileNameWithoutExtension(const std::string& path) {
  std::string name = FoldersPath::lastComponent(path);
  if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::optional<pid_t> firstRunning(const std::string& bundleID) {
  const auto running = platform::Workspace::runningApplications(bundleID);
  if (running.empty()) return std::nullopt;
  return running.front().processIdentifier;
}

}  // namespace

// --- The app actions ---

std::vector<AppDelegate::AppActionEntry> AppDelegate::appActionEntries(const std::string& url, const std::string& member,
                                                                      const AppFolder* current,
                                                                      const std::vector<AppFolder>& others, bool isRunning,
                                                                      const std::optional<AppActionRequest>& page) {
  std::vector<AppActionEntry> entries;
  const bool onPage = page.has_value();
  // On the page every row but the trash closes the menu first; in the context menu only the
  // trash is confirmed in a submenu.
  const bool closes = onPage;
  entries.push_back({menuIcon(url), closes, weakly([url](AppDelegate&) { WorkspaceUtilities::openAppOrURL(url); })});
  entries.push_back({finderIcon(), closes, [url] {
                       const std::string contents = url + "/Contents";
                       if (platform::Files::exists(contents)) {
                         platform::Workspace::selectFile(std::nullopt, contents);
                       } else {
                         platform::Workspace::activateFileViewerSelecting({url});
                       }
                     }});
  entries.push_back({finderIcon(), closes, [url] { platform::Workspace::activateFileViewerSelecting({url}); }});
  entries.push_back({finderIcon(), closes, weakly([url](AppDelegate& self) { self.finderGetInfo(url); })});

  if (current) {
    const platform::Uuid from = current->id;
    entries.push_back({nullptr, closes, weakly([member, from](AppDelegate& self) { self.folderStore->removeMember(member, from); })});
    for (const AppFolder& other : others) {
      const platform::Uuid to = other.id;
      entries.push_back({folderGlyph(other), closes, weakly([member, from, to](AppDelegate& self) {
                           self.folderStore->removeMember(member, from);
                           self.folderStore->addMember(member, to);
                         })});
    }
    entries.push_back({nullptr, closes, weakly([member, from](AppDelegate& self) {
                         std::weak_ptr<AppDelegate> weak = self.weak_from_this();
                         self.promptNewFolder([weak, member, from](const platform::Uuid& created) {
                           auto again = weak.lock();
                           if (!again) return;
                           again->folderStore->removeMember(member, from);
                           again->folderStore->addMember(member, created);
                         });
                       })});
  } else {
    for (const AppFolder& other : others) {
      const platform::Uuid to = other.id;
      entries.push_back(
          {folderGlyph(other), closes, weakly([member, to](AppDelegate& self) { self.folderStore->addMember(member, to); })});
    }
    entries.push_back({nullptr, closes, weakly([member](AppDelegate& self) {
                         std::weak_ptr<AppDelegate> weak = self.weak_from_this();
                         self.promptNewFolder([weak, member](const platform::Uuid& created) {
                           if (auto again = weak.lock()) again->folderStore->addMember(member, created);
                         });
                       })});
  }
  if (isRunning) {
    entries.push_back({nullptr, closes, [member] {
                         if (const auto pid = firstRunning(member)) platform::Workspace::hide(*pid);
                       }});
    entries.push_back({nullptr, closes, [member] {
                         // A polite quit: the application may ask to save or refuse.
                         if (const auto pid = firstRunning(member)) platform::Workspace::terminate(*pid);
                       }});
  }
  if (onPage) {
    entries.push_back({nullptr, false, weakly([request = *page](AppDelegate& self) {
                         self.scheduleAppsTimer(request, &AppDelegate::fireShowAppTrashConfirm);
                       })});
  } else {
    entries.push_back({nullptr, true, weakly([url](AppDelegate& self) { self.moveAppToTrash(url); })});
  }
  entries.push_back({nullptr, closes, weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::apps); })});
  return entries;
}

void AppDelegate::fireShowAppItemActions(const std::optional<AppActionRequest>& request) {
  appsPendingActions.reset();
  if (request) showAppItemActions(*request);
}

void AppDelegate::showAppItemActions(const AppActionRequest& request) {
  platform::Menu* menu = request.menu.get() ? request.menu.get() : shownAppsMenu();
  if (!menu) return;
  menu->removeAllItems();
  menu->addItem(actionPageRow("Back", nullptr, FolderRowView::Accessory::back, weakly([request](AppDelegate& self) {
                          self.scheduleAppsTimer(request, &AppDelegate::fireRestoreAppsListing);
                        })));
  platform::MenuItem& title = menu->addItem(request.name);
  title.setImage(platform::Icon{menuIcon(request.url), false, {}});
  title.setEnabled(false);
  menu->addItem(platform::MenuItem::separator());

  const AppFolder* current = request.inFolder ? folderStore->folder(*request.inFolder) : nullptr;
  const std::optional<AppFolder> currentCopy = current ? std::optional<AppFolder>(*current) : std::nullopt;
  std::vector<AppFolder> others;
  AppActionContext context{request.isRunning, std::nullopt, {}};
  if (currentCopy) context.currentFolderName = currentCopy->name;
  for (const AppFolder& folder : folderStore->folders()) {
    if (currentCopy && folder.id == currentCopy->id) continue;
    others.push_back(folder);
    context.otherFolderNames.push_back(folder.name);
  }
  const auto sections = appActionSections(context);
  const auto entries =
      appActionEntries(request.url, request.member, currentCopy ? &*currentCopy : nullptr, others, request.isRunning, request);
  std::size_t titleCount = 0;
  for (const auto& section : sections) titleCount += section.size();
  if (titleCount != entries.size()) return;
  std::size_t at = 0;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    if (s > 0) menu->addItem(platform::MenuItem::separator());
    for (const std::string& label : sections[s]) {
      const AppActionEntry& entry = entries[at++];
      if (entry.flag) {
        menu->addItem(appActionRow(label, entry.icon, entry.action));
      } else {
        // The trash row only turns the page: it runs at once, without closing the menu.
        menu->addItem(actionPageRow(label, entry.icon, FolderRowView::Accessory::none, entry.action));
      }
    }
  }
}

std::unique_ptr<platform::MenuItem> AppDelegate::appActionRow(const std::string& title, platform::ImageRef icon,
                                                              std::function<void()> action) {
  return actionPageRow(title, std::move(icon), FolderRowView::Accessory::none,
                 weakly([action](AppDelegate& self) { self.runAppActionAndClose(action); }));
}

void AppDelegate::runAppActionAndClose(std::function<void()> action) {
  if (appsPendingActions) appsPendingActions->invalidate();
  appsPendingActions.reset();
  // Closes the Apps menu and every submenu of it, whichever holds the page.
  for (platform::Menu* menu : {appsMenu.get(), hubAppsMenu.get()}) {
    if (menu) menu->cancelTracking();
  }
  pendingAppAction = std::move(action);
  // Default mode only: it fires once the menu's tracking loop has ended.
  platform::Timer::scheduled(0, false, platform::RunLoopMode::defaultMode,
                             weakly([](AppDelegate& self, platform::Timer&) { self.runPendingAppAction(); }));
}

void AppDelegate::runPendingAppAction() {
  auto action = std::move(pendingAppAction);
  pendingAppAction = nullptr;
  if (action) action();
}

void AppDelegate::populateAppContextMenu(platform::Menu& menu, const std::string& bundleID, const std::string& url) {
  const auto running = platform::Workspace::runningBundleIdentifiers();
  const bool isRunning = std::ranges::find(running, bundleID) != running.end();
  std::optional<AppFolder> current;
  for (const AppFolder& folder : folderStore->folders()) {
    if (std::ranges::find(folder.members, bundleID) != folder.members.end()) {
      current = folder;
      break;
    }
  }
  AppActionContext context{isRunning, std::nullopt, {}};
  std::vector<AppFolder> others;
  if (current) context.currentFolderName = current->name;
  for (const AppFolder& folder : folderStore->folders()) {
    if (current && folder.id == current->id) continue;
    others.push_back(folder);
    context.otherFolderNames.push_back(folder.name);
  }
  const auto sections = appActionSections(context);
  const auto entries = appActionEntries(url, bundleID, current ? &*current : nullptr, others, isRunning, std::nullopt);
  std::size_t titleCount = 0;
  for (const auto& section : sections) titleCount += section.size();
  if (titleCount != entries.size()) return;
  const auto closingPanel = [this](std::function<void()> action) {
    return weakly([action](AppDelegate& self) {
      if (self.appsPanel_) self.appsPanel_->close(false);
      if (action) action();
    });
  };
  const auto closureItem = [this](const std::string& title, AppActionClosureBox box) {
    auto item = std::make_unique<platform::MenuItem>(
        title, weakly([](AppDelegate& self, platform::MenuItem& sender) { self.runAppClosureItem(sender); }), "");
    item->setRepresentedObject(std::move(box));
    return item;
  };
  std::size_t at = 0;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    if (s > 0) menu.addItem(platform::MenuItem::separator());
    for (const std::string& title : sections[s]) {
      const AppActionEntry& entry = entries[at++];
      if (entry.flag) {
        auto parent = std::make_unique<platform::MenuItem>(title);
        auto submenu = std::make_unique<platform::Menu>();
        submenu->addItem(closureItem("Move " + quoted(fileNameWithoutExtension(url)) + " to Trash",
                                     AppActionClosureBox{closingPanel(entry.action)}));
        parent->setSubmenu(std::move(submenu));
        menu.addItem(std::move(parent));
        continue;
      }
      auto item = closureItem(title, AppActionClosureBox{closingPanel(entry.action)});
      if (entry.icon) item->setImage(platform::Icon{entry.icon, false, {}});
      menu.addItem(std::move(item));
    }
  }
}

void AppDelegate::runAppClosureItem(platform::MenuItem& sender) {
  const auto* box = std::any_cast<AppActionClosureBox>(&sender.representedObject());
  if (box && box->run) box->run();
}

// --- Prompts, Trash and Get Info ---

std::optional<AppDelegate::PromptAnchor> AppDelegate::appsPromptAnchor() const {
  if (dodiRerStrip && dodiRerStrip->item && dodiRerStrip->item->isVisible() && dodiRerStrip->item->button()) {
    if (const auto rect = dodiRerStrip->localRect("apps")) return PromptAnchor{dodiRerStrip->item->button(), *rect};
  }
  if (appsItem && appsItem->isVisible() && appsItem->button()) return PromptAnchor{appsItem->button(), std::nullopt};
  if (dodiRerHub && dodiRerHub->statusItem && dodiRerHub->statusItem->isVisible() && dodiRerHub->statusItem->button()) {
    return PromptAnchor{dodiRerHub->statusItem->button(), std::nullopt};
  }
  return std::nullopt;
}

void AppDelegate::promptNewFolder(std::function<void(const platform::Uuid&)> then) {
  const auto anchor = appsPromptAnchor();
  if (!anchor) return;
  FolderPromptPopover::Prompt prompt;
  prompt.title = "Move To A New Folder";
  prompt.message = "Name this folder.";
  prompt.editable = true;
  prompt.nameHandler = weakly([then](AppDelegate& self, const std::string& name) {
    const platform::Uuid created = self.folderStore->createFolder(name);
    if (then) then(created);
  });
  folderPrompt().present(prompt, *anchor->button, anchor->rect, false);
}

void AppDelegate::renameFolderAction(platform::MenuItem& sender) {
  const AppFolder* folder = folderNamedBy(sender, *folderStore);
  if (!folder) return;
  const auto anchor = appsPromptAnchor();
  if (!anchor) return;
  FolderPromptPopover::Prompt prompt;
  prompt.title = "Rename Folder";
  prompt.message = "New name for " + quoted(folder->name) + ".";
  prompt.editable = true;
  prompt.fieldText = folder->name;
  prompt.nameHandler = weakly([id = folder->id](AppDelegate& self, const std::string& name) { self.folderStore->renameFolder(id, name); });
  folderPrompt().present(prompt, *anchor->button, anchor->rect, false);
}

void AppDelegate::deleteFolderAction(platform::MenuItem& sender) {
  const AppFolder* folder = folderNamedBy(sender, *folderStore);
  if (!folder) return;
  const auto anchor = appsPromptAnchor();
  if (!anchor) return;
  FolderPromptPopover::Prompt prompt;
  prompt.title = "Delete folder " + quoted(folder->name) + "?";
  prompt.message = "This removes the folder from the Apps menu. The apps themselves stay installed.";
  prompt.editable = false;
  prompt.confirmTitle = "Delete";
  prompt.confirmHandler = weakly([id = folder->id](AppDelegate& self) { self.folderStore->deleteFolder(id); });
  FolderPromptPopover& popover = folderPrompt();
  popover.present(prompt, *anchor->button, anchor->rect, false);
  popover.content.confirmButton->setBezelColor(platform::DynamicColor(platform::NamedColor::systemRed));
}

void AppDelegate::fireShowAppTrashConfirm(const std::optional<AppActionRequest>& request) {
  appsPendingActions.reset();
  if (request) showAppTrashConfirm(*request);
}

void AppDelegate::showAppTrashConfirm(const AppActionRequest& request) {
  platform::Menu* menu = request.menu.get() ? request.menu.get() : shownAppsMenu();
  if (!menu) return;
  menu->removeAllItems();
  const auto backToActions = weakly([request](AppDelegate& self) {
    self.scheduleAppsTimer(request, &AppDelegate::fireShowAppItemActions);
  });
  menu->addItem(actionPageRow("Back", nullptr, FolderRowView::Accessory::back, backToActions));
  platform::MenuItem& title = menu->addItem("Move " + quoted(request.name) + " To Trash?");
  title.setImage(platform::Icon{menuIcon(request.url), false, {}});
  title.setEnabled(false);
  menu->addItem(platform::MenuItem::separator());
  menu->addItem(appActionRow("Move to Trash", nullptr,
                             weakly([url = request.url](AppDelegate& self) { self.moveAppToTrash(url); })));
  menu->addItem(actionPageRow("Cancel", nullptr, FolderRowView::Accessory::none, backToActions));
}

void AppDelegate::moveAppToTrash(const std::string& url) {
  // The folders keep listing the application's key.
  platform::Workspace::recycle({url});
}

void AppDelegate::finderGetInfo(const std::string& path) {
  const std::string script = finderGetInfoScript(path);
  const auto state = AppleNotesBridge::automation(kFinderID, false);
  if (state == AppleNotesBridge::Automation::granted) {
    sendGetInfo(script);
    return;
  }
  DodiRerDiag::line("GETINFO Finder automation " + std::string(AppleNotesBridge::caseName(state)));
  switch (state) {
    case AppleNotesBridge::Automation::denied:
      showFinderControlOff();
      return;
    case AppleNotesBridge::Automation::notAsked:
      break;
    default:
      sendGetInfo(script);
      return;
  }
  if (askingFinder) return;
  askingFinder = true;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // The system's question waits for the user: never on the main thread.
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated, [weak, script] {
    const auto answer = AppleNotesBridge::automation(kFinderID, true);
    platform::MainQueue::async([weak, script, answer] {
      auto self = weak.lock();
      if (!self) return;
      DodiRerDiag::line("GETINFO Finder automation answer " + std::string(AppleNotesBridge::caseName(answer)));
      self->askingFinder = false;
      if (answer == AppleNotesBridge::Automation::denied) {
        self->showFinderControlOff();
        return;
      }
      self->sendGetInfo(script);
    });
  });
}

void AppDelegate::sendGetInfo(const std::string& source) {
  // Finder reports nothing back worth showing; errors are ignored.
  (void)platform::ScriptRunner::run(source);
}

void AppDelegate::showFinderControlOff() {
  platform::SharedApplication::activateIgnoringOtherApps();
  const bool macOS27 = platform::ProcessInfo::operatingSystemVersion().majorVersion > 26;
  platform::Alert alert;
  alert.messageText = "Finder Control Is Off";
  alert.informativeText = PermissionGuide::finderOffText(macOS27);
  alert.buttons = {"Open System Settings\u2026", "Cancel"};
  if (alert.runModal() == 0) platform::Workspace::open(std::string(kAutomationPage));
}
