#pragma once

#include "app/ManagedWindowController.h"
#include "launchers/AppFolder.h"
#include "mail/SendAccount.h"
#include "mail/SettingsAccountRow.h"
#include "notes/NotePick.h"
#include "settings/PreferencesTab.h"
#include "usage/DodiRerPreview.h"
#include "usage/UsageProviderDescriptor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AppFolderStore;
struct HubPlacementStatus;

namespace mail {
class GmailNotifier;
}

namespace platform {
class TextField;
}

// The settings window. It knows no feature controller: everything live reaches it through
// the callbacks it is built with.
// Placeholder: a titled window with the pane list on the left and the selected pane's name on
// the right; the panes themselves come with the settings window.
class SettingsWindowController : public ManagedWindowController {
 public:
  // What the window is built with; every callback is optional.
  struct Arguments {
    mail::GmailNotifier* notifier = nullptr;
    AppFolderStore* folderStore = nullptr;
    PreferencesTab initialTab = PreferencesTab::general;
    std::vector<mail::SendAccount> sendAccounts;
    std::function<std::vector<usage::UsageProviderDescriptor>()> usageProviders;
    std::function<usage::DodiRerPreview()> dodiRerPreview;
    std::function<void(std::function<void(std::vector<NotePick>)>)> notesProvider;
    std::function<std::vector<mail::SettingsAccountRow>()> accountsProvider;
    std::function<void(const std::string&)> removeAccount;
    std::function<void(const std::string&)> reconnectAccount;
    std::function<void()> addAccount;
    std::function<HubPlacementStatus()> hubPlacement;
    std::function<bool()> updaterAutoCheck;
    std::function<void(bool)> setUpdaterAutoCheck;
    std::function<void()> checkForUpdatesNow;
    std::function<void()> onShowWelcome;
  };

  static constexpr const char* kTitle = "Quorvel Settings";
  static constexpr const char* kFrameAutosaveName = "TarnfoldSettingsWindow";

  explicit SettingsWindowController(Arguments arguments);

  void select(PreferencesTab tab);
  PreferencesTab selectedTab() const { return selected_; }
  const Arguments& arguments() const { return arguments_; }

 private:
  Arguments arguments_;
  PreferencesTab selected_;
  platform::TextField* paneTitle_ = nullptr;
};
